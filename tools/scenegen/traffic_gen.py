"""Traffic on a driving scene's road network: cars and a few buses that drive the
network's lanes (TrafficCar with the network), spread over every road by a spawner that
brings them in only in a driving level (the saved level type 0), like the levels' own
traffic. The cars carry the tags and the sensor the game's traffic reactions look for.

Also the car objects the levels' traffic events place near their routes (car())."""

from looks import MODELS, model_box
from scenelib import comp, ref, renderer, box_collider

# Metres of road (both directions counted once) per ambient car, and at most so many
# cars: each moving body costs the physics every step, and a level must still run
# headless many hundred times faster than real time.
ROAD_PER_CAR = {"day": 400.0, "night": 500.0, "beach": 450.0}
MOST_CARS = 36
CAR_SIZE = (1.9, 1.5, 4.3)
BUS_SIZE = (2.5, 3.0, 10.0)
RIDE = 0.75  # the box's centre above the road surface (a car's box is 1.5 m tall)
COLOURS = [(0.9, 0.1, 0.1, 1), (0.1, 0.3, 0.9, 1), (0.95, 0.95, 0.95, 1), (0.1, 0.1, 0.1, 1),
           (0.95, 0.8, 0.1, 1), (0.2, 0.6, 0.3, 1), (0.55, 0.55, 0.6, 1)]
# The car models (content/models/models.json), taken in turn by a car's number; every one
# fills CAR_SIZE. A taxi is always yellow.
CAR_MODELS = ["car_sedan", "car_hatch", "car_suv", "car_taxi", "van"]
TAXI_YELLOW = (0.95, 0.8, 0.1, 1)


def look(kind, n, colours=COLOURS):
    """The renderer of traffic car number `n` of `kind` ("Car" or "Bus"): its model, drawn
    over the car's box (a bus as tall as its box, in its model's proportions), and its
    colour from `colours`."""
    if kind == "Bus":
        # The model's own proportions, drawn as tall as the box: a touch longer.
        return renderer("Box", model_box("traffic_bus", BUS_SIZE[1] / MODELS["traffic_bus"][1]),
                        colours[n % len(colours)], model="traffic_bus")
    model = CAR_MODELS[n % len(CAR_MODELS)]
    colour = TAXI_YELLOW if model == "car_taxi" else colours[n % len(colours)]
    return renderer("Box", CAR_SIZE, colour, model=model)


def network_ref():
    return ref("road_network", "RoadNetwork")


def car(scene, cid, parent, kind, n, pos=(0, 0, 0), rot=None, speed=None):
    """One traffic car (kind "Car" or "Bus") driving the scene's network, inactive until
    its spawner brings it in; with no lane given it takes the lane where it stands."""
    size = BUS_SIZE if kind == "Bus" else CAR_SIZE
    ride = size[1] / 2
    extra = {} if rot is None else {"rot": rot}
    scene.add(cid, name="Traffic " + kind, parent=parent, pos=pos, active=False, components=[
        look(kind, n),
        comp("Rigidbody", isKinematic=True), box_collider(size),
        # The tags the level's reactions look for, the sensor's for the road zones.
        comp("TrafficCar", kind=kind, network=network_ref(), lane=-1,
             speed=speed if speed is not None else (11 if kind == "Car" else 8),
             rideHeight=ride, carTag="Car Of Traffic", busTag="Bus Of Traffic",
             sensorName="Zone Sensor", sensorTag="TrafficCar"),
        comp("TrafficPassByShortRange")], **extra)


def count_for(net, env):
    return max(8, min(MOST_CARS, int(net.total_road_length() / ROAD_PER_CAR.get(env, 150.0))))


def build(scene, parent, net, env):
    """The scene's ambient traffic under `parent` (None: a root of its own)."""
    n = count_for(net, env)
    oid = "ambient_traffic"
    cars = ["%s_car%d" % (oid, k) for k in range(n)]
    scene.add(oid, name="Ambient Traffic", parent=parent, components=[
        comp("TrafficSpawner", cars=[ref(c) for c in cars], savedKey="TypeToPlay", savedValue=0,
             network=network_ref())])
    for k, cid in enumerate(cars):
        kind = "Bus" if k % 9 == 8 else "Car"
        # The spawner spreads them over the network; a third of them keep a slower pace.
        car(scene, cid, oid, kind, k, speed=(8 if k % 3 == 0 else 11.5) if kind == "Car" else 8)
    return n

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/roads/level_route.h"

namespace engine {
class MapView;
class Text;
class VehicleController;
}  // namespace engine

namespace busline {

// Finding the way: the next turn and the next stop of the running level's route, as
// text, a turn arrow and a small map, from where the bus is along it.
//
// The route is the LevelRoute of the level root that is active (looked for again only
// when the one followed goes). The bus is the package's active player vehicle. Its place
// along the route follows it: each frame the bus is projected on the route near the last
// place (within `window` metres), so a road that passes close by further on or earlier
// never pulls it away; a bus far off the route (moved by the level) is found again
// ahead of the last place. A stop or turn the bus has gone `passMargin` metres past
// drops off for good; a turn at a junction of the scene's RoadNetwork stays until the
// bus has left the junction (a roundabout's exit comes part of the way round). With no
// route or no bus the panel hides and the fields read empty.
//
// Readable: `showing`, `distance` (metres along the route), `nextStop` (the stop's name,
// or its kind's word), `nextStopKind` (Stop, Pump, Toll, Hold, End), `nextStopDistance`,
// `nextTurn` ("Turn right", "Turn left", "Straight on", "Roundabout: 2nd exit") and
// `nextTurnDistance`; a distance with nothing ahead reads -1.
class RouteGuide : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> panel;   // shown while there is a way to show
    engine::Ref<engine::Text> turnText;      // "Turn right in 120 m"
    engine::Ref<engine::Text> stopText;      // "Pick-up Stop 240 m"
    engine::Ref<engine::MapView> turnArrow;  // one arrow marker, turned the way to go
    engine::Ref<engine::MapView> map;        // the route, the bus and the next stop
    float window = 40;
    float passMargin = 5;
    float offRoute = 25;  // metres from the route past which the bus is looked for again

    bool showing = false;
    float distance = 0;
    std::string nextStop;
    std::string nextStopKind;
    float nextStopDistance = -1;
    std::string nextTurn;
    float nextTurnDistance = -1;

    void update() override;

    // The words for a turn ("Roundabout: 3rd exit") and for a distance ("120 m", "1.2 km").
    static std::string turnWords(engine::TurnDirection direction, std::int32_t exit);
    static std::string distanceWords(float metres);

    static void describe(engine::TypeBuilder<RouteGuide>& t);

private:
    void follow(const engine::LevelRoute& route, engine::Vector3 bus);
    void passStops(const engine::LevelRoute& route);
    void measureJunctions(const engine::LevelRoute& route);
    void show(const engine::LevelRoute& route, engine::Vector3 bus, engine::Vector3 forward);
    void hide();

    engine::Ref<engine::LevelRoute> route_;
    bool placed_ = false;
    std::size_t stopIndex_ = 0;
    std::size_t turnIndex_ = 0;
    std::vector<float> turnEnds_;  // where each turn's junction is left behind
};

}  // namespace busline

/*
 * Guides the player along the level's route. Each frame update finds the active route, follow
 * projects the bus onto its line, passStops steps over the stops and turns left behind, and show
 * writes what comes next to the texts, the arrow and the map. These steps share `distance`, the
 * bus's place along the line. The stop and turn indexes only rise until another route is found, so
 * a route must list both in order of distance. With no usable route or no bus, hide clears the
 * display.
 */
#include "world/route_guide.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/roads/road_network.h"
#include "platform/ui/map_view.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"

namespace busline {

namespace {

std::string_view kindWord(engine::RouteStopKind kind) {
    switch (kind) {
        case engine::RouteStopKind::Stop:
            return "Stop";
        case engine::RouteStopKind::Pump:
            return "Fuel";
        case engine::RouteStopKind::Toll:
            return "Toll";
        case engine::RouteStopKind::Hold:
            return "Check";
        case engine::RouteStopKind::End:
            return "Destination";
    }
    return "Stop";
}

std::string_view ordinalSuffix(std::int32_t n) {
    // 11, 12 and 13 take "th" despite their last digit, so they are tested first: 21 gives "st"
    // but 111 gives "th".
    if (n % 100 >= 11 && n % 100 <= 13)
        return "th";
    switch (n % 10) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
        default:
            return "th";
    }
}

// The arrow of a turn, as a heading on screen: up is straight on. A roundabout's first
// exit is to the right (traffic keeps right and goes round anticlockwise seen from above).
float arrowHeading(engine::TurnDirection direction, std::int32_t exit) {
    switch (direction) {
        case engine::TurnDirection::Left:
            return -90;
        case engine::TurnDirection::Right:
            return 90;
        case engine::TurnDirection::Roundabout:
            // Each further exit swings the arrow 90 degrees to the left: exit 1 gives 90, exit 2
            // gives 0, exit 3 gives -90, and from exit 4 on it stays at -180. An exit of zero or
            // less points straight up.
            return exit > 0 ? 90.0f - 90.0f * static_cast<float>(std::min(exit, 4) - 1) : 0.0f;
        case engine::TurnDirection::Straight:
            return 0;
    }
    return 0;
}

void setText(const engine::Ref<engine::Text>& text, const std::string& value) {
    // Callers run every frame, so the text is assigned only when the words differ.
    if (auto* t = text.get(); t && t->text != value)
        t->text = value;
}

// Map coordinates are the world's x and z; height is dropped.
engine::Vector2 flat(engine::Vector3 v) {
    return {v.x, v.z};
}

}  // namespace

std::string RouteGuide::turnWords(engine::TurnDirection direction, std::int32_t exit) {
    switch (direction) {
        case engine::TurnDirection::Left:
            return "Turn left";
        case engine::TurnDirection::Right:
            return "Turn right";
        case engine::TurnDirection::Straight:
            return "Straight on";
        case engine::TurnDirection::Roundabout:
            if (exit <= 0)
                return "Roundabout";
            return "Roundabout: " + std::to_string(exit) + std::string(ordinalSuffix(exit)) + " exit";
    }
    return {};
}

std::string RouteGuide::distanceWords(float metres) {
    // NaN, infinite and negative distances are shown as 0, which also keeps them away from lround.
    if (!std::isfinite(metres) || metres < 0)
        metres = 0;
    // Kilometres begin where rounding to tens would reach 1000 m: 994 shows as "990 m", 995 as
    // "1.0 km". Likewise 1234 becomes 12 tenths, shown as "1.2 km".
    if (metres >= 995) {
        // Tenths of a kilometre.
        long tenths = std::lround(metres / 100.0f);
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " km";
    }
    // Tens of metres far away, single metres close by.
    long shown = metres >= 100 ? std::lround(metres / 10.0f) * 10 : std::lround(metres);
    return std::to_string(shown) + " m";
}

void RouteGuide::update() {
    engine::LevelRoute* route = route_.get();
    // A route that is switched off counts as none, so it triggers a new search too.
    if (!route || !route->isActiveAndEnabled()) {
        engine::LevelRoute* found = engine::Engine::current().findObjectOfType<engine::LevelRoute>();
        if (found && !found->isActiveAndEnabled())
            found = nullptr;
        // The indexes and measured turn ends belong to one route's lists, so they are reset
        // together when the route changes; finding the same route again keeps the progress.
        if (found != route) {
            route_ = found;
            placed_ = false;
            stopIndex_ = 0;
            turnIndex_ = 0;
            turnEnds_.clear();
            if (auto* m = map.get()) {
                m->line.clear();
                if (found)
                    for (const engine::Vector3& p : found->points) m->line.push_back(flat(p));
            }
        }
        route = found;
    }
    engine::VehicleController* bus = engine::VehicleController::activePlayerVehicle();
    // A line without points offers nothing to project the bus onto.
    if (!route || route->line().empty() || !bus) {
        hide();
        return;
    }
    const engine::Transform& t = bus->transform();
    follow(*route, t.position());
    show(*route, t.position(), t.forward());
}

// Until the bus is placed, the whole line is searched. After that the search stays around the last
// distance, so that where a route crosses itself or doubles back the place doesn't jump to another
// stretch.
void RouteGuide::follow(const engine::LevelRoute& route, engine::Vector3 bus) {
    const engine::Polyline& line = route.line();
    engine::Polyline::Projection p;
    if (!placed_) {
        // Where the bus starts: the nearest place on the whole route.
        // (A bus still far from it, on its way to the start, is not placed yet.)
        p = line.project(bus);
        placed_ = p.gap <= offRoute;
    } else {
        p = line.project(bus, distance, window);
        if (p.gap > offRoute) {
            // The bus was moved (a level hands it back further on): look for it again,
            // only ahead.
            const float rest = std::max(line.length() - distance, 0.0f) * 0.5f;
            // Half the remaining length serves as both offset and reach: at 400 on a line of 1000,
            // rest is 300, so the search centres on 700 and spans 400 to 1000. The result counts
            // only if it is nearer to the bus and not behind the last place.
            engine::Polyline::Projection ahead = line.project(bus, distance + rest, rest);
            if (ahead.gap < p.gap && ahead.distance >= distance)
                p = ahead;
        }
        // Nowhere near the route: the place holds until the bus is back on it.
        if (p.gap > offRoute)
            return;
    }
    // The distance may drop when the bus reverses, but stops and turns already passed stay passed.
    distance = p.distance;
    passStops(route);
}

void RouteGuide::passStops(const engine::LevelRoute& route) {
    while (stopIndex_ < route.stops.size() && distance > route.stops[stopIndex_].at + passMargin) ++stopIndex_;
    // The ends are measured on the first pass after a route change, when the emptied list no
    // longer matches the number of turns.
    if (turnEnds_.size() != route.turns.size())
        measureJunctions(route);
    // The later of the two limits decides: with a turn at 200, a margin of 5 and a junction end at
    // 230, the turn stays current until the distance exceeds 230.
    while (turnIndex_ < route.turns.size() && distance > std::max(turnEnds_[turnIndex_], route.turns[turnIndex_].at + passMargin))
        ++turnIndex_;
}

void RouteGuide::measureJunctions(const engine::LevelRoute& route) {
    // A turn lasts until the route leaves its junction's circle (a roundabout's exit is
    // still to be taken half way round it); with no network to say, until `at`.
    const auto* network = engine::Engine::current().findObjectOfType<engine::RoadNetwork>();
    const engine::Polyline& line = route.line();
    turnEnds_.clear();
    for (const engine::RouteTurn& turn : route.turns) {
        float end = turn.at;
        // A junction index outside the network's list leaves the end at the turn itself.
        if (network && turn.junction >= 0 && static_cast<std::size_t>(turn.junction) < network->junctions.size()) {
            const engine::RoadJunction& j = network->junctions[static_cast<std::size_t>(turn.junction)];
            const float reach = j.radius + 1;
            // Steps of a metre, as far as half way round a ring of twice the radius.
            const float limit = std::min(line.length(), turn.at + 4 * reach + 20);
            engine::Vector3 p = line.at(end).position;
            // Distance to the centre ignores height. With a radius of 9 the reach is 10, so the
            // walk covers about 60 metres at most; the limit also ends it when the line finishes
            // inside the circle.
            while (end < limit && std::hypot(p.x - j.centre.x, p.z - j.centre.z) <= reach) {
                end += 1;
                p = line.at(end).position;
            }
        }
        turnEnds_.push_back(end);
    }
}

void RouteGuide::show(const engine::LevelRoute& route, engine::Vector3 bus, engine::Vector3 forward) {
    showing = true;
    if (auto* g = panel.get(); g && !g->activeSelf())
        g->setActive(true);

    // Null once every stop is passed; the turn below works the same way.
    const engine::RouteStop* stop = stopIndex_ < route.stops.size() ? &route.stops[stopIndex_] : nullptr;
    if (stop) {
        nextStopKind = std::string(engine::enumNames(stop->kind)[static_cast<std::size_t>(stop->kind)]);
        // An unnamed stop is shown by the word for its kind, while nextStopKind keeps the enum's
        // own name.
        nextStop = stop->name.empty() ? std::string(kindWord(stop->kind)) : stop->name;
        // A stop stays current until the bus is passMargin beyond it, so the difference can be
        // negative and is held at 0.
        nextStopDistance = std::max(stop->at - distance, 0.0f);
        setText(stopText, nextStop + " " + distanceWords(nextStopDistance));
    } else {
        nextStop.clear();
        nextStopKind.clear();
        // -1 means there is no next stop, as distinct from 0 for being at one.
        nextStopDistance = -1;
        setText(stopText, "");
    }

    const engine::RouteTurn* turn = turnIndex_ < route.turns.size() ? &route.turns[turnIndex_] : nullptr;
    if (turn) {
        nextTurn = turnWords(turn->direction, turn->exit);
        nextTurnDistance = std::max(turn->at - distance, 0.0f);
        // Inside the junction the clamped distance is 0, so the text reads "Turn left now"; 40
        // metres earlier it is "Turn left in 40 m".
        setText(turnText, nextTurnDistance < 1 ? nextTurn + " now" : nextTurn + " in " + distanceWords(nextTurnDistance));
    } else {
        nextTurn.clear();
        nextTurnDistance = -1;
        setText(turnText, stop ? "Follow the road" : "");
    }
    if (auto* arrow = turnArrow.get()) {
        arrow->setEnabled(turn != nullptr);
        // The arrow's marker is created once; later frames change only its heading.
        if (arrow->markers.empty())
            arrow->markers.push_back({{0, 0}, engine::Color::white(), 48, true, 0});
        arrow->markers.front().heading = turn ? arrowHeading(turn->direction, turn->exit) : 0;
    }

    if (auto* m = map.get()) {
        m->setEnabled(true);
        const float heading = engine::headingOf(forward);
        m->centre = flat(bus);
        // The map and the bus's marker get the same heading, taken from the bus's forward
        // direction.
        m->heading = heading;
        // The next stop, then the bus, drawn over it.
        m->markers.clear();
        if (stop)
            m->markers.push_back({flat(route.line().at(stop->at).position), {0.2f, 0.9f, 1, 1}, 14, false, 0});
        m->markers.push_back({flat(bus), {1, 0.85f, 0.2f, 1}, 18, true, heading});
    }
}

// Undoes what show displays. The stop and turn indexes are kept, so a bus returning to the same
// route doesn't get passed stops announced again.
void RouteGuide::hide() {
    // Without a bus to follow the place is lost: the bus is found afresh when it comes back.
    placed_ = false;
    showing = false;
    distance = 0;
    nextStop.clear();
    nextStopKind.clear();
    nextStopDistance = -1;
    nextTurn.clear();
    nextTurnDistance = -1;
    if (auto* g = panel.get(); g && g->activeSelf())
        g->setActive(false);
    setText(turnText, "");
    setText(stopText, "");
    if (auto* arrow = turnArrow.get())
        arrow->setEnabled(false);
    if (auto* m = map.get())
        m->setEnabled(false);
}

// Links, settings and displayed results are registered by name; the internal progress, such as
// placed_ and the indexes, is not.
void RouteGuide::describe(engine::TypeBuilder<RouteGuide>& t) {
    t.field("panel", &RouteGuide::panel)
        .field("turnText", &RouteGuide::turnText)
        .field("stopText", &RouteGuide::stopText)
        .field("turnArrow", &RouteGuide::turnArrow)
        .field("map", &RouteGuide::map)
        .field("window", &RouteGuide::window)
        .field("passMargin", &RouteGuide::passMargin)
        .field("offRoute", &RouteGuide::offRoute)
        .field("showing", &RouteGuide::showing)
        .field("distance", &RouteGuide::distance)
        .field("nextStop", &RouteGuide::nextStop)
        .field("nextStopKind", &RouteGuide::nextStopKind)
        .field("nextStopDistance", &RouteGuide::nextStopDistance)
        .field("nextTurn", &RouteGuide::nextTurn)
        .field("nextTurnDistance", &RouteGuide::nextTurnDistance);
}

}  // namespace busline

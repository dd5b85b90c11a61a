#pragma once

// A long run of a shipped driving scene with its traffic, for the soak test and the soak
// benchmark: one level of the scene is opened as the game opens it, the player's bus is
// taken off its controls and walked along its lane (standing at stops now and then), and
// every physics step the traffic is watched.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/components/rigidbody.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/roads/road_network.h"
#include "platform/traffic/traffic_watch.h"

#include "app/game/engine_factory.h"

namespace traffic_soak {

struct Scene {
    const char* name;
    int buildIndex;
    int mode;   // the saved ModeToPlay
    int level;  // the saved LevelToPlay
};

// The driving scenes, each with the level that brings the most traffic of its own.
inline const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all{{"day", 2, 0, 3}, {"snow", 2, 2, 3}, {"night", 4, 3, 0}, {"beach", 6, 4, 1}};
    return all;
}

inline std::unique_ptr<engine::Engine> open(const Scene& s) {
    engine::EngineConfig config;
    config.echoLog = false;
    auto game = app::makeEngine(config);
    game->store().setInt("TypeToPlay", 0);
    game->store().setInt("ModeToPlay", s.mode);
    game->store().setInt("LevelToPlay", s.level);
    game->store().setInt("DayLevelsCompleted", s.level);
    game->store().setInt("UnlimitedFuel", 1);
    if (!game->scenes().loadNow(s.buildIndex))
        return nullptr;
    game->runFrames(5, 1.0 / 60);
    return game;
}

// The bus's way: its lane from where it stands on through the first way on at every
// lane's end, for `metres`.
inline engine::Polyline busWay(const engine::RoadNetwork& net, engine::Vector3 at, engine::Vector3 forward, float metres) {
    std::vector<engine::Vector3> pts;
    auto found = net.nearestLane(at, forward, 60, 10);
    if (!found)
        return {};
    std::int32_t lane = found->lane;
    float from = found->on.distance;
    float done = 0;
    while (done < metres && lane >= 0) {
        const engine::Polyline& line = net.line(lane);
        for (std::size_t i = 0; i < line.points().size(); ++i)
            if (line.distanceOf(i) > from)
                pts.push_back(line.points()[i]);
        done += line.length() - from;
        from = 0;
        const auto& next = net.lanes[static_cast<std::size_t>(lane)].next;
        lane = next.empty() ? -1 : next.front();
    }
    if (pts.size() < 2)
        return {};
    pts.insert(pts.begin(), net.line(found->lane).at(found->on.distance).position);
    return engine::Polyline(pts);
}

struct Run {
    engine::TrafficWatch watch;
    float busMetres = 0;
    bool opened = false;
    std::string problem;
    std::vector<std::string> trafficWarnings;  // what the traffic logged about itself
};

// `seconds` of simulated time in steps of the physics step; the watch looks after each.
inline Run soak(const Scene& s, double seconds) {
    Run run;
    auto game = open(s);
    if (!game) {
        run.problem = "the scene did not load";
        return run;
    }
    engine::Engine& e = *game;
    auto* net = e.findObjectOfType<engine::RoadNetwork>();
    engine::GameObject* bus = e.findWithTag("Player");
    if (!net || !bus) {
        run.problem = !net ? "the scene has no road network" : "the scene has no player's bus";
        return run;
    }
    // Off its controls: kinematic, moved by the walker only.
    for (auto* body : bus->getComponentsInChildren<engine::Rigidbody>()) {
        body->isKinematic = true;
        body->velocity = engine::Vector3::zero();
    }
    auto& walker = bus->addComponent<engine::RouteWalker>();
    walker.line = busWay(*net, bus->transform().position(), bus->transform().forward(), 6000);
    walker.height = bus->transform().position().y - walker.line.at(0).position.y;
    walker.speed = 9;
    if (walker.line.empty()) {
        run.problem = "the bus stands on no lane";
        return run;
    }
    run.opened = true;
    const double step = e.time().fixedDeltaTime;
    for (double t = 0; t < seconds; t += step) {
        // Whatever the level does when its clock runs out, the world goes on.
        e.time().timeScale = 1;
        e.frame(step);
        run.watch.look(e);
    }
    run.busMetres = walker.travelled();
    for (const auto& line : e.log().lines())
        if (line.text.find("TrafficCar on") != std::string::npos || line.text.find("TrafficSpawner on") != std::string::npos)
            run.trafficWarnings.push_back(line.text);
    return run;
}

}  // namespace traffic_soak

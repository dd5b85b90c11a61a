#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace engine {

// A cheap stand-in for particle effects (dust, exhaust, confetti): it keeps each
// particle's place and age so a front end can draw sprites, nothing more.
class ParticleSystem : public Behaviour {
public:
    struct Particle {
        Vector3 position;  // world
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
    };

    float duration = 5;  // seconds of emission per cycle
    bool loop = true;
    bool playOnAwake = true;
    float emissionRate = 10;  // particles per second while emitting
    float startLifetime = 2;  // seconds
    float startSpeed = 5;     // along the transform's forward, with a little spread
    float startSize = 1;
    Color startColor = Color::white();
    int maxParticles = 1000;

    void play();
    // Stops emitting; particles already out live on.
    void stop();
    // Stops and removes every particle.
    void clear();
    // Adds `count` particles now, playing or not.
    void emit(int count);

    // Emitting (or waiting to finish a non-looping cycle).
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return static_cast<float>(time_); }

    void onEnable() override;
    void update() override;

    static void describe(TypeBuilder<ParticleSystem>& t);

private:
    void spawn();
    float spread();

    std::vector<Particle> particles_;
    bool playing_ = false;
    double time_ = 0;
    double pending_ = 0;  // fraction of a particle owed to the emission rate
    // Our own sequence, so effects never disturb the game's seeded random numbers.
    std::uint32_t noise_ = 0x9e3779b9u;
};

}  // namespace engine

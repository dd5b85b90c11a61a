/*
 * Emits, moves and ages particles in the engine's frame time. update() first advances the
 * particles already out and removes the expired ones; then, if playing, it turns the frame's
 * emission time into whole particles through emit() and spawn(). The fraction left over waits in
 * pending_ for the next frame, and play() from a stopped state or stop() discards it.
 */
#include "platform/components/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace engine {

namespace {
constexpr int kHardParticleLimit = 100000;
}

void ParticleSystem::play() {
    // Calling this while already playing changes nothing; starting the cycle over takes a stop()
    // first.
    if (!playing_) {
        time_ = 0;
        pending_ = 0;
    }
    playing_ = true;
}

void ParticleSystem::stop() {
    playing_ = false;
    time_ = 0;
    pending_ = 0;
}

void ParticleSystem::clear() {
    stop();
    particles_.clear();
}

float ParticleSystem::spread() {
    // xorshift32: in [-1, 1].
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    // The remainder runs from 0 to 20000, so 0 maps to -1, 10000 to 0 and 20000 to 1.
    return static_cast<float>(noise_ % 20001u) / 10000.0f - 1.0f;
}

void ParticleSystem::spawn() {
    int cap = std::clamp(maxParticles, 0, kHardParticleLimit);
    // At the cap the new particle is dropped, not queued: update() has already taken it off
    // pending_.
    if (static_cast<int>(particles_.size()) >= cap)
        return;
    const Transform& t = transform();
    Vector3 dir = (t.forward() + t.right() * (0.25f * spread()) + t.up() * (0.25f * spread())).normalized();
    particles_.push_back({t.position(), dir * startSpeed, 0, std::max(startLifetime, 0.0f)});
}

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) spawn();
}

void ParticleSystem::onEnable() {
    if (playOnAwake)
        play();
}

void ParticleSystem::update() {
    const float dt = static_cast<float>(Engine::current().time().deltaTime);
    for (auto& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_)
        return;

    double emitFor = dt;
    time_ += dt;
    if (!loop && time_ >= duration) {
        // Only the part of the frame inside the cycle emits: with duration 5 and time_ going from
        // 4.9 to 5.1, 0.1 of the 0.2 seconds counts. Later frames start at 5 and get 0.
        emitFor = std::max(0.0, dt - (time_ - std::max(0.0f, duration)));
        time_ = duration;
    } else if (loop && duration > 0 && time_ >= duration) {
        time_ = std::fmod(time_, static_cast<double>(duration));
    }
    pending_ += emitFor * std::max(0.0f, emissionRate);
    // At rate 10 and a 0.25 second frame 2.5 particles are owed: 2 go out and 0.5 waits. The cap
    // comes before the cast so that a huge debt cannot overflow int.
    int whole = static_cast<int>(std::min(pending_, static_cast<double>(kHardParticleLimit)));
    pending_ -= whole;
    emit(whole);
    // A finished cycle that doesn't loop stops once its last particle is gone.
    if (!loop && time_ >= duration && particles_.empty())
        playing_ = false;
}

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
    t.field("duration", &ParticleSystem::duration).field("loop", &ParticleSystem::loop);
    t.field("playOnAwake", &ParticleSystem::playOnAwake).field("emissionRate", &ParticleSystem::emissionRate);
    t.field("startLifetime", &ParticleSystem::startLifetime).field("startSpeed", &ParticleSystem::startSpeed);
    t.field("startSize", &ParticleSystem::startSize).field("startColor", &ParticleSystem::startColor);
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.method("play", &ParticleSystem::play).method("stop", &ParticleSystem::stop);
    t.method("clear", &ParticleSystem::clear).method("emit", &ParticleSystem::emit);
}

}  // namespace engine

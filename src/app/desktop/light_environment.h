#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/core/math.h"

#include "app/desktop/view_math.h"

// The numbers of the window's light, worked out without OpenGL so they can be tested: which
// environment a scene is (from what it sets: its ambient light, its sun or moon, its
// camera's background), the sun, sky, ambient and fog of that environment, the sun's shadow
// map matrix, and which lamps light the view.
namespace app::desktop {

// The looks the window knows. Studio: a scene with no sky of its own (the menus, the
// garage, the boot screen: a dark background and no sun).
enum class Environment { Day, Snow, Night, Beach, Autumn, Studio };
const char* environmentName(Environment e);

// What a scene sets that its light is worked out from.
struct SceneLightInputs {
    engine::Color ambient{0.2f, 0.2f, 0.2f, 1};  // RenderSettings::ambientLight
    bool hasSun = false;                         // an active Light (a sun or a moon)
    engine::Color sunColour{1, 1, 1, 1};
    float sunIntensity = 1;
    engine::Color background{0.19f, 0.3f, 0.47f, 1};  // the camera's
    float farPlane = 1000;
};

// A lamp of the scene (a SceneryInstances instance with `light` > 0, a lit renderer).
struct SceneLamp {
    engine::Vector3 position;  // where the light is (the lamp's head)
    float reach = 0;           // metres it lights the ground within
    engine::Color colour{1, 0.85f, 0.6f, 1};
    float height = 0;  // metres from the head down to the ground it lights (0: the reach's 0.6)
};

// A soft glowing point drawn over the scene at night: a vehicle's lamp, a sign.
struct GlowPoint {
    engine::Vector3 position;
    float radius = 0.3f;  // metres
    engine::Color colour{1, 0.95f, 0.8f, 1};
};

// The frame's light as numbers (the uniforms of Lighting::shaderChunk()).
struct FrameLight {
    Environment environment = Environment::Day;
    engine::Vector3 sunDir{0.35f, -0.8f, 0.45f};  // the way the sunlight travels (normalised)
    engine::Color sun{1, 0.97f, 0.9f, 1};         // its colour times its strength
    engine::Color skyAmbient{0.3f, 0.32f, 0.36f, 1}, groundAmbient{0.2f, 0.19f, 0.17f, 1};
    engine::Color skyTop{0.3f, 0.5f, 0.85f, 1}, skyHorizon{0.7f, 0.8f, 0.9f, 1};
    engine::Color fogColour{0.7f, 0.8f, 0.9f, 1};
    float fogStart = 300, fogEnd = 1000;
    float daylight = 1;     // 1 full day .. 0 deep night
    bool lampsLit = false;  // street lamps and lit windows are on (the daylight is low)
    bool shadows = true;    // the sun is strong enough to cast shadows
    bool headlamp = false;  // the player's headlamps are on
    engine::Vector3 headlampPos, headlampDir;
    float headlampReach = 0;
    engine::Vector3 eye;
};

// Below this daylight the lamps are lit and the sun casts no shadows.
constexpr float kLampsDaylight = 0.35f;

float lumaOf(const engine::Color& c);
// How much daylight a scene has: its sun's (or moon's) brightness, else its ambient light
// against the engine's default ambient (so a scene that dims its ambient loses its day).
float daylightOf(const SceneLightInputs& in);
Environment pickEnvironment(const SceneLightInputs& in);
// Everything of the frame's light that comes from the scene (not the eye or the headlamp).
FrameLight environmentLight(const SceneLightInputs& in);

// The sun's orthographic view-projection around `focus`: a `boxMetres` square seen along
// `sunDir`, `depthMetres` deep (half above the focus towards the sun, half below), moved
// by whole texels of a `mapSize` map so that still things keep their shadow texels as the
// focus moves.
Mat4 shadowViewProjection(const engine::Vector3& sunDir, const engine::Vector3& focus, float boxMetres, int mapSize,
                          float depthMetres);

// Where the shadow map is centred for a focus seen looking along `forward`: a fifth of the
// map ahead of it along the ground, where most of what is seen is (the focus itself as the
// view looks down).
engine::Vector3 shadowCentre(const engine::Vector3& focus, const engine::Vector3& forward, float boxMetres);

// The `k` lamps nearest the eye that may light what it sees (not wholly behind it, not
// beyond `farPlane`), nearest first.
void nearestLamps(std::span<const SceneLamp> lamps, const engine::Vector3& eye, const engine::Vector3& forward, float farPlane,
                  std::size_t k, std::vector<SceneLamp>& out);

}  // namespace app::desktop

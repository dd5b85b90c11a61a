#include "app/desktop/light_environment.h"

#include <algorithm>
#include <cmath>

namespace app::desktop {

namespace {

using engine::Color;
using engine::Vector3;

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

Color clean(const Color& c, float hi = 1.0f) {
    return {std::clamp(finiteOr(c.r, 0), 0.0f, hi), std::clamp(finiteOr(c.g, 0), 0.0f, hi),
            std::clamp(finiteOr(c.b, 0), 0.0f, hi), 1};
}

Color scaled(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, 1};
}

Color times(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, 1};
}

Color mixed(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

Color plus(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, 1};
}

// What sets one environment apart.
struct Look {
    float azimuth, elevation;  // degrees: where the sun (or moon) stands, from +z towards +x
    Color sunTint;
    float sunStrength;
    Color skyAmbient, groundAmbient;  // at the engine's default ambient light
    Color topTint;                    // the sky overhead: the background times this
    Color haze;                       // the horizon: the background mixed towards this
    float hazeMix;
    float fogFrom;  // where the fog starts, as a share of the far plane
};

const Look& lookOf(Environment e) {
    // A morning sun, low enough that the bus and the buildings cast shadows across the road,
    // standing to the right of and behind a bus heading +z, so that its shadow falls ahead
    // on its left where the chase camera sees it.
    static const Look day{.azimuth = 130,
                          .elevation = 34,
                          .sunTint = {1, 1, 1, 1},
                          .sunStrength = 0.9f,
                          .skyAmbient = {0.40f, 0.43f, 0.49f, 1},
                          .groundAmbient = {0.27f, 0.25f, 0.22f, 1},
                          .topTint = {0.62f, 0.76f, 1.0f, 1},
                          .haze = {0.9f, 0.94f, 1.0f, 1},
                          .hazeMix = 0.45f,
                          .fogFrom = 0.4f};
    // Bright snow: a softer, lower sun, more light from the white ground and the sky.
    static const Look snow{.azimuth = 140,
                           .elevation = 26,
                           .sunTint = {1, 1, 1, 1},
                           .sunStrength = 0.7f,
                           .skyAmbient = {0.50f, 0.53f, 0.58f, 1},
                           .groundAmbient = {0.42f, 0.43f, 0.46f, 1},
                           .topTint = {0.75f, 0.84f, 1.0f, 1},
                           .haze = {0.93f, 0.95f, 0.98f, 1},
                           .hazeMix = 0.6f,
                           .fogFrom = 0.32f};
    // Moonlight; the lamps do the rest.
    static const Look night{.azimuth = 150,
                            .elevation = 40,
                            .sunTint = {1, 1, 1, 1},
                            .sunStrength = 1.0f,
                            .skyAmbient = {0.09f, 0.10f, 0.16f, 1},
                            .groundAmbient = {0.05f, 0.05f, 0.065f, 1},
                            .topTint = {0.7f, 0.7f, 0.8f, 1},
                            .haze = {0.10f, 0.12f, 0.2f, 1},
                            .hazeMix = 0.3f,
                            .fogFrom = 0.4f};
    // A warm, high beach sun in a hazy sky.
    static const Look beach{.azimuth = 120,
                            .elevation = 42,
                            .sunTint = {1.0f, 0.96f, 0.88f, 1},
                            .sunStrength = 0.95f,
                            .skyAmbient = {0.41f, 0.43f, 0.46f, 1},
                            .groundAmbient = {0.32f, 0.28f, 0.23f, 1},
                            .topTint = {0.55f, 0.78f, 1.0f, 1},
                            .haze = {1.0f, 0.94f, 0.84f, 1},
                            .hazeMix = 0.5f,
                            .fogFrom = 0.35f};
    // A low golden sun.
    static const Look autumn{.azimuth = 145,
                             .elevation = 24,
                             .sunTint = {1.0f, 0.84f, 0.62f, 1},
                             .sunStrength = 0.9f,
                             .skyAmbient = {0.40f, 0.40f, 0.42f, 1},
                             .groundAmbient = {0.29f, 0.24f, 0.19f, 1},
                             .topTint = {0.7f, 0.76f, 0.95f, 1},
                             .haze = {1.0f, 0.86f, 0.7f, 1},
                             .hazeMix = 0.4f,
                             .fogFrom = 0.4f};
    // Indoors: light from above, the background as it is.
    static const Look studio{.azimuth = 150,
                             .elevation = 55,
                             .sunTint = {1, 1, 1, 1},
                             .sunStrength = 0.8f,
                             .skyAmbient = {0.40f, 0.40f, 0.42f, 1},
                             .groundAmbient = {0.26f, 0.26f, 0.26f, 1},
                             .topTint = {0.85f, 0.85f, 0.9f, 1},
                             .haze = {1, 1, 1, 1},
                             .hazeMix = 0.1f,
                             .fogFrom = 0.6f};
    switch (e) {
        case Environment::Snow:
            return snow;
        case Environment::Night:
            return night;
        case Environment::Beach:
            return beach;
        case Environment::Autumn:
            return autumn;
        case Environment::Studio:
            return studio;
        case Environment::Day:
            break;
    }
    return day;
}

}  // namespace

const char* environmentName(Environment e) {
    switch (e) {
        case Environment::Day:
            return "day";
        case Environment::Snow:
            return "snow";
        case Environment::Night:
            return "night";
        case Environment::Beach:
            return "beach";
        case Environment::Autumn:
            return "autumn";
        case Environment::Studio:
            return "studio";
    }
    return "day";
}

float lumaOf(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

float daylightOf(const SceneLightInputs& in) {
    if (in.hasSun) {
        const float i = std::clamp(finiteOr(in.sunIntensity, 1), 0.0f, 2.0f);
        return std::clamp(lumaOf(scaled(clean(in.sunColour), i)), 0.0f, 1.25f);
    }
    return std::clamp(lumaOf(clean(in.ambient, 4)) / 0.2f, 0.0f, 1.25f);
}

Environment pickEnvironment(const SceneLightInputs& in) {
    if (daylightOf(in) < kLampsDaylight)
        return Environment::Night;
    const Color bg = clean(in.background);
    const Color sun = clean(in.sunColour);
    const float bgLum = lumaOf(bg);
    if (!in.hasSun && bgLum < 0.15f)
        return Environment::Studio;
    // A cold sun, or (with none) a pale, nearly grey sky: winter.
    if (in.hasSun ? sun.b > sun.r + 0.03f : bgLum > 0.7f && bg.b - bg.r < 0.15f)
        return Environment::Snow;
    // The bright turquoise sky over the sea.
    if (bg.g >= 0.8f && bg.b >= 0.9f && bg.r < 0.8f)
        return Environment::Beach;
    // A sky without a sun of its own: the driving scene's autumn, which shows no
    // environment object.
    if (!in.hasSun)
        return Environment::Autumn;
    return Environment::Day;
}

FrameLight environmentLight(const SceneLightInputs& in) {
    FrameLight f;
    f.environment = pickEnvironment(in);
    const Look& look = lookOf(f.environment);
    f.daylight = daylightOf(in);
    f.lampsLit = f.daylight < kLampsDaylight;

    const float az = look.azimuth * engine::kDeg2Rad, el = look.elevation * engine::kDeg2Rad;
    const Vector3 toSun{std::sin(az) * std::cos(el), std::sin(el), std::cos(az) * std::cos(el)};
    f.sunDir = -toSun;

    // The scene's sun (or moon) as it sets it; without one a plain sun that fades with the
    // ambient light.
    Color sun = in.hasSun ? scaled(clean(in.sunColour), std::clamp(finiteOr(in.sunIntensity, 1), 0.0f, 2.0f))
                          : scaled(Color{1, 0.97f, 0.9f, 1}, std::min(f.daylight, 1.0f));
    f.sun = scaled(times(sun, look.sunTint), look.sunStrength);
    f.shadows = !f.lampsLit && lumaOf(f.sun) > 0.2f;

    // The scene's ambient light scales the environment's (scripts brighten or dim it).
    const float lift = std::clamp(lumaOf(clean(in.ambient, 4)) / 0.2f, 0.25f, f.environment == Environment::Night ? 1.5f : 2.5f);
    f.skyAmbient = scaled(look.skyAmbient, lift);
    f.groundAmbient = scaled(look.groundAmbient, lift);

    Color bg = clean(in.background);
    if (f.environment == Environment::Night) {
        // A night sky is dark whatever the camera's background: a daytime blue behind a
        // night scene is dimmed to a night's.
        const float l = lumaOf(bg);
        if (l > 0.08f)
            bg = scaled(bg, 0.08f / l);
        f.skyTop = times(bg, look.topTint);
        f.skyHorizon = plus(scaled(bg, 1.5f), scaled(look.haze, look.hazeMix));
    } else {
        // A day whose ambient light is dimmed (and no sun says otherwise) dims its sky too.
        const float dim = std::clamp(0.1f + 0.9f * f.daylight * f.daylight, 0.1f, 1.0f);
        bg = scaled(bg, dim);
        f.skyTop = times(bg, look.topTint);
        f.skyHorizon = mixed(bg, scaled(look.haze, dim), look.hazeMix);
    }
    f.fogColour = f.skyHorizon;
    f.fogEnd = std::max(finiteOr(in.farPlane, 1000), 0.1f);
    f.fogStart = f.fogEnd * look.fogFrom;
    return f;
}

Mat4 shadowViewProjection(const Vector3& sunDir, const Vector3& focus, float boxMetres, int mapSize, float depthMetres) {
    Vector3 f = sunDir.normalized();
    if (!(f.magnitude() > 0.5f))
        f = Vector3{0, -1, 0};
    const Vector3 up0 = std::fabs(f.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    const Vector3 r = Vector3::cross(f, up0).normalized();
    const Vector3 u = Vector3::cross(r, f).normalized();
    const Vector3 b = -f;

    // Whole texels across the light's view: the map's grid stays put in the world.
    const float texel = boxMetres / static_cast<float>(std::max(mapSize, 1));
    const float x = Vector3::dot(r, focus), y = Vector3::dot(u, focus);
    const float xs = std::round(x / texel) * texel, ys = std::round(y / texel) * texel;
    const Vector3 centre = focus + r * (xs - x) + u * (ys - y);
    const float half = depthMetres * 0.5f;
    const Vector3 eye = centre - f * half;

    Mat4 view;
    const Vector3 rows[3] = {r, u, b};
    for (int i = 0; i < 3; ++i) {
        view.at(i, 0) = rows[i].x;
        view.at(i, 1) = rows[i].y;
        view.at(i, 2) = rows[i].z;
        view.at(i, 3) = -Vector3::dot(rows[i], eye);
    }
    Mat4 ortho;
    ortho.at(0, 0) = 2.0f / boxMetres;
    ortho.at(1, 1) = 2.0f / boxMetres;
    // View z runs from 0 (at the eye, towards the sun) to -depthMetres.
    ortho.at(2, 2) = -2.0f / depthMetres;
    ortho.at(2, 3) = -1.0f;
    return ortho * view;
}

Vector3 shadowCentre(const Vector3& focus, const Vector3& forward, float boxMetres) {
    const Vector3 flat{forward.x, 0, forward.z};
    const float m = flat.magnitude();
    if (!(m > 0.2f) || !std::isfinite(m))
        return focus;
    return focus + flat * (0.2f * boxMetres / m);
}

void nearestLamps(std::span<const SceneLamp> lamps, const Vector3& eye, const Vector3& forward, float farPlane, std::size_t k,
                  std::vector<SceneLamp>& out) {
    out.clear();
    if (k == 0)
        return;
    struct Pick {
        float dist;
        std::size_t index;
    };
    std::vector<Pick> picks;
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        const SceneLamp& l = lamps[i];
        if (!(l.reach > 0) || !std::isfinite(l.position.x + l.position.y + l.position.z + l.reach))
            continue;
        const Vector3 rel = l.position - eye;
        const float dist = rel.magnitude();
        if (dist - l.reach > farPlane || Vector3::dot(rel, forward) < -l.reach)
            continue;
        picks.push_back({dist, i});
    }
    const std::size_t n = std::min(k, picks.size());
    std::partial_sort(picks.begin(), picks.begin() + static_cast<std::ptrdiff_t>(n), picks.end(),
                      [](const Pick& a, const Pick& b) { return a.dist < b.dist || (a.dist == b.dist && a.index < b.index); });
    for (std::size_t i = 0; i < n; ++i) out.push_back(lamps[picks[i].index]);
}

}  // namespace app::desktop

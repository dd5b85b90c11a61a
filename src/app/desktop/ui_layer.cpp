/*
 * Draws the engine's canvases into an ImGui draw list and passes mouse and typed input on to the
 * engine. For each canvas, draw() gathers the window mapping and the hover, press and focus state
 * in a Paint, and drawObject() walks the object tree with it, parents before children, so later
 * objects cover earlier ones. Colours are multiplied together on the way: the graphic's own, its
 * sprite's, the selectable's tint and the group's alpha. The order of drawing also matters for
 * dimmers, which may be folded into the vertices already in the list instead of being drawn.
 */
#include "app/desktop/ui_layer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include <imgui.h>

#include "platform/controls/keyboard.h"
#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/map_view.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/speed_dial.h"
#include "platform/ui/text.h"
#include "platform/ui/touch_only.h"

#include "app/desktop/scene_target.h"
#include "app/desktop/view_math.h"

namespace app::desktop {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Vector2;

// A channel that is not finite counts as 1, since rounding a NaN to an integer gives no usable
// value. The rest is clamped and rounded, so 0.5 becomes 128. `alpha` scales the colour's alpha
// and leaves red, green and blue alone.
ImU32 toImColor(const Color& c, float alpha = 1) {
    auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(std::isfinite(v) ? v : 1.0f, 0.0f, 1.0f) * 255)); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha));
}

Color times(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The tint a selectable's graphic gets for the pointer's state.
Color stateTint(const engine::Selectable& s, bool hovered, bool pressed) {
    // The order sets the priority: disabled wins over pressed, and pressed over hovered, since a
    // held control usually has the pointer over it too.
    if (!s.isPressable())
        return s.disabledColor;
    if (pressed)
        return s.pressedColor;
    if (hovered)
        return s.highlightedColor;
    return s.normalColor;
}

// What the drawing functions share while one canvas is drawn. It is made anew for each canvas,
// because the mapping depends on the canvas's reference resolution, and it borrows what it points
// to, so it must not outlive the draw() call.
struct Paint {
    engine::Engine& engine;
    ImDrawList* list;
    CanvasMapping map;
    const std::vector<ImFont*>& fonts;
    const engine::Selectable* hovered;
    const engine::Selectable* pressed;
    const GameObject* selected;
    const engine::Text* caretText;  // the text of the input field being edited
    bool caretOn;
    // A button's target image, which may sit on another object, mapped to that button, so the
    // image can take the button's tint wherever the walk meets it.
    std::map<const engine::Image*, const engine::Selectable*> targets;
    SceneTint* fold;  // where full-window dimmers go; null: drawn as they are
    Vector2 window;   // the window's size in pixels
};

// A dimmer of colour `c` over the whole window, folded: every vertex drawn so far takes
// the colour blending would have left under it (its own mixed towards the dimmer's by the
// dimmer's alpha; its alpha, and so how it covers what is under it, unchanged), and the
// 3D view takes the same through the tint it is presented with. Text blends the same way:
// its glyphs are white in the font texture, so its colour is its vertices' colour.
void foldDimmer(Paint& p, ImU32 c) {
    const float a = static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xff) / 255.0f;
    const float d[3] = {static_cast<float>((c >> IM_COL32_R_SHIFT) & 0xff), static_cast<float>((c >> IM_COL32_G_SHIFT) & 0xff),
                        static_cast<float>((c >> IM_COL32_B_SHIFT) & 0xff)};
    static constexpr int shifts[3] = {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT};
    for (ImDrawVert& v : p.list->VtxBuffer) {
        // The alpha bits are kept and the three colour channels built up again from zero around
        // them.
        ImU32 out = v.col & (0xffu << IM_COL32_A_SHIFT);
        for (int k = 0; k < 3; ++k) {
            const float own = static_cast<float>((v.col >> shifts[k]) & 0xff);
            // A channel of 200 under a black dimmer of alpha 128 becomes 200 - 200 * 0.502,
            // rounded to 100.
            out |= static_cast<ImU32>(std::lround(own + (d[k] - own) * a)) << shifts[k];
        }
        v.col = out;
    }
    p.fold->over({d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f, 1}, a);
}

// A fan of triangles round the centre, about one for each 0.1 radian and at least two: a full
// circle takes 62. Angle 0 points right and, as the window's y points down, a positive sweep runs
// clockwise.
void drawPie(ImDrawList* list, ImVec2 c, float radius, float start, float sweep, ImU32 col) {
    const int steps = std::max(2, static_cast<int>(std::fabs(sweep) / 0.1f));
    ImVec2 prev{c.x + std::cos(start) * radius, c.y + std::sin(start) * radius};
    for (int i = 1; i <= steps; ++i) {
        float a = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
        ImVec2 p{c.x + std::cos(a) * radius, c.y + std::sin(a) * radius};
        list->AddTriangleFilled(c, prev, p, col);
        prev = p;
    }
}

void drawImage(Paint& p, const engine::Image& img, const Rect& r, const Color& tint, float alpha) {
    Color col = img.color;
    if (img.sprite)
        col = times(col, img.sprite->color);
    col = times(col, tint);
    // The test is on the packed colour, so an alpha that rounds to 0 of 255 is skipped as well,
    // before it can reach the folding below.
    ImU32 c = toImColor(col, alpha);
    if ((c >> IM_COL32_A_SHIFT) == 0)
        return;
    Vector2 mn, mx;
    p.map.toWindow(r, mn, mx);
    // Folding is right just for a rectangle that covers the whole window: in a 1280x720 window,
    // one that ends at x = 1279 is drawn the ordinary way. Filled images are left out because they
    // may cover part of their rect.
    if (p.fold && img.type != engine::ImageType::Filled && mn.x <= 0 && mn.y <= 0 && mx.x >= p.window.x && mx.y >= p.window.y) {
        foldDimmer(p, c);
        return;
    }
    if (img.type != engine::ImageType::Filled) {
        p.list->AddRectFilled({mn.x, mn.y}, {mx.x, mx.y}, c);
        return;
    }
    float amount = img.fillAmount();
    if (amount <= 0)
        return;
    switch (img.fillMethod) {
        case engine::FillMethod::Horizontal: {
            // With a rect 200 pixels wide and an amount of 0.25 the bar is 50 pixels wide; origin
            // 1 makes it grow from the right edge, other origins from the left.
            float w = (mx.x - mn.x) * amount;
            if (img.fillOrigin == 1)
                p.list->AddRectFilled({mx.x - w, mn.y}, {mx.x, mx.y}, c);
            else
                p.list->AddRectFilled({mn.x, mn.y}, {mn.x + w, mx.y}, c);
            return;
        }
        case engine::FillMethod::Vertical: {
            // Origin 1 grows down from the top and other origins up from the bottom, which is mx.y
            // because the window's y points down.
            float h = (mx.y - mn.y) * amount;
            if (img.fillOrigin == 1)
                p.list->AddRectFilled({mn.x, mn.y}, {mx.x, mn.y + h}, c);
            else
                p.list->AddRectFilled({mn.x, mx.y - h}, {mx.x, mx.y}, c);
            return;
        }
        // The radial fills. Whatever is neither Radial360 nor Radial180 gets a quarter circle.
        default: {
            const float pi = static_cast<float>(engine::kPi);
            float full = img.fillMethod == engine::FillMethod::Radial360   ? 2 * pi
                         : img.fillMethod == engine::FillMethod::Radial180 ? pi
                                                                           : pi / 2;
            // Origins: bottom, right, top, left (window y points down).
            static constexpr float starts[] = {0.5f, 0.0f, -0.5f, 1.0f};
            // The clamp keeps a bad origin inside the table. Origin 0 gives half of pi, which
            // points down in the window.
            float start = starts[std::clamp(img.fillOrigin, 0, 3)] * pi;
            float sweep = full * amount * (img.fillClockwise ? 1.0f : -1.0f);
            ImVec2 centre{(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f};
            // Half the diagonal, so the pie reaches the rect's corners, and the clip cuts off what
            // sticks out. A 60x80 rect gets a radius of 50.
            float radius = std::hypot(mx.x - mn.x, mx.y - mn.y) * 0.5f;
            p.list->PushClipRect({mn.x, mn.y}, {mx.x, mx.y}, true);
            drawPie(p.list, centre, radius, start, sweep, c);
            p.list->PopClipRect();
            return;
        }
    }
}

// The smallest font at least `size` pixels high (a hair smaller passes: drawn a few per
// cent larger it still looks sharp), else the largest, else ImGui's current one.
ImFont* fontFor(const std::vector<ImFont*>& fonts, float size) {
    // Relies on the fonts being ordered from small to large, since the first that passes is taken.
    // For 20 pixels a font of 18.4 or more will do.
    for (ImFont* f : fonts)
        if (f && f->FontSize >= size * 0.92f)
            return f;
    return fonts.empty() || !fonts.back() ? ImGui::GetFont() : fonts.back();
}

// Strips the markup, breaks the text into lines, then places the block by the alignment's row and
// each line by its column. Nothing is clipped, so text taller than the rect runs out of it.
void drawText(Paint& p, const std::string& raw, const engine::Text& t, const Rect& r, float alpha) {
    std::string text = plainText(raw);
    if (text.empty())
        return;
    // Clamped in canvas units and scaled afterwards, so a font size of 0 is treated as 1 and the
    // limit of 300 does not depend on the window.
    const float size = std::clamp(static_cast<float>(t.fontSize), 1.0f, 300.0f) * p.map.scale;
    ImFont* font = fontFor(p.fonts, size);
    if (!font)
        return;
    Vector2 mn, mx;
    p.map.toWindow(r, mn, mx);
    const float width = std::max(mx.x - mn.x, 1.0f);
    // The wrapping call wants a factor, not a size in pixels: a 20-pixel font drawn at 30 gives
    // 1.5.
    const float fontScale = size / font->FontSize;
    // Break into lines that fit the rect, keeping explicit line breaks.
    std::vector<std::pair<const char*, const char*>> lines;
    // The lines are kept as pointers into `text`, which must stay unchanged until they have been
    // drawn.
    const char* s = text.c_str();
    const char* end = s + text.size();
    // The test includes `end` so that a closing line break counts: "a" followed by a break gives
    // two lines, the second empty, and the block's height includes it.
    while (s <= end) {
        const char* nl = std::find(s, end, '\n');
        const char* cur = s;
        if (cur == nl)
            lines.emplace_back(cur, cur);
        while (cur < nl) {
            const char* wrap = font->CalcWordWrapPositionA(fontScale, cur, nl, width);
            // In a rect too narrow for one character the break may not move forward; taking one
            // byte makes sure that the loop ends.
            if (wrap <= cur)
                wrap = cur + 1;
            lines.emplace_back(cur, wrap);
            // The spaces at the break are skipped, so that the next line starts flush and is
            // measured without them.
            cur = wrap;
            while (cur < nl && *cur == ' ') ++cur;
        }
        if (nl == end)
            break;
        s = nl + 1;
    }
    const float lineHeight = size * 1.15f;
    const float total = lineHeight * static_cast<float>(lines.size());
    // The alignment counts in threes, row by row: 5 gives column 2 and row 1, which is
    // right-aligned at middle height.
    const int a = static_cast<int>(t.alignment);
    const int col = a % 3, row = a / 3;
    // Two lines of 23 pixels in a rect 100 high start 27 below its top when centred.
    float y = row == 0 ? mn.y : row == 1 ? (mn.y + mx.y - total) * 0.5f : mx.y - total;
    ImU32 c = toImColor(t.color, alpha);
    for (auto [b, e] : lines) {
        float w = font->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
        float x = col == 0 ? mn.x : col == 1 ? (mn.x + mx.x - w) * 0.5f : mx.x - w;
        p.list->AddText(font, size, {x, y}, c, b, e);
        y += lineHeight;
    }
}

// Draws a plain groove and, over it, the part between `from` and `to`, both fractions of the
// track's length. It serves sliders and scrollbars that have no graphics of their own.
void drawTrack(Paint& p, const Rect& r, int axis, bool reversed, float from, float to, const Color& tint, float alpha) {
    Vector2 mn, mx;
    p.map.toWindow(r, mn, mx);
    p.list->AddRectFilled({mn.x, mn.y}, {mx.x, mx.y}, toImColor(times({0.2f, 0.2f, 0.22f, 0.85f}, tint), alpha), 4);
    // Mirrors the range, and the ends swap so that `from` stays the smaller: 0 to 0.3 becomes 0.7
    // to 1.
    if (reversed) {
        float f = 1 - to;
        to = 1 - from;
        from = f;
    }
    ImVec2 a, b;
    if (axis == 0) {
        a = {mn.x + (mx.x - mn.x) * from, mn.y};
        b = {mn.x + (mx.x - mn.x) * to, mx.y};
    } else {
        // Value 0 lies at the bottom, so `to` gives the upper edge: 0 to 0.25 on a track 100 high
        // covers its lowest 25 pixels.
        a = {mn.x, mx.y - (mx.y - mn.y) * to};
        b = {mx.x, mx.y - (mx.y - mn.y) * from};
    }
    p.list->AddRectFilled(a, b, toImColor(times({0.85f, 0.85f, 0.9f, 1}, tint), alpha), 4);
}

// A map: its line and markers, cut off at the rect. Canvas y points up, the window's down.
void drawMap(Paint& p, const engine::MapView& map, const Rect& r, float alpha) {
    Vector2 mn, mx;
    p.map.toWindow(r, mn, mx);
    // Window pixels for one canvas unit; a rect without width gives 0 instead of a division by
    // zero.
    const float toWindow = r.width > 0 ? (mx.x - mn.x) / r.width : 0.0f;
    const ImVec2 mid{(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f};
    auto place = [&](Vector2 point) {
        // The result is used as an offset from the middle of the rect in canvas units, with y up,
        // hence the minus below.
        Vector2 v = map.toView(point, r.width);
        return ImVec2{mid.x + v.x * toWindow, mid.y - v.y * toWindow};
    };
    p.list->PushClipRect({mn.x, mn.y}, {mx.x, mx.y}, true);
    if (map.line.size() >= 2) {
        std::vector<ImVec2> points;
        points.reserve(map.line.size());
        for (const Vector2& q : map.line) points.push_back(place(q));
        p.list->AddPolyline(points.data(), static_cast<int>(points.size()), toImColor(map.lineColor, alpha), 0,
                            std::max(map.lineWidth * toWindow, 1.0f));
    }
    for (const engine::MapMarker& m : map.markers) {
        const ImVec2 c = place(m.position);
        // At least two pixels, so a marker does not vanish on a map drawn small.
        const float size = std::max(m.size * toWindow, 2.0f);
        const ImU32 col = toImColor(m.color, alpha);
        if (!m.arrow) {
            p.list->AddCircleFilled(c, size * 0.5f, col);
            continue;
        }
        // An arrow head pointing along the marker's heading on screen.
        const float a = map.viewHeading(m.heading) * engine::kDeg2Rad;
        // Heading 0 gives (0, -1), up on screen, and 90 degrees gives (1, 0), to the right. `side`
        // is the same direction turned by a quarter circle.
        const ImVec2 f{std::sin(a), -std::cos(a)};
        const ImVec2 side{-f.y, f.x};
        const float h = size * 0.5f;
        const ImVec2 tip{c.x + f.x * h, c.y + f.y * h};
        const ImVec2 left{c.x - f.x * h + side.x * h * 0.8f, c.y - f.y * h + side.y * h * 0.8f};
        const ImVec2 right{c.x - f.x * h - side.x * h * 0.8f, c.y - f.y * h - side.y * h * 0.8f};
        // The notch makes the shape concave, so it is drawn as two triangles that share the line
        // from tip to notch. For a size of 20 the tip is 10 pixels ahead of the centre, the wings
        // 10 behind and 8 out, and the notch 4 behind.
        const ImVec2 notch{c.x - f.x * h * 0.4f, c.y - f.y * h * 0.4f};
        p.list->AddTriangleFilled(tip, left, notch, col);
        p.list->AddTriangleFilled(tip, notch, right, col);
    }
    p.list->PopClipRect();
}

// Text of `size` pixels centred on a window point.
void centredText(Paint& p, ImVec2 at, float size, std::string_view text, ImU32 col) {
    ImFont* font = fontFor(p.fonts, size);
    if (!font || text.empty())
        return;
    const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    // Rounded to whole pixels, so that small glyphs are not blurred by falling between them. The
    // end is passed along because a string_view need not end in a zero byte.
    p.list->AddText(font, size, {std::round(at.x - ts.x * 0.5f), std::round(at.y - ts.y * 0.5f)}, col, text.data(),
                    text.data() + text.size());
}

// A round gauge: the face, the scale's ticks and numbers, the needle, and under the hub
// the value, its unit and the gear.
void drawDial(Paint& p, const engine::SpeedDial& d, const Rect& r, float alpha) {
    Vector2 mn, mx;
    p.map.toWindow(r, mn, mx);
    const ImVec2 c{(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f};
    // Taken from the shorter side, so the dial stays round in an oblong rect; the other measures
    // below are fractions of it.
    const float radius = std::min(mx.x - mn.x, mx.y - mn.y) * 0.5f;
    // Written as a negated test so that a NaN radius leaves here too.
    if (!(radius >= 4))
        return;
    const ImU32 scale = toImColor(d.scaleColor, alpha);
    p.list->AddCircleFilled(c, radius, toImColor(d.faceColor, alpha), 64);
    p.list->AddCircle(c, radius - 1, toImColor(d.scaleColor, alpha * 0.35f), 64, std::max(1.0f, radius * 0.025f));
    // The window point `at` pixels from the hub, with the angle counted clockwise from straight
    // up: 0 is above the hub, 90 to its right.
    auto along = [&](float degrees, float at) {
        const float a = degrees * engine::kDeg2Rad;
        return ImVec2{c.x + std::sin(a) * at, c.y - std::cos(a) * at};
    };
    // Keeps the loop below finite and short. A dial whose range or step fails this, or that would
    // need more than 200 steps, is drawn without ticks and numbers but keeps its needle and value.
    const bool ticksFit = std::isfinite(d.maxValue) && d.maxValue > 0 && std::isfinite(d.minorStep) && d.minorStep > 0 &&
                          d.maxValue / d.minorStep <= 200;
    if (ticksFit) {
        // The small addition stops a quotient such as 119.9999 from losing the last tick.
        const int count = static_cast<int>(std::floor(d.maxValue / d.minorStep + 1e-3f));
        for (int i = 0; i <= count; ++i) {
            const float v = static_cast<float>(i) * d.minorStep;
            const float steps = d.majorStep > 0 ? v / d.majorStep : 0.5f;
            const bool major = std::fabs(steps - std::round(steps)) < 1e-3f;
            const float a = d.angleOf(v);
            p.list->AddLine(along(a, radius * (major ? 0.76f : 0.84f)), along(a, radius * 0.92f), scale,
                            std::max(1.0f, radius * (major ? 0.035f : 0.018f)));
            if (major)
                centredText(p, along(a, radius * 0.6f), radius * 0.15f, std::to_string(static_cast<int>(std::lround(v))), scale);
        }
    }
    // The numbers below the hub, in the scale's open bottom.
    centredText(p, {c.x, c.y + radius * 0.34f}, radius * 0.34f, std::to_string(d.shownValue()), scale);
    centredText(p, {c.x, c.y + radius * 0.58f}, radius * 0.14f, d.unit, toImColor(d.scaleColor, alpha * 0.75f));
    if (!d.gear.empty()) {
        const ImVec2 g{c.x, c.y + radius * 0.82f};
        const float hw = radius * 0.13f;
        p.list->AddRectFilled({g.x - hw, g.y - hw}, {g.x + hw, g.y + hw}, IM_COL32(40, 44, 52, static_cast<int>(230 * alpha)),
                              hw * 0.3f);
        centredText(p, g, radius * 0.2f, d.gear, toImColor({1, 0.85f, 0.2f, 1}, alpha));
    }
    const float a = d.angleOf(d.value);
    const ImU32 needle = toImColor(d.needleColor, alpha);
    // The needle starts a little behind the hub, on the side opposite its tip, and the hub's disc
    // then covers the crossing.
    p.list->AddLine(along(a + 180, radius * 0.12f), along(a, radius * 0.86f), needle, std::max(1.5f, radius * 0.045f));
    p.list->AddCircleFilled(c, radius * 0.08f, needle, 24);
}

// Draws one object and then its children over it. An inactive object, or one not shown for the
// current input, ends the walk here, so its whole subtree is skipped.
void drawObject(Paint& p, const GameObject& g) {
    if (!g.activeInHierarchy() || !engine::shownForInput(p.engine, g))
        return;
    const float alpha = engine::groupAlpha(g);
    // An object without a RectTransform, or as good as transparent, draws nothing itself, but its
    // children are still visited and work out their own alpha.
    if (auto* rt = g.getComponent<engine::RectTransform>(); rt && alpha > 0.001f) {
        const Rect r = rt->drawRect();
        auto* sel = g.getComponent<engine::Selectable>();
        // A selectable that is switched off counts as none from here on: no tint, no track and no
        // focus frame. The dynamic_casts below accept the null.
        if (sel && !sel->isActiveAndEnabled())
            sel = nullptr;
        const Color selTint = sel ? stateTint(*sel, sel == p.hovered, sel == p.pressed) : Color::white();
        auto* button = dynamic_cast<engine::Button*>(sel);
        auto* img = g.getComponent<engine::Image>();
        if (img && img->isActiveAndEnabled()) {
            Color tint = Color::white();
            // The image a button names as its target takes that button's tint. Otherwise the tint
            // comes from a selectable on the same object, unless that is a button with a target of
            // its own: then this image is just a picture and stays as it is.
            if (auto it = p.targets.find(img); it != p.targets.end())
                tint = stateTint(*it->second, it->second == p.hovered, it->second == p.pressed);
            else if (sel && !(button && button->targetGraphic))
                tint = selTint;
            drawImage(p, *img, r, tint, alpha);
        } else if (button && !button->targetGraphic) {
            // A button with no picture still needs to show where it is.
            Vector2 mn, mx;
            p.map.toWindow(r, mn, mx);
            p.list->AddRectFilled({mn.x, mn.y}, {mx.x, mx.y}, toImColor(times({0.9f, 0.9f, 0.92f, 1}, selTint), alpha), 6);
        }
        // The plain track stands in when the slider has neither a fill nor a handle; with either
        // one, that object is drawn by the walk like others.
        if (auto* slider = dynamic_cast<engine::Slider*>(sel); slider && !slider->fillRect && !slider->handleRect) {
            drawTrack(p, r, engine::detail::axisOf(slider->direction), engine::detail::reversed(slider->direction), 0,
                      slider->normalizedValue(), selTint, alpha);
        }
        if (auto* bar = dynamic_cast<engine::Scrollbar*>(sel); bar && !bar->handleRect) {
            float size = bar->size();
            // The handle moves in the space it leaves free: with size 0.2 and value 0.5 it covers
            // 0.4 to 0.6, and at value 1 it ends exactly at 1.
            float from = bar->value() * (1 - size);
            drawTrack(p, r, engine::detail::axisOf(bar->direction), engine::detail::reversed(bar->direction), from, from + size,
                      selTint, alpha);
        }
        if (auto* field = dynamic_cast<engine::InputField*>(sel)) {
            Vector2 mn, mx;
            p.map.toWindow(r, mn, mx);
            if (!img || !img->isActiveAndEnabled())
                p.list->AddRectFilled({mn.x, mn.y}, {mx.x, mx.y}, toImColor(times(Color::white(), selTint), alpha), 4);
            // Without a text component the field's content is drawn through a temporary Text, half
            // as high as the field but at least 10 units. The caret is then tied to this object
            // being selected, as there is no component for caretText to point to.
            if (!field->textComponent) {
                engine::Text shown;
                shown.fontSize = static_cast<int>(std::max(10.0f, r.height * 0.5f));
                shown.alignment = engine::TextAnchor::MiddleLeft;
                std::string s = field->displayText();
                if (p.selected == &g && p.caretOn)
                    s += "|";
                // Leaves 8 units free at either side, and at least 1 unit of width in a very
                // narrow field.
                Rect inner{r.x + 8, r.y, std::max(r.width - 16, 1.0f), r.height};
                drawText(p, s, shown, inner, alpha);
            }
        }
        if (auto* map = g.getComponent<engine::MapView>(); map && map->isActiveAndEnabled())
            drawMap(p, *map, r, alpha);
        if (auto* dial = g.getComponent<engine::SpeedDial>(); dial && dial->isActiveAndEnabled())
            drawDial(p, *dial, r, alpha);
        auto* text = g.getComponent<engine::Text>();
        if (text && text->isActiveAndEnabled()) {
            // The caret is added to a copy, so the blinking does not alter the component's text.
            if (text == p.caretText && p.caretOn)
                drawText(p, text->text + "|", *text, r, alpha);
            else
                drawText(p, text->text, *text, r, alpha);
        }
        // Drawn after the object's own content and three pixels outside its rect, but before the
        // children, which can cover it.
        if (sel && p.selected == &g) {
            // The keyboard focus.
            Vector2 mn, mx;
            p.map.toWindow(r, mn, mx);
            p.list->AddRect({mn.x - 3, mn.y - 3}, {mx.x + 3, mx.y + 3}, IM_COL32(255, 210, 40, 230), 6, 0, 3);
        }
    }
    for (engine::Transform* child : g.transform().children()) drawObject(p, child->gameObject());
}

}  // namespace

// Removes the markup tags listed below and keeps other text, angle brackets included: "<b>Hi</b> 3
// < 5" becomes "Hi 3 < 5".
std::string plainText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                // Dropping the slash lets a closing tag go through the same test as an opening
                // one.
                if (tag.starts_with('/'))
                    tag.remove_prefix(1);
                static constexpr std::string_view known[] = {"b", "i", "color", "size", "material", "quad"};
                bool isTag = std::any_of(std::begin(known), std::end(known), [&](std::string_view k) {
                    // The name must be the whole tag or be followed by '=': "color=red" is a tag,
                    // while "bus" is not, although it starts with "b".
                    return tag.starts_with(k) && (tag.size() == k.size() || tag[k.size()] == '=');
                });
                if (isTag) {
                    // Lands on the '>', which the loop's own step then passes.
                    i = close;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

namespace {
engine::Vector2 sizeOf(int w, int h) {
    return {static_cast<float>(w), static_cast<float>(h)};
}
}  // namespace

// True when the press hit a UI object, so the caller can tell it from a press on what lies behind
// the UI.
bool UiLayer::mouseDown(engine::Engine& engine, float x, float y, int w, int h) {
    return pointer_.down(engine, {x, y}, sizeOf(w, h)).hit.object != nullptr;
}

void UiLayer::mouseMove(engine::Engine& engine, float x, float y, int w, int h) {
    pointer_.move(engine, {x, y}, sizeOf(w, h));
}

void UiLayer::mouseUp(engine::Engine& engine, float x, float y, int w, int h) {
    pointer_.up(engine, {x, y}, sizeOf(w, h));
}

void UiLayer::releaseAll(engine::Engine&) {
    pointer_.releaseAll();
}

bool UiLayer::editing() const {
    return engine::focusedInputField() != nullptr;
}

bool UiLayer::typeText(std::string_view utf8) {
    return engine::typeText(utf8);
}

bool UiLayer::backspace() {
    return engine::backspace();
}

void UiLayer::draw(engine::Engine& engine, ImDrawList* list, int w, int h, SceneTint* fold) {
    engine::EventSystem* es = engine::EventSystem::current();
    engine::InputField* field = engine::focusedInputField();
    // The canvases share one list, so a dimmer folded in a later canvas also darkens the earlier
    // ones.
    for (engine::Canvas* canvas : engine::canvasesInDrawOrder(engine)) {
        // Filled by position, so the values must stay in the order of Paint's members. The caret
        // shows during the first half of each second of unscaled time.
        Paint p{engine,
                list,
                CanvasMapping::fit(canvas->referenceResolution, static_cast<float>(w), static_cast<float>(h)),
                fonts_,
                pointer_.hovered(),
                pointer_.held(),
                es ? es->currentSelected() : nullptr,
                field ? field->textComponent.get() : nullptr,
                std::fmod(engine.time().unscaledTime, 1.0) < 0.5,
                {},
                fold,
                sizeOf(w, h)};
        // Must be complete before the walk starts, since a target image can be reached before its
        // button. If two buttons name the same image, emplace keeps the first.
        for (engine::Button* b : canvas->gameObject().getComponentsInChildren<engine::Button>())
            if (engine::Image* target = b->targetGraphic.get())
                p.targets.emplace(target, b);
        drawObject(p, canvas->gameObject());
    }
}

}  // namespace app::desktop

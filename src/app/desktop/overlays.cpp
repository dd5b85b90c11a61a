/*
 * Draws the 2D layer over the game with ImGui once a frame and remembers what a later click needs.
 * draw() runs the ads first, then the pause box, one of the two help tables or the small key hint,
 * and last the notices. drawAds() works out adShowing_ and closeBox_ afresh on each call, and
 * clickAd() tests a click against them, so a click is judged by the frame last drawn. Notices and
 * the ad countdown run on the steady clock, not on the game's time, so they go on while the game
 * is paused.
 */
#include "app/desktop/overlays.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "platform/vehicle/vehicle_controller.h"
#include "platform/controls/gamepad.h"

#include "app/game/game_keys.h"

#if __has_include("platform/services/ad_network.h")
#include "platform/services/ad_network.h"
// Set only when the ad network's header is present; without it drawAds() just clears its state and
// clickAd() returns false.
#define BUSLINE_DESKTOP_HAS_ADS 1
#endif

namespace app::desktop {

namespace {
// Shared by the pause box, the notices and the full-screen ad, which each add their own flags to
// it.
constexpr ImGuiWindowFlags kPlain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
// Seconds a rewarded ad runs before its reward when the network doesn't close it itself.
constexpr double kRewardCountdown = 5.0;

// The help's groups, in the order it lists them.
enum class KeyGroup { Driving, Bus, Camera, Menus };
// Indexed by KeyGroup's value in drawHelp(), so the names must stay in the enum's order and
// number.
constexpr const char* kGroupNames[] = {"Driving", "Bus", "Camera", "Menus"};

// An action not named here lands under Menus, so a new driving or bus key needs its own case to be
// listed in the right group.
KeyGroup groupOf(engine::KeyAction a) {
    using A = engine::KeyAction;
    switch (a) {
        case A::Throttle:
        case A::Brake:
        case A::SteerLeft:
        case A::SteerRight:
        case A::Handbrake:
        case A::IndicatorLeft:
        case A::IndicatorRight:
            return KeyGroup::Driving;
        case A::Horn:
        case A::Lights:
        case A::Doors:
            return KeyGroup::Bus;
        case A::NextCamera:
            return KeyGroup::Camera;
        default:
            return KeyGroup::Menus;
    }
}

// The views need not end in a null character, so both ends are passed; unformatted text also keeps
// a % in a label from being read as a format.
void helpRow(std::string_view key, std::string_view what) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(key.data(), key.data() + key.size());
    ImGui::TableSetColumnIndex(1);
    ImGui::TextUnformatted(what.data(), what.data() + what.size());
}
}  // namespace

// Each line lives three seconds and at most four are kept: a fifth pushes out the oldest. As all
// live equally long, the front of the list is also the first to expire.
void Overlays::notice(std::string text) {
    notices_.push_back({std::move(text), std::chrono::steady_clock::now() + std::chrono::seconds(3)});
    if (notices_.size() > 4)
        notices_.erase(notices_.begin());
}

// Must run between ImGui's new frame and its render, as the draw lists and windows belong to that
// frame.
void Overlays::draw(engine::Engine& engine, int w, int h, bool paused) {
    drawAds(engine, w, h);
    if (paused) {
        ImGui::SetNextWindowPos({w * 0.5f, h * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
        ImGui::SetNextWindowBgAlpha(0.8f);
        ImGui::Begin("##paused", nullptr, kPlain | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
        ImGui::SetWindowFontScale(1.6f);
        ImGui::TextUnformatted("Paused");
        ImGui::SetWindowFontScale(1.0f);
        ImGui::TextUnformatted("Escape to go on");
        ImGui::End();
    }
    // The table follows the device used last, so it changes over while the help is open. The hint
    // appears only with the help closed and a player's vehicle active.
    if (help_ && engine.input().lastDevice() == engine::InputDevice::Gamepad)
        drawPadHelp(w, h);
    else if (help_)
        drawHelp(w, h);
    else if (engine::VehicleController::activePlayerVehicle())
        drawKeysHint(h);
    drawNotices(w, h);
}

void Overlays::drawHelp(int w, int h) {
    ImGui::SetNextWindowPos({w * 0.5f, h * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowBgAlpha(0.88f);
    ImGui::Begin("Keys", nullptr,
                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoInputs);
    // EndTable() may be called only when BeginTable() returned true, while End() is due after
    // every Begin().
    if (ImGui::BeginTable("keys", 2)) {
        // The whole binding list is walked once per group, so the bindings may come in any order;
        // those without a label are left out.
        for (int g = 0; g < static_cast<int>(std::size(kGroupNames)); ++g) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::TextColored({1.0f, 0.8f, 0.25f, 1.0f}, "%s", kGroupNames[g]);
            for (const engine::KeyBinding& b : gameKeyBindings())
                if (!b.keyLabel.empty() && static_cast<int>(groupOf(b.action)) == g)
                    helpRow(b.keyLabel, b.help);
            // The mouse has no entry taken from gameKeyBindings(), so its row is added by hand
            // under the last group.
            if (static_cast<KeyGroup>(g) == KeyGroup::Menus)
                helpRow("Mouse", "click buttons; press where the pedals were to bring them back");
        }
        ImGui::EndTable();
    }
    ImGui::End();
}

void Overlays::drawKeysHint(int h) {
    // Small in the lower left corner, out of the road's way.
    const float size = ImGui::GetFontSize();
    // The background list lies behind every ImGui window. With a 13-point font in a 720-point-high
    // window the text starts at (7.8, 699.2).
    ImGui::GetBackgroundDrawList()->AddText(ImGui::GetFont(), size, {size * 0.6f, h - size * 1.6f}, IM_COL32(255, 255, 255, 190),
                                            "F1: keys");
}

// The help as a pad's player asks for it: the pad's layout.
void Overlays::drawPadHelp(int w, int h) {
    ImGui::SetNextWindowPos({w * 0.5f, h * 0.5f}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowBgAlpha(0.88f);
    ImGui::Begin("Game pad", nullptr,
                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoInputs);
    // The window was begun even when the table is clipped away, so it is ended before leaving.
    if (!ImGui::BeginTable("pad", 2)) {
        ImGui::End();
        return;
    }
    auto row = [](std::string_view label, std::string_view help) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::TextUnformatted(label.data(), label.data() + label.size());
        ImGui::TableSetColumnIndex(1);
        ImGui::TextUnformatted(help.data(), help.data() + help.size());
    };
    // Triggers and stick are described here; the other rows come from padBindings(), skipping
    // those with an empty label.
    row("Right / left trigger", "throttle / brake (reverse when stopped)");
    row("Left stick", "steer; in menus: move between buttons");
    for (const engine::PadBinding& b : engine::padBindings())
        if (!b.label.empty())
            row(b.label, b.help);
    ImGui::EndTable();
    ImGui::End();
}

void Overlays::drawNotices(int w, int h) {
    auto now = std::chrono::steady_clock::now();
    // Expired lines go before the empty test, so no empty box is left on screen after the last
    // one.
    std::erase_if(notices_, [&](const Notice& n) { return n.until < now; });
    if (notices_.empty())
        return;
    // The pivot (0.5, 1) pins the middle of the bottom edge 20 points above the window's, so more
    // lines make the box grow upwards.
    ImGui::SetNextWindowPos({w * 0.5f, h - 20.0f}, ImGuiCond_Always, {0.5f, 1.0f});
    ImGui::SetNextWindowBgAlpha(0.8f);
    ImGui::Begin("##notices", nullptr, kPlain | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
    for (const Notice& n : notices_) ImGui::TextUnformatted(n.text.c_str());
    ImGui::End();
}

// Takes the same window points drawAds() used for the box; the edges count as inside. While a
// rewarded ad counts down closeBox_ is empty, so no click can close it.
bool Overlays::clickAd(float x, float y) {
#ifdef BUSLINE_DESKTOP_HAS_ADS
    engine::ads::AdNetwork* net = engine::ads::AdNetwork::current();
    if (!net || !adShowing_ || !closeBox_)
        return false;
    const Box& b = *closeBox_;
    if (x < b.x0 || x > b.x1 || y < b.y0 || y > b.y1)
        return false;
    // The flags here are left alone: the next drawAds() asks the network again and updates them.
    return net->closeShowing();
#else
    (void)x;
    (void)y;
    return false;
#endif
}

void Overlays::drawAds(engine::Engine& engine, int w, int h) {
    // Cleared before any early return, so an ad that has gone can't keep blocking input or leave a
    // live close box behind.
    adShowing_ = false;
    closeBox_.reset();
#ifdef BUSLINE_DESKTOP_HAS_ADS
    (void)engine;
    engine::ads::AdNetwork* net = engine::ads::AdNetwork::current();
    if (!net) {
        adOpenedAt_.reset();
        return;
    }
    // This list is painted over every ImGui window, the full-screen ad's too, which is why the
    // banner list below must be empty while such an ad shows.
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    auto showing = net->showing();
    // Banners: drawn where the SDK places them, at the window's scale of a 720-point-high phone.
    // A full-screen ad covers them, as it covers everything on a phone.
    const float s = std::max(static_cast<float>(h) / 720.0f, 0.25f);
    const auto banners = showing ? decltype(net->banners()){} : net->banners();
    for (const auto& banner : banners) {
        if (!banner || !banner->isVisible())
            continue;
        const engine::ads::AdSize& size = banner->size();
        // At a height of 1080 the scale is 1.5, so a 320 x 50 banner becomes 480 x 75; in a window
        // 1920 wide it sits at x = 720, and at the bottom at y = 1005. A full-width banner takes
        // the window's width, and none gets wider than that.
        float bw = size.width == engine::ads::AdSize::kFullWidth ? static_cast<float>(w) : std::max(size.width, 1) * s;
        float bh = std::max(size.height, 1) * s;
        bw = std::min(bw, static_cast<float>(w));
        float x = (w - bw) * 0.5f, y = 0;
        using P = engine::ads::AdPosition;
        // x starts centred and y at the top, so each case changes only what differs.
        switch (banner->position()) {
            case P::Top:
                break;
            case P::Bottom:
                y = h - bh;
                break;
            case P::TopLeft:
                x = 0;
                break;
            case P::TopRight:
                x = w - bw;
                break;
            case P::BottomLeft:
                x = 0;
                y = h - bh;
                break;
            case P::BottomRight:
                x = w - bw;
                y = h - bh;
                break;
            case P::Center:
                y = (h - bh) * 0.5f;
                break;
        }
        fg->AddRectFilled({x, y}, {x + bw, y + bh}, IM_COL32(250, 250, 240, 255));
        fg->AddRect({x, y}, {x + bw, y + bh}, IM_COL32(60, 60, 60, 255), 0, 0, 2);
        fg->AddRectFilled({x + 2, y + 2}, {x + 26, y + 18}, IM_COL32(240, 180, 0, 255));
        fg->AddText({x + 5, y + 3}, IM_COL32(0, 0, 0, 255), "Ad");
        fg->AddText({x + 34, y + bh * 0.5f - 7}, IM_COL32(30, 30, 30, 255), "Test ad - busline simulated network");
    }

    if (!showing) {
        // Forgetting the start time lets the next ad begin its countdown from zero.
        adOpenedAt_.reset();
        return;
    }
    adShowing_ = true;
    auto now = std::chrono::steady_clock::now();
    // Set on the first frame that finds an ad showing, then kept, so the elapsed time grows from
    // frame to frame.
    if (!adOpenedAt_)
        adOpenedAt_ = now;
    const double elapsed = std::chrono::duration<double>(now - *adOpenedAt_).count();
    const bool rewarded = *showing == engine::ads::AdFormat::Rewarded || *showing == engine::ads::AdFormat::RewardedInterstitial;
    const auto autoClose = net->settings().autoClose;
    // The network's own autoClose time, when set, replaces the default, so the text and the bar
    // run to the same moment.
    const double countdown = autoClose ? *autoClose : kRewardCountdown;
    const double left = std::max(0.0, countdown - elapsed);

    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({static_cast<float>(w), static_cast<float>(h)});
    // Begin() paints the background, so the colour has to be pushed before it; the pop after End()
    // balances it.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(18, 22, 40, 255));
    ImGui::Begin("##fullscreen-ad", nullptr, kPlain | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    std::string title = "Advertisement (" + std::string(engine::ads::formatName(*showing)) + ")";
    // The scale is set before measuring, as CalcTextSize() uses the current font size and the
    // centring depends on its result.
    ImGui::SetWindowFontScale(2.0f);
    ImVec2 ts = ImGui::CalcTextSize(title.c_str());
    ImGui::SetCursorPos({(w - ts.x) * 0.5f, h * 0.4f});
    ImGui::TextUnformatted(title.c_str());
    ImGui::SetWindowFontScale(1.2f);
    // Rounded up, so the text never reads 0 s while time is left: 1.2 s into a 5 s countdown
    // leaves 3.8 and shows 4.
    std::string line = rewarded ? (left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s"
                                            : std::string("Reward earned - you may close the ad"))
                                : std::string("busline simulated network");
    ImVec2 ls = ImGui::CalcTextSize(line.c_str());
    ImGui::SetCursorPos({(w - ls.x) * 0.5f, h * 0.4f + ts.y + 20});
    ImGui::TextUnformatted(line.c_str());
    ImGui::SetWindowFontScale(1.0f);
    if (rewarded) {
        // 1.2 s of 5 fills 0.24 of the bar. A countdown of zero counts as full, which avoids
        // dividing by it.
        float frac = countdown > 0 ? static_cast<float>(std::clamp(elapsed / countdown, 0.0, 1.0)) : 1.0f;
        float bw = w * 0.4f, bx = (w - bw) * 0.5f, by = h * 0.4f + ts.y + ls.y + 50;
        dl->AddRectFilled({bx, by}, {bx + bw, by + 10}, IM_COL32(60, 60, 80, 255), 5);
        dl->AddRectFilled({bx, by}, {bx + bw * frac, by + 10}, IM_COL32(250, 200, 40, 255), 5);
    }
    // The close control: at once for plain full-screen ads, after the countdown for rewarded ones.
    if (!rewarded || left <= 0) {
        // Drawn and hit-tested by the window itself, so it works with any pointer.
        Box b{w - 64.0f, 16.0f, w - 16.0f, 64.0f};
        // Storing the box is what makes the cross clickable. In a window 1280 wide it spans x 1216
        // to 1264 and y 16 to 64.
        closeBox_ = b;
        dl->AddRectFilled({b.x0, b.y0}, {b.x1, b.y1}, IM_COL32(235, 235, 240, 255), 8);
        const float m = 14;
        dl->AddLine({b.x0 + m, b.y0 + m}, {b.x1 - m, b.y1 - m}, IM_COL32(30, 30, 40, 255), 4);
        dl->AddLine({b.x1 - m, b.y0 + m}, {b.x0 + m, b.y1 - m}, IM_COL32(30, 30, 40, 255), 4);
    }
    ImGui::End();
    ImGui::PopStyleColor();
#else
    (void)engine;
    (void)w;
    (void)h;
#endif
}

}  // namespace app::desktop

// The window under a real (virtual) display: scenes drawn, screenshots written, clicks and
// keys reaching the game. Run by ctest through xvfb-run.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "platform/components/camera.h"
#include "platform/components/renderer.h"
#include "platform/components/scenery_instances.h"
#include "platform/core/scene_manager.h"
#include "platform/services/ad_network.h"
#include "platform/services/ad_sdk.h"
#include "platform/services/android_bridge.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/map_view.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

#include "app/desktop/desktop.h"
#include "app/desktop/meshes.h"
#include "app/desktop/view_math.h"
#include "app/game/engine_factory.h"
#include "level/game_manager.h"
#include "models/glb_builder.h"
#include "world/route_guide.h"
#include "world/speedometer.h"

namespace {

namespace fs = std::filesystem;
using app::desktop::Window;

const fs::path kContent = BUSLINE_DESKTOP_TEST_CONTENT;
// How many blended pixels per full-white one the edges of sharp text leave at most: the
// engine label's words at 1920 x 1080 measure about 2 drawn at their own size and about
// 8 stretched from a font rasterised for 1280 x 720.
constexpr double kSharpBlendRatio = 4.0;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool ok() const { return width > 0 && !rgb.empty(); }
    float luminance(std::size_t i) const { return 0.2126f * rgb[i] + 0.7152f * rgb[i + 1] + 0.0722f * rgb[i + 2]; }
    float meanLuminance() const {
        double s = 0;
        for (std::size_t i = 0; i < rgb.size(); i += 3) s += luminance(i);
        return static_cast<float>(s / static_cast<double>(rgb.size() / 3));
    }
    float luminanceSpread() const {
        double m = meanLuminance(), s = 0;
        for (std::size_t i = 0; i < rgb.size(); i += 3) s += (luminance(i) - m) * (luminance(i) - m);
        return static_cast<float>(std::sqrt(s / static_cast<double>(rgb.size() / 3)));
    }
    // Colours that cover at least 0.1% of the picture, at 4 bits a channel.
    int commonColours() const {
        std::map<int, int> counts;
        for (std::size_t i = 0; i < rgb.size(); i += 3) ++counts[(rgb[i] >> 4) << 8 | (rgb[i + 1] >> 4) << 4 | (rgb[i + 2] >> 4)];
        int n = 0;
        for (auto [c, k] : counts) n += k * 1000 >= width * height;
        return n;
    }
};

Picture readPng(const fs::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 3);
    if (!data)
        return {};
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    stbi_image_free(data);
    return p;
}

// Mean absolute difference per channel, 0..255.
float difference(const Picture& a, const Picture& b) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty())
        return 255;
    double s = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) s += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return static_cast<float>(s / static_cast<double>(a.rgb.size()));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!app::desktop::available(&why))
            GTEST_SKIP() << why;
        out = fs::path(::testing::TempDir()) / outName();
        fs::remove_all(out);
        fs::create_directories(out);
        engine::EngineConfig config;
        config.echoLog = false;
        configure(config);
        game = app::makeEngine(config);
        app::desktop::WindowOptions wo;
        wo.audio = false;
        windowOptions(wo);
        window = Window::open(*game, wo, &why);
        ASSERT_TRUE(window) << why;
    }
    void TearDown() override {
        window.reset();
        game.reset();
    }
    // Where the pictures go, and which game runs: the test scenes unless a fixture says otherwise.
    virtual std::string outName() const { return "busline_desktop_test"; }
    virtual void configure(engine::EngineConfig& config) { config.contentDir = kContent; }
    virtual void windowOptions(app::desktop::WindowOptions&) {}

    void load(int index) {
        ASSERT_TRUE(game->scenes().loadNow(index)) << "scene " << index;
        frames(5);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            window->pollEvents();
            game->frame(1.0 / 30);
            window->present();
        }
    }
    Picture shot(const std::string& name) {
        fs::path file = out / (name + ".png");
        EXPECT_TRUE(window->screenshot(file));
        return readPng(file);
    }

    static void push(SDL_Event ev) { SDL_PushEvent(&ev); }
    // A left click at a window point, as the mouse sends it.
    void click(int x, int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.x = x;
        ev.motion.y = y;
        push(ev);
        ev = {};
        ev.type = SDL_MOUSEBUTTONDOWN;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = SDL_PRESSED;
        ev.button.clicks = 1;
        ev.button.x = x;
        ev.button.y = y;
        push(ev);
        frames(1);
        ev.type = SDL_MOUSEBUTTONUP;
        ev.button.state = SDL_RELEASED;
        push(ev);
        frames(1);
    }
    // A key held down for `held` frames, then let go.
    void key(SDL_Scancode sc, int held = 1) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.state = SDL_PRESSED;
        ev.key.keysym.scancode = sc;
        push(ev);
        frames(held);
        ev.type = SDL_KEYUP;
        ev.key.state = SDL_RELEASED;
        push(ev);
        frames(1);
    }
    void type(const char* text) {
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        SDL_strlcpy(ev.text.text, text, sizeof ev.text.text);
        push(ev);
        frames(1);
    }
    std::string status() {
        engine::GameObject* g = game->findByPath("/Canvas/Status");
        return g ? g->getComponent<engine::Text>()->text : "<no status>";
    }

    fs::path out;
    std::unique_ptr<engine::Engine> game;
    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, EveryTestSceneDrawsAPictureOfItsOwn) {
    // The ambient light is the game's to set per mode (its level script does it); here the
    // test sets it as that script would.
    struct Look {
        int scene;
        std::string name;
        engine::Color ambient;
    };
    const Look looks[] = {{0, "boot", {0.2f, 0.2f, 0.2f, 1}},
                          {1, "menu", {0.2f, 0.2f, 0.2f, 1}},
                          {2, "day", {0.32f, 0.32f, 0.34f, 1}},
                          {3, "snow_parking", {0.45f, 0.47f, 0.52f, 1}},
                          {4, "night", {0.03f, 0.03f, 0.07f, 1}}};
    std::map<std::string, Picture> pictures;
    for (const auto& [index, name, ambient] : looks) {
        load(index);
        engine::RenderSettings::ambientLight = ambient;
        frames(1);
        Picture p = shot(name);
        ASSERT_TRUE(p.ok()) << name;
        EXPECT_EQ(p.width, window->width()) << name;
        EXPECT_GT(p.luminanceSpread(), 12.0f) << name << " looks like one flat colour";
        EXPECT_GE(p.commonColours(), 3) << name << " has too few colours to be a scene";
        pictures[name] = std::move(p);
    }
    for (auto a = pictures.begin(); a != pictures.end(); ++a)
        for (auto b = std::next(a); b != pictures.end(); ++b)
            EXPECT_GT(difference(a->second, b->second), 8.0f) << a->first << " and " << b->first << " look the same";
    // The same level by night is darker than by day, and the snow is the brightest.
    EXPECT_LT(pictures["night"].meanLuminance() + 40, pictures["day"].meanLuminance());
    EXPECT_GT(pictures["snow_parking"].meanLuminance(), pictures["day"].meanLuminance());
}

TEST_F(WindowTest, FrameStatsCountTheDrawsOfEachPassAndTimeItsPhases) {
    load(2);
    // No engine frame between the presents below: what is drawn changes only by the test's hand.
    auto timed = [this] {
        const auto start = std::chrono::steady_clock::now();
        window->present();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    timed();
    const app::desktop::FrameStats before = window->frameStats();
    ASSERT_GT(before.sceneDraws, 0);
    ASSERT_GT(before.uiDraws, 0) << "the HUD is up";

    // One more box in view is one more draw of the box's triangles; the UI is untouched.
    engine::GameObject& box = game->createObject("CountedBox");
    box.transform().setPosition({0, 3, 0});
    box.addComponent<engine::Renderer>().shape = engine::RenderShape::Box;
    const double wall = timed();
    const app::desktop::FrameStats withBox = window->frameStats();
    const auto boxTriangles = static_cast<std::int64_t>(app::desktop::makeMesh(engine::RenderShape::Box).indices.size() / 3);
    EXPECT_EQ(withBox.sceneDraws, before.sceneDraws + 1);
    EXPECT_EQ(withBox.sceneTriangles, before.sceneTriangles + boxTriangles);
    EXPECT_EQ(withBox.uiTriangles, before.uiTriangles);
    EXPECT_EQ(withBox.drawCalls(), withBox.sceneDraws + withBox.uiDraws);
    EXPECT_EQ(withBox.triangles(), withBox.sceneTriangles + withBox.uiTriangles);

    // The HUD's widgets are the UI pass's; hiding it leaves the overlays' draws only.
    game->findByPath("/HUD")->setActive(false);
    timed();
    EXPECT_LT(window->frameStats().uiTriangles, before.uiTriangles);
    EXPECT_EQ(window->frameStats().sceneTriangles, withBox.sceneTriangles);
    game->findByPath("/HUD")->setActive(true);
    timed();
    EXPECT_EQ(window->frameStats().uiTriangles, before.uiTriangles);

    // The phases are disjoint stretches of the present: none is negative and together they
    // fit in its wall time. Without finishEachPass nothing waits for the GPU.
    const double phases[] = {withBox.uiBuild, withBox.scene, withBox.ui, withBox.swap};
    double sum = 0;
    for (double phase : phases) {
        EXPECT_GE(phase, 0);
        sum += phase;
    }
    EXPECT_LE(sum, wall);
    EXPECT_GT(sum, 0);
    EXPECT_EQ(withBox.sceneWait, 0);
    EXPECT_EQ(withBox.uiWait, 0);
    window->pollEvents();
    EXPECT_GE(window->frameStats().events, 0);

    // With it, each pass's wait is a part of that pass.
    window.reset();
    app::desktop::WindowOptions wo;
    wo.audio = false;
    wo.finishEachPass = true;
    window = Window::open(*game, wo);
    ASSERT_TRUE(window);
    timed();
    const app::desktop::FrameStats waited = window->frameStats();
    EXPECT_EQ(waited.sceneDraws, withBox.sceneDraws);
    EXPECT_GT(waited.sceneWait, 0);
    EXPECT_LE(waited.sceneWait, waited.scene);
    EXPECT_GT(waited.uiWait, 0);
    EXPECT_LE(waited.uiWait, waited.ui);
}

TEST_F(WindowTest, TenThousandSceneryInstancesAreAFewDrawsWhereObjectsAreOneEach) {
    load(2);
    window->present();
    const app::desktop::FrameStats before = window->frameStats();
    const Picture plain = shot("instances_before");
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const engine::Transform& ct = cam->transform();
    // A wall of 100 x 100 small red boxes 15 m ahead of the camera, all of it in view.
    const engine::Vector3 eye = ct.position(), ahead = ct.forward(), right = ct.right(), up = ct.up();
    std::vector<engine::Vector3> places;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            places.push_back(eye + ahead * 15 + right * (static_cast<float>(i - 50) * 0.1f) +
                             up * (static_cast<float>(j - 50) * 0.06f));
    const auto boxTriangles = static_cast<std::int64_t>(app::desktop::makeMesh(engine::RenderShape::Box).indices.size() / 3);
    const engine::Color red{0.9f, 0.05f, 0.05f, 1};

    // As one object each: one draw each.
    engine::GameObject& many = game->createObject("AsObjects");
    for (const engine::Vector3& p : places) {
        engine::GameObject& g = game->createObject("Box", &many.transform());
        g.transform().setPosition(p);
        auto& r = g.addComponent<engine::Renderer>();
        r.size = {0.08f, 0.05f, 0.08f};
        r.color = red;
    }
    window->present();
    const app::desktop::FrameStats asObjects = window->frameStats();
    EXPECT_EQ(asObjects.sceneDraws, before.sceneDraws + 10000);
    many.setActive(false);

    // As instances of one component: the same triangles in a draw per chunk of ground.
    engine::GameObject& scenery = game->createObject("AsInstances");
    auto& s = scenery.addComponent<engine::SceneryInstances>();
    s.palette = {red};
    for (const engine::Vector3& p : places) s.instances.insert(s.instances.end(), {p.x, p.y, p.z, 0, 0.08f, 0.05f, 0.08f, 0});
    s.fieldsChanged();
    window->present();
    const app::desktop::FrameStats asInstances = window->frameStats();
    EXPECT_GT(asInstances.sceneDraws, before.sceneDraws);
    EXPECT_LE(asInstances.sceneDraws, before.sceneDraws + 4) << "the wall spans at most four squares of ground";
    EXPECT_EQ(asInstances.sceneTriangles, before.sceneTriangles + 10000 * boxTriangles);
    const Picture drawn = shot("instances");
    ASSERT_TRUE(drawn.ok());
    EXPECT_GT(difference(plain, drawn), 2.0f);
    int reddish = 0;
    for (std::size_t i = 0; i < drawn.rgb.size(); i += 3)
        reddish += drawn.rgb[i] > drawn.rgb[i + 1] + 80 && drawn.rgb[i] > drawn.rgb[i + 2] + 80;
    EXPECT_GT(reddish, drawn.width * drawn.height / 50) << "the palette's red shows";

    // The object's state and layer rule them all: a cull distance short of the wall hides it.
    std::vector<float> cull = cam->layerCullDistances();
    cull.resize(32, 0.0f);
    cull[29] = 5;
    cam->setLayerCullDistances(cull);
    scenery.layer = 29;
    window->present();
    EXPECT_EQ(window->frameStats().sceneDraws, before.sceneDraws);
    EXPECT_LT(difference(plain, shot("instances_culled")), 1.0f);
    scenery.setActive(false);
    window->present();
    EXPECT_EQ(window->frameStats().sceneDraws, before.sceneDraws);

    // One turned, stretched instance looks as an object with a renderer of that place, yaw,
    // size and colour does: the same pixels.
    const engine::Vector3 at = eye + ahead * 12 + right * 2;
    const engine::Color teal{0.1f, 0.6f, 0.6f, 1};
    engine::GameObject& single = game->createObject("Single");
    single.transform().setPosition(at);
    single.transform().setEulerAngles({0, 35, 0});
    auto& r = single.addComponent<engine::Renderer>();
    r.size = {4, 1.5f, 0.6f};
    r.color = teal;
    const Picture asObject = shot("turned_object");
    single.setActive(false);
    engine::GameObject& one = game->createObject("OneInstance");
    auto& si = one.addComponent<engine::SceneryInstances>();
    si.palette = {teal};
    si.instances = {at.x, at.y, at.z, 35, 4, 1.5f, 0.6f, 0};
    si.fieldsChanged();
    const Picture asInstance = shot("turned_instance");
    EXPECT_GT(difference(plain, asObject), 0.5f);
    EXPECT_LT(difference(asObject, asInstance), 0.05f);
}

// Window points of the menu's widgets (a 1280x720 canvas in a 1280x720 window).
constexpr int kPlay[2] = {340, 300};
constexpr int kGarage[2] = {340, 400};
constexpr int kShop[2] = {340, 500};

TEST_F(WindowTest, AClickOnAMenuButtonRunsItsBoundCalls) {
    load(1);
    ASSERT_EQ(status(), "Ready");
    ASSERT_TRUE(game->findByPath("/Canvas/NewBusBanner")->activeSelf());
    // The button sits under a see-through overlay whose group lets the pointer pass.
    click(kPlay[0], kPlay[1]);
    EXPECT_EQ(status(), "Play pressed");
    EXPECT_FALSE(game->findByPath("/Canvas/NewBusBanner")->activeSelf());
}

TEST_F(WindowTest, ButtonsThatCannotBePressedIgnoreTheMouse) {
    struct Case {
        const char* what;
        int x, y;
    };
    const Case cases[] = {
        {"a button that is not interactable", kGarage[0], kGarage[1]},
        {"a button in a canvas group that is not interactable", kShop[0], kShop[1]},
        {"empty space", 900, 680},
    };
    load(1);
    for (const Case& c : cases) {
        click(c.x, c.y);
        EXPECT_EQ(status(), "Ready") << c.what;
    }
}

TEST_F(WindowTest, ButtonsThatCannotBePressedAreDrawnGreyed) {
    load(1);
    Picture p = shot("menu_buttons");
    ASSERT_TRUE(p.ok());
    auto at = [&](int x, int y) { return p.luminance((static_cast<std::size_t>(y) * p.width + x) * 3); };
    // Left of the labels, where only the button's own colour shows.
    EXPECT_LT(at(200, kGarage[1]) + 10, at(200, kPlay[1]));
}

// A map draws its line and markers turned so that its heading points up, and nothing of
// them outside its rect.
// With the 3D view drawn offscreen, a see-through image over the whole window (the dimmer
// behind a panel) is folded into the view's present and into what the interface drew
// before it. The picture must be the one that blending it over everything gives: the 3D
// view and the buttons under it dimmed alike, a panel drawn after it not at all.
TEST_F(WindowTest, AWindowWideDimmerLooksTheSameFoldedAsBlended) {
    load(1);
    auto canvas = [&](const char* name, int order) -> engine::GameObject& {
        engine::GameObject& root = game->createObject(name);
        root.addComponent<engine::Canvas>().sortingOrder = order;
        auto& full = root.addComponent<engine::RectTransform>();
        full.anchorMin = {0, 0};
        full.anchorMax = {1, 1};
        full.sizeDelta = {0, 0};
        return root;
    };
    canvas("Dimmer", 1000).addComponent<engine::Image>().color = {0.1f, 0.2f, 0.5f, 0.6f};
    engine::GameObject& over = canvas("Over", 1001);
    engine::GameObject& panel = game->createObject("Panel", &over.transform());
    panel.addComponent<engine::RectTransform>().sizeDelta = {200, 100};
    panel.addComponent<engine::Image>().color = {0.9f, 0.5f, 0.1f, 1};
    auto shotAt = [&](float scale, const char* name) {
        window.reset();
        app::desktop::WindowOptions wo;
        wo.audio = false;
        wo.sceneScale = scale;
        std::string why;
        window = Window::open(*game, wo, &why);
        EXPECT_TRUE(window) << why;
        frames(3);
        return shot(name);
    };
    const Picture folded = shotAt(0.5f, "dimmer_folded");
    const Picture blended = shotAt(1.0f, "dimmer_blended");
    ASSERT_TRUE(folded.ok() && blended.ok());
    ASSERT_EQ(folded.width, blended.width);
    struct Spot {
        const char* what;
        int x, y;
    };
    const Spot spots[] = {
        {"the sky", 1100, 80},
        {"the ground", 1100, 650},
        {"a button under the dimmer", 340, 300},
        {"the panel over it", 640, 360},
    };
    for (const Spot& s : spots) {
        const std::size_t i = (static_cast<std::size_t>(s.y) * folded.width + static_cast<std::size_t>(s.x)) * 3;
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(folded.rgb[i + k], blended.rgb[i + k], 3) << s.what << ", channel " << k;
    }
    const std::size_t mid = (360u * static_cast<std::size_t>(folded.width) + 640u) * 3;
    EXPECT_GT(folded.rgb[mid], 200) << "nothing dims what is drawn after the dimmer";
}

TEST_F(WindowTest, AMapDrawsItsLineTurnedToItsHeadingAndCutOffAtItsEdge) {
    load(1);
    engine::GameObject& root = game->createObject("Map Canvas");
    root.addComponent<engine::Canvas>().sortingOrder = 1000;
    auto& full = root.addComponent<engine::RectTransform>();
    full.anchorMin = {0, 0};
    full.anchorMax = {1, 1};
    full.sizeDelta = {0, 0};
    engine::GameObject& g = game->createObject("Map", &root.transform());
    g.addComponent<engine::RectTransform>().sizeDelta = {300, 300};
    g.addComponent<engine::Image>().color = {0, 0, 0, 1};
    auto& map = g.addComponent<engine::MapView>();
    map.line = {{0, -1000}, {0, 1000}};  // a long road north to south through the centre
    map.lineColor = {1, 0, 0, 1};
    map.lineWidth = 10;
    map.span = 300;
    map.markers = {{{50, 0}, {0, 1, 0, 1}, 30}};  // 50 m east of the centre
    frames(2);
    Picture north = shot("map_north");
    map.heading = 90;
    frames(2);
    Picture east = shot("map_east");
    ASSERT_TRUE(north.ok() && east.ok());
    // The canvas fits the window, centred: one map metre is `scale` pixels.
    const float scale = std::min(static_cast<float>(north.width) / 1280.0f, static_cast<float>(north.height) / 720.0f);
    const int cx = north.width / 2, cy = north.height / 2;
    auto pixel = [](const Picture& p, float x, float y) {
        std::size_t i = (static_cast<std::size_t>(std::lround(y)) * p.width + static_cast<std::size_t>(std::lround(x))) * 3;
        return std::array<int, 3>{p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
    };
    auto red = [&](const Picture& p, float dx, float dy) {
        auto c = pixel(p, cx + dx * scale, cy - dy * scale);
        return c[0] > 180 && c[1] < 80 && c[2] < 80;
    };
    auto green = [&](const Picture& p, float dx, float dy) {
        auto c = pixel(p, cx + dx * scale, cy - dy * scale);
        return c[1] > 180 && c[0] < 80 && c[2] < 80;
    };
    EXPECT_TRUE(red(north, 0, 100)) << "heading north, the road runs up the map";
    EXPECT_FALSE(red(north, 100, 0));
    EXPECT_TRUE(green(north, 50, 0)) << "and east is to the right";
    EXPECT_FALSE(red(north, 0, 200)) << "nothing past the map's edge";
    EXPECT_TRUE(red(east, 100, 0)) << "heading east, the road runs across";
    EXPECT_FALSE(red(east, 0, 100));
    EXPECT_TRUE(green(east, 0, 50)) << "and east is up";
}

TEST_F(WindowTest, DraggingASliderSetsItsValue) {
    load(1);
    auto* slider = game->findByPath("/Canvas/Volume")->getComponent<engine::Slider>();
    ASSERT_NEAR(slider->value(), 0.25f, 1e-4);
    // The slider spans x 690..1090 at y 300 in the window.
    click(990, 300);
    EXPECT_NEAR(slider->value(), 0.75f, 0.02f);
}

TEST_F(WindowTest, TypingIntoAFieldAndPressingEnterEndsTheEdit) {
    load(1);
    click(890, 450);  // the name field
    type("Ann");
    type("a");
    key(SDL_SCANCODE_BACKSPACE);
    auto* field = game->findByPath("/Canvas/NameField")->getComponent<engine::InputField>();
    EXPECT_EQ(field->text(), "Ann");
    key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(status(), "Ann");
}

TEST_F(WindowTest, TabMovesTheKeyboardFocusAndEnterPressesIt) {
    load(1);
    engine::EventSystem* es = engine::EventSystem::current();
    ASSERT_NE(es, nullptr);
    engine::GameObject* play = game->findByPath("/Canvas/Play");
    es->setSelected(engine::Ref<engine::GameObject>(play));
    key(SDL_SCANCODE_TAB);
    engine::GameObject* next = es->currentSelected();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, play);
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    push(ev);
    key(SDL_SCANCODE_TAB);
    ev.type = SDL_KEYUP;
    push(ev);
    frames(1);
    EXPECT_NE(es->currentSelected(), next) << "Shift+Tab goes the other way";
    es->setSelected(engine::Ref<engine::GameObject>(play));
    key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(status(), "Play pressed");
}

TEST_F(WindowTest, KeysReachTheGameBetweenFramesEvenWhenTapped) {
    load(2);
    // Pressed and released before the next frame: the game still sees it down once.
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.scancode = SDL_SCANCODE_H;
    push(ev);
    ev.type = SDL_KEYUP;
    push(ev);
    window->pollEvents();
    EXPECT_TRUE(game->input().getKeyDown(engine::Key::H));
    game->frame(1.0 / 30);
    window->pollEvents();
    EXPECT_FALSE(game->input().getKey(engine::Key::H));
}

TEST_F(WindowTest, EscapePausesTheGameWhenItHasNoPauseOfItsOwn) {
    load(2);
    key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(game->time().timeScale, 0.0);
    key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(game->time().timeScale, 1.0);
}

TEST_F(WindowTest, TheBusIsDrivenAndSwitchedFromTheKeyboard) {
    ASSERT_TRUE(game->scenes().loadFileNow(kContent / "scenes" / "drive_keys.json"));
    frames(3);
    auto* bus = game->findByPath("/Bus")->getComponent<engine::VehicleController>();
    auto* rig = game->findByPath("/CameraRig")->getComponent<engine::VehicleCamera>();
    ASSERT_EQ(engine::VehicleController::activePlayerVehicle(), bus);
    const engine::Vector3 start = bus->transform().position();
    // A loaded bus gathers speed slowly: a long press takes it a few metres.
    key(SDL_SCANCODE_UP, 120);
    const engine::Vector3 ahead = bus->transform().position();
    EXPECT_GT(ahead.z - start.z, 1.0f) << "the throttle drives the bus forward";
    EXPECT_GT(bus->speed(), 1.0f);
    key(SDL_SCANCODE_S, 60);
    EXPECT_LT(bus->speed(), 1.0f) << "the brake stops it";
    key(SDL_SCANCODE_W, 90);
    key(SDL_SCANCODE_D, 60);
    EXPECT_GT(bus->transform().eulerAngles().y, 1.0f) << "steering right turns it right";

    struct Case {
        SDL_Scancode key;
        const char* what;
        std::function<bool()> happened;
    };
    const Case cases[] = {
        {SDL_SCANCODE_L, "L turns the headlights on", [&] { return bus->lowBeamHeadlightsOn; }},
        {SDL_SCANCODE_Q, "Q sets the left indicator", [&] { return bus->indicatorsOn == engine::IndicatorState::Left; }},
        {SDL_SCANCODE_E, "E sets the right indicator", [&] { return bus->indicatorsOn == engine::IndicatorState::Right; }},
        {SDL_SCANCODE_C, "C changes the camera", [&] { return rig->cameraMode == engine::CameraMode::FPS; }},
    };
    for (const Case& c : cases) {
        key(c.key);
        EXPECT_TRUE(c.happened()) << c.what;
    }
    key(SDL_SCANCODE_E);
    EXPECT_EQ(bus->indicatorsOn, engine::IndicatorState::Off) << "E again switches it off";
    // The night look with the headlamps on still draws.
    engine::RenderSettings::ambientLight = {0.03f, 0.03f, 0.07f, 1};
    Picture p = shot("drive_keys_night_lights");
    EXPECT_TRUE(p.ok());
}

// A pad as SDL's virtual joystick presents one, plugged in while the game runs. Its axes and
// buttons are numbered as the game controller layer names them.
class VirtualPad {
public:
    VirtualPad() {
        // The test's window may not have the focus; SDL then keeps pads quiet unless told.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        index_ =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ >= 0)
            joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { unplug(); }
    bool ok() const { return joystick_ != nullptr; }
    void axis(SDL_GameControllerAxis a, float v) {  // sticks -1..1, triggers 0..1
        const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        const float raw = trigger ? -32768.0f + v * 65535.0f : v * 32767.0f;
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(std::lround(raw)));
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void unplug() {
        if (joystick_)
            SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index_ >= 0)
            SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(WindowTest, APadPluggedInWhileDrivingDrivesTheBusAndLetsGoWhenPulledOut) {
    ASSERT_TRUE(game->scenes().loadFileNow(kContent / "scenes" / "drive_keys.json"));
    frames(3);
    auto* bus = game->findByPath("/Bus")->getComponent<engine::VehicleController>();
    ASSERT_EQ(engine::VehicleController::activePlayerVehicle(), bus);
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    frames(3);
    EXPECT_LT(bus->inputs().throttle, 0.01f) << "a pad at rest presses nothing";
    const engine::Vector3 start = bus->transform().position();
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    frames(120);
    EXPECT_EQ(game->input().lastDevice(), engine::InputDevice::Gamepad);
    EXPECT_GT(bus->transform().position().z - start.z, 1.0f) << "the right trigger drives the bus forward";
    EXPECT_GT(bus->speed(), 1.0f);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 1);
    frames(60);
    EXPECT_GT(bus->transform().eulerAngles().y, 1.0f) << "the stick to the right turns it right";
    // Pulled out with the trigger and the stick still held: the bus lets go of both.
    pad.unplug();
    frames(3);
    EXPECT_LT(bus->inputs().throttle, 0.01f);
    EXPECT_LT(std::abs(bus->inputs().steer), 0.01f);
}

TEST_F(WindowTest, APadsDpadMovesThroughTheMenuAndItsSouthButtonPresses) {
    load(1);
    engine::EventSystem* es = engine::EventSystem::current();
    ASSERT_NE(es, nullptr);
    engine::GameObject* play = game->findByPath("/Canvas/Play");
    es->setSelected(engine::Ref<engine::GameObject>(play));
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    frames(2);
    auto tap = [&](SDL_GameControllerButton b) {
        pad.button(b, true);
        frames(2);
        pad.button(b, false);
        frames(2);
    };
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_NE(es->currentSelected(), play);
    es->setSelected(engine::Ref<engine::GameObject>(play));
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(es->currentSelected(), game->findByPath("/Canvas/Volume")) << "the slider beside the button";
    tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(es->currentSelected(), play);
    EXPECT_EQ(status(), "Ready");
    tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(status(), "Play pressed");
    // Back shows the pad's help over the game, and again hides it.
    const Picture before = shot("pad_help_hidden");
    tap(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_GT(difference(before, shot("pad_help_shown")), 2.0f);
    tap(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_LT(difference(before, shot("pad_help_hidden_again")), 1.0f);
}

TEST_F(WindowTest, TheOnScreenPedalDrivesWhileTheMouseHoldsIt) {
    ASSERT_TRUE(game->scenes().loadFileNow(kContent / "scenes" / "drive_keys.json"));
    frames(3);
    auto* bus = game->findByPath("/Bus")->getComponent<engine::VehicleController>();
    const float z0 = bus->transform().position().z;
    // The gas pedal: 110x170 with its centre 90 and 110 points in from the lower right.
    const int x = window->width() - 90, y = window->height() - 110;
    SDL_Event ev{};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = x;
    ev.button.y = y;
    push(ev);
    frames(100);
    const float z1 = bus->transform().position().z;
    EXPECT_GT(z1 - z0, 1.0f) << "held down, the pedal drives the bus";
    ev.type = SDL_MOUSEBUTTONUP;
    push(ev);
    frames(90);
    EXPECT_LT(bus->inputs().throttle, 0.01f) << "let go, the pedal rests";
}

TEST_F(WindowTest, F1ShowsTheKeysOverTheGame) {
    load(2);
    Picture before = shot("help_hidden");
    key(SDL_SCANCODE_F1);
    EXPECT_GT(difference(before, shot("help_shown")), 2.0f);
    key(SDL_SCANCODE_F1);
    EXPECT_LT(difference(before, shot("help_hidden_again")), 1.0f);
}

TEST_F(WindowTest, SharedTextGoesToTheClipboard) {
    load(1);
    engine::AndroidIntent intent;
    intent.setAction(std::string(engine::AndroidIntent::kActionSend))
        .setType("text/plain")
        .putExtra(std::string(engine::AndroidIntent::kExtraText), "Drive with me in busline!");
    engine::android::startActivity(engine::AndroidIntent::createChooser(intent, "Share"));
    frames(2);
    char* text = SDL_GetClipboardText();
    std::string got = text ? text : "";
    SDL_free(text);
    EXPECT_EQ(got, "Drive with me in busline!");
}

TEST_F(WindowTest, AFullScreenAdCoversTheGameUntilItsCloseControlIsClicked) {
    load(1);
    auto* net = engine::ads::AdNetwork::current();
    ASSERT_NE(net, nullptr);
    net->latency(0);
    net->autoClose(std::nullopt);
    std::shared_ptr<engine::ads::InterstitialAd> ad;
    engine::ads::InterstitialAd::load("desktop-test", {}, [&](std::shared_ptr<engine::ads::InterstitialAd> a, auto) { ad = a; });
    frames(3);
    ASSERT_TRUE(ad);
    Picture before = shot("menu_before_ad");
    ad->show();
    frames(2);
    ASSERT_EQ(net->showingName(), "interstitial");
    EXPECT_GT(difference(before, shot("menu_interstitial")), 20.0f);
    click(kPlay[0], kPlay[1]);
    EXPECT_EQ(status(), "Ready") << "the game under the ad takes no clicks";
    click(window->width() - 40, 40);  // the close control, top right
    frames(2);
    EXPECT_EQ(net->showingName(), "none");
    click(kPlay[0], kPlay[1]);
    EXPECT_EQ(status(), "Play pressed");
}

TEST_F(WindowTest, ABannerIsDrawnWhereTheGamePlacesIt) {
    load(1);
    auto* net = engine::ads::AdNetwork::current();
    ASSERT_NE(net, nullptr);
    net->latency(0);
    Picture before = shot("menu_before_banner");
    auto banner = engine::ads::BannerView::create("desktop-test", engine::ads::AdSize::banner(), engine::ads::AdPosition::Bottom);
    banner->loadAd({});
    frames(3);
    ASSERT_TRUE(banner->isVisible());
    Picture with = shot("menu_banner");
    ASSERT_TRUE(with.ok());
    auto at = [](const Picture& p, int x, int y) { return p.luminance((static_cast<std::size_t>(y) * p.width + x) * 3); };
    const int bottom = with.height - 10, top = 10;
    EXPECT_GT(at(with, with.width / 2, bottom), 200.0f) << "a light banner at the bottom centre";
    EXPECT_LT(at(before, before.width / 2, bottom), 200.0f);
    EXPECT_EQ(at(with, with.width / 2, top), at(before, before.width / 2, top)) << "and nothing at the top";
    // A full-screen ad covers the whole screen, banners included, as a phone's would.
    net->autoClose(std::nullopt);
    std::shared_ptr<engine::ads::InterstitialAd> ad;
    engine::ads::InterstitialAd::load("desktop-test", {}, [&](std::shared_ptr<engine::ads::InterstitialAd> a, auto) { ad = a; });
    frames(3);
    ASSERT_TRUE(ad);
    ad->show();
    frames(2);
    ASSERT_TRUE(banner->isVisible());
    Picture covered = shot("menu_banner_under_ad");
    EXPECT_LT(at(covered, covered.width / 2, bottom), 200.0f) << "the banner is under the ad";
    click(window->width() - 40, 40);  // the ad's close control
    frames(2);
    ASSERT_EQ(net->showingName(), "none");
    Picture after = shot("menu_banner_after_ad");
    EXPECT_GT(at(after, after.width / 2, bottom), 200.0f) << "and back once it closes";
    banner->hide();
    frames(1);
    EXPECT_LT(difference(before, shot("menu_banner_hidden")), 1.0f);
}

// The game as shipped: the boot screen, the menu, a Day, a Night and a parking level each
// draw a picture of their own, and the night is darker than the day.
// A content folder of one model: "crate", a 2 m cube of a material that always glows in
// pure green (so the light does not change its colour), listed in models.json.
class ModelWindowTest : public WindowTest {
protected:
    std::string outName() const override { return "busline_model_window"; }
    void configure(engine::EngineConfig& config) override {
        const fs::path content = out / "content";
        fs::create_directories(content / "models");
        models_test::GlbBuilder b;
        const int glow = b.material({{"name", "EmissiveGreen"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0, 1, 0, 1}}}}});
        std::vector<float> pos;
        for (int i = 0; i < 8; ++i) pos.insert(pos.end(), {i & 1 ? 1.0f : -1.0f, i & 2 ? 2.0f : 0.0f, i & 4 ? 1.0f : -1.0f});
        const std::vector<std::uint16_t> idx = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        b.scene({b.node({{"name", "body"},
                         {"mesh", b.mesh({{"attributes", {{"POSITION", b.floats(pos, "VEC3")}}},
                                          {"indices", b.indices16(idx)},
                                          {"material", glow}})}})});
        const std::vector<std::uint8_t> glb = b.glb();
        std::ofstream(content / "models" / "crate.glb", std::ios::binary)
            .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
        std::ofstream(content / "models" / "models.json")
            << R"({"format": 1, "models": {"crate": {"file": "crate.glb", "size": [2, 2, 2], "animate": "", "lod": "",
                                   "budgetTriangles": 100, "budgetBytes": 10000}}})";
        config.contentDir = content;
    }
    // A camera 10 m behind the origin looking along +z at a plain background, and one
    // renderer of `size` at (0, 0, 0) drawing `model`.
    void stage(const std::string& model, const engine::Vector3& size) {
        engine::GameObject& cam = game->createObject("Camera");
        cam.transform().setPosition({0, 0, -10});
        cam.addComponent<engine::Camera>().backgroundColor = {0.1f, 0.1f, 0.4f, 1};
        engine::GameObject& thing = game->createObject("Thing");
        auto& r = thing.addComponent<engine::Renderer>();
        r.size = size;
        r.color = {0.9f, 0.2f, 0.1f, 1};
        r.model = model;
        frames(2);
    }
    // The bounds of the pure green pixels (the model's), in pixels.
    static std::array<int, 4> greenBounds(const Picture& p) {
        std::array<int, 4> b{p.width, p.height, -1, -1};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const auto i = static_cast<std::size_t>((y * p.width + x) * 3);
                if (p.rgb[i + 1] > 200 && p.rgb[i] < 60 && p.rgb[i + 2] < 60)
                    b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
            }
        return b;
    }
};

TEST_F(ModelWindowTest, AModelIsDrawnFittedToItsRenderersBox) {
    // The 2 m cube drawn in a box 4 m wide, 2 m high and 1 m deep: its front face, 9.5 m
    // from the eye, spans what a 4 x 2 m rectangle there does.
    stage("crate", {4, 2, 1});
    const Picture p = shot("model_fitted");
    ASSERT_TRUE(p.ok());
    const std::array<int, 4> b = greenBounds(p);
    ASSERT_GE(b[2], 0) << "no model pixels";
    const float perMetre = static_cast<float>(p.height) * 0.5f / std::tan(30 * engine::kDeg2Rad) / 9.5f;
    EXPECT_NEAR(b[2] - b[0] + 1, 4 * perMetre, 4) << "width";
    EXPECT_NEAR(b[3] - b[1] + 1, 2 * perMetre, 4) << "height";
    EXPECT_NEAR((b[0] + b[2]) * 0.5f, p.width * 0.5f, 2) << "centred as the box";
    EXPECT_NEAR((b[1] + b[3]) * 0.5f, p.height * 0.5f, 2);
}

TEST_F(ModelWindowTest, AModelThatIsNotThereIsDrawnAsTheShapeExactly) {
    stage("", {3, 1, 1});
    const Picture shape = shot("shape");
    engine::GameObject* thing = game->findByPath("/Thing");
    ASSERT_NE(thing, nullptr);
    thing->getComponent<engine::Renderer>()->model = "no_such_model";
    frames(2);
    const Picture missing = shot("missing_model");
    ASSERT_TRUE(shape.ok() && missing.ok());
    EXPECT_EQ(difference(shape, missing), 0.0f);
    EXPECT_EQ(greenBounds(missing)[2], -1) << "nothing of another model shows";
}

class ShippedGameTest : public WindowTest {
protected:
    std::string outName() const override { return "busline_shipped_game"; }
    void configure(engine::EngineConfig& config) override {  // the shipped content
        fs::create_directories(out / "data");
        config.dataDir = out / "data";
    }
    void seconds(double s) { frames(static_cast<int>(s * 30)); }
    void level(int scene, int type, int mode, int level) {
        game->store().setInt("TypeToPlay", type);
        game->store().setInt("ModeToPlay", mode);
        game->store().setInt(type == 1 ? "ParkingLevelToPlay" : "LevelToPlay", level);
        ASSERT_TRUE(game->scenes().loadNow(scene)) << "scene " << scene;
        seconds(4);
    }
};

TEST_F(ShippedGameTest, BootMenuAndLevelsOfEveryKindLookDifferent) {
    ASSERT_TRUE(game->scenes().loadNow(0));
    seconds(1);
    std::map<std::string, Picture> shots;
    shots["boot"] = shot("boot");
    for (int i = 0; i < 30 * 15 && game->scenes().activeSceneIndex() != 1; ++i) seconds(1.0 / 30);
    ASSERT_EQ(game->scenes().activeSceneIndex(), 1) << "the boot screen never led to the menu";
    seconds(1);
    shots["menu"] = shot("menu");
    // The sixth levels start without an opening, so the shot is of the road.
    level(2, 0, 0, 5);
    shots["day"] = shot("day");
    level(4, 0, 3, 5);
    shots["night"] = shot("night");
    level(3, 1, 0, 0);
    shots["parking"] = shot("parking");
    for (const auto& [name, p] : shots) {
        ASSERT_TRUE(p.ok()) << name;
        EXPECT_GT(p.luminanceSpread(), 12.0f) << name << " is nearly blank";
        EXPECT_GE(p.commonColours(), 3) << name << " is nearly blank";
    }
    for (auto a = shots.begin(); a != shots.end(); ++a)
        for (auto b = std::next(a); b != shots.end(); ++b)
            EXPECT_GT(difference(a->second, b->second), 8.0f) << a->first << " and " << b->first << " look the same";
    EXPECT_LT(shots["night"].meanLuminance(), shots["day"].meanLuminance());
}

TEST_F(ShippedGameTest, TheKeyboardAloneTakesTheStartObjectiveAndDrives) {
    level(2, 0, 0, 5);
    auto* gm = game->findObjectOfType<busline::GameManager>();
    ASSERT_NE(gm, nullptr);
    engine::GameObject* objective = gm->startGameObjectivePanel.get();
    ASSERT_TRUE(objective && objective->activeInHierarchy());
    key(SDL_SCANCODE_TAB);  // the panel's button, on top
    key(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(objective->activeInHierarchy());
    engine::Transform& bus = gm->CurrentBus->transform();
    const engine::Vector3 from = bus.position();
    key(SDL_SCANCODE_UP, 150);  // five seconds on the throttle
    EXPECT_GT((bus.position() - from).magnitude(), 5.0f);
}

// While a level is driven the screen shows the way: the map with the bus's arrow at its
// centre, the next stop's words and the speed.
TEST_F(ShippedGameTest, TheDrivingScreenShowsTheMapTheNextStopAndTheSpeed) {
    level(2, 0, 0, 5);
    auto* gm = game->findObjectOfType<busline::GameManager>();
    ASSERT_NE(gm, nullptr);
    gm->onStartGameObjectiveOkButtonClick();
    seconds(0.5);
    auto* guide = game->findObjectOfType<busline::RouteGuide>();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(guide->showing);
    EXPECT_EQ(guide->nextStop, "Pick-up Stop");
    ASSERT_NE(guide->stopText.get(), nullptr);
    EXPECT_NE(guide->stopText->text.find("Pick-up Stop"), std::string::npos);
    auto* meter = game->findObjectOfType<busline::Speedometer>();
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(meter->text.get(), nullptr);
    EXPECT_EQ(meter->text->text, "0 km/h");
    Picture p = shot("driving_guide");
    ASSERT_TRUE(p.ok());
    engine::Vector2 centre;
    ASSERT_TRUE(
        engine::screenPointOf(guide->map->gameObject(), {static_cast<float>(p.width), static_cast<float>(p.height)}, centre));
    // The bus's arrow is drawn over the map's centre.
    auto i = (static_cast<std::size_t>(std::lround(centre.y)) * p.width + static_cast<std::size_t>(std::lround(centre.x))) * 3;
    EXPECT_GT(p.rgb[i], 200) << "the bus's yellow arrow";
    EXPECT_GT(p.rgb[i + 1], 170);
    EXPECT_LT(p.rgb[i + 2], 120);
}

// The active object of the driving screen named `name` (a pedal of the steering mode in
// use), or null.
engine::GameObject* activeNamed(engine::Engine& game, const std::string& name) {
    engine::GameObject* found = nullptr;
    game.forEachObject([&](engine::GameObject& g) {
        if (g.name == name && g.activeInHierarchy())
            found = &g;
        return found == nullptr;
    });
    return found;
}

// Where a canvas object's centre (moved `down` window pixels) is drawn in a picture.
std::size_t pixelOf(const Picture& p, const engine::GameObject& g, float down = 0) {
    engine::Vector2 c;
    EXPECT_TRUE(engine::screenPointOf(g, {static_cast<float>(p.width), static_cast<float>(p.height)}, c));
    return (static_cast<std::size_t>(std::lround(c.y + down)) * static_cast<std::size_t>(p.width) +
            static_cast<std::size_t>(std::lround(c.x))) *
           3;
}

// The touch pedals step aside once a key drives, without the game switching them off, and a
// mouse press where they stood brings them back.
TEST_F(ShippedGameTest, AKeyHidesTheTouchPedalsAndAPressWhereTheyStoodBringsThemBack) {
    level(2, 0, 0, 5);
    auto* gm = game->findObjectOfType<busline::GameManager>();
    ASSERT_NE(gm, nullptr);
    gm->onStartGameObjectiveOkButtonClick();
    seconds(0.5);
    engine::GameObject* brake = activeNamed(*game, "BRAKE");
    ASSERT_NE(brake, nullptr);
    // The brake pedal's red, standing out from the road and the grass (below its word).
    auto red = [&](const Picture& p) {
        const std::size_t i = pixelOf(p, *brake, 45);
        return p.rgb[i] > p.rgb[i + 1] + 80 && p.rgb[i] > p.rgb[i + 2] + 80;
    };
    Picture shown = shot("pedals_shown");
    ASSERT_TRUE(shown.ok());
    EXPECT_TRUE(red(shown)) << "the pedal is drawn while the mouse is in use";
    key(SDL_SCANCODE_Q);  // the indicator: nothing moves
    Picture hidden = shot("pedals_hidden");
    EXPECT_FALSE(red(hidden)) << "a key hides the pedal";
    EXPECT_TRUE(brake->activeInHierarchy()) << "without switching it off";
    engine::Vector2 at;
    ASSERT_TRUE(engine::screenPointOf(*brake, {static_cast<float>(window->width()), static_cast<float>(window->height())}, at));
    click(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_TRUE(red(shot("pedals_back"))) << "a press where it stood brings it back";
}

// At 1920 x 1080 the screen is the 1280 x 720 one half as large again, and its text is
// rasterised at that size, not blown up.
class LargeWindowTest : public ShippedGameTest {
protected:
    std::string outName() const override { return "busline_large_window"; }
    void windowOptions(app::desktop::WindowOptions& wo) override {
        wo.width = 1920;
        wo.height = 1080;
    }
};

// The bounding box of the pixels that pass `is` within a box of the picture.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};
template <class F>
Box boxOf(const Picture& p, int x0, int y0, int x1, int y1, F&& is) {
    Box b;
    for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) {
            const std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 3;
            if (!is(p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]))
                continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    return b;
}

TEST_F(LargeWindowTest, TheDrivingScreenScalesAndItsTextStaysSharp) {
    ASSERT_EQ(window->width(), 1920);
    level(2, 0, 0, 5);
    auto* gm = game->findObjectOfType<busline::GameManager>();
    ASSERT_NE(gm, nullptr);
    gm->onStartGameObjectiveOkButtonClick();
    seconds(0.5);
    Picture p = shot("driving_1080");
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.width, 1920);
    // The engine label, plain red with white words, 90 x 40 on the 1280 x 720 canvas,
    // left of the clock in the top bar.
    ASSERT_NE(gm->StartEngineImage.get(), nullptr);
    const std::size_t centre = pixelOf(p, gm->StartEngineImage->gameObject());
    const int cx = static_cast<int>((centre / 3) % static_cast<std::size_t>(p.width));
    const int cy = static_cast<int>((centre / 3) / static_cast<std::size_t>(p.width));
    auto isRed = [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; };
    const Box label = boxOf(p, cx - 120, cy - 60, cx + 120, cy + 60, isRed);
    EXPECT_NEAR(label.width(), 135, 3) << "1.5 x its 90 points";
    EXPECT_NEAR(label.height(), 60, 3) << "1.5 x its 40 points";
    // Its words: the strokes of glyphs drawn at their own size reach full white, and few
    // of the pixels are the red-and-white blend a stretched small glyph smears round them.
    int white = 0, blend = 0;
    for (int y = label.y0; y <= label.y1; ++y)
        for (int x = label.x0; x <= label.x1; ++x) {
            const std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 3;
            const int g = p.rgb[i + 1];
            white += g > 235;
            blend += g > 40 && g <= 235;
        }
    EXPECT_GT(white, 80) << "the words are there, in full white";
    EXPECT_LT(blend, white * kSharpBlendRatio) << "white " << white << ", blended " << blend;
}

// The driving camera looks at the bus from behind: hiding the bus's parts changes the
// picture a lot where the bus stands on the screen, and that is in the middle of it.
TEST_F(ShippedGameTest, TheBusStandsInFrontOfTheDrivingCamera) {
    level(2, 0, 0, 5);
    auto* gm = game->findObjectOfType<busline::GameManager>();
    ASSERT_NE(gm, nullptr);
    gm->onStartGameObjectiveOkButtonClick();
    seconds(1);
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const Picture with = shot("bus_shown");
    ASSERT_TRUE(with.ok());
    // The screen rectangle of the bus's drawn boxes.
    const engine::Transform& ct = cam->transform();
    const float aspect = static_cast<float>(with.width) / static_cast<float>(with.height);
    const app::desktop::Mat4 viewProj =
        app::desktop::perspective(cam->fieldOfView, aspect, cam->nearClipPlane, cam->farClipPlane) *
        app::desktop::viewMatrix(ct.position(), ct.rotation());
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    std::vector<engine::Renderer*> parts = gm->CurrentBus->getComponentsInChildren<engine::Renderer>();
    ASSERT_FALSE(parts.empty());
    for (engine::Renderer* r : parts) {
        if (!r->isActiveAndEnabled())
            continue;
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vector3 local{(corner & 1 ? 0.5f : -0.5f) * r->size.x, (corner & 2 ? 0.5f : -0.5f) * r->size.y,
                                        (corner & 4 ? 0.5f : -0.5f) * r->size.z};
            float w = 0;
            const engine::Vector3 ndc = viewProj.project(r->transform().transformPoint(local), &w);
            if (w <= 0)
                continue;
            const float x = (ndc.x * 0.5f + 0.5f) * static_cast<float>(with.width);
            const float y = (0.5f - ndc.y * 0.5f) * static_cast<float>(with.height);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        r->setEnabled(false);
    }
    const int left = std::clamp(static_cast<int>(x0), 0, with.width), right = std::clamp(static_cast<int>(x1), 0, with.width);
    const int top = std::clamp(static_cast<int>(y0), 0, with.height), bottom = std::clamp(static_cast<int>(y1), 0, with.height);
    ASSERT_GT(right - left, with.width / 10) << "the bus is not in view";
    ASSERT_GT(bottom - top, with.height / 10) << "the bus is not in view";
    const float centre = (x0 + x1) * 0.5f;
    EXPECT_GT(centre, with.width / 3.0f);
    EXPECT_LT(centre, with.width * 2 / 3.0f);
    const Picture without = shot("bus_hidden");
    ASSERT_TRUE(without.ok());
    double changed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * with.width + x) * 3;
            changed += std::abs(int(with.rgb[i]) - int(without.rgb[i])) +
                           std::abs(int(with.rgb[i + 1]) - int(without.rgb[i + 1])) +
                           std::abs(int(with.rgb[i + 2]) - int(without.rgb[i + 2])) >
                       60;
        }
    EXPECT_GT(changed / ((right - left) * (bottom - top)), 0.3) << "the bus covers its place on the screen";
}

TEST(PlayTest, PlayLaunchesSceneZeroAndWritesTheScreenshotAsked) {
    std::string why;
    if (!app::desktop::available(&why))
        GTEST_SKIP() << why;
    fs::path dir = fs::path(::testing::TempDir()) / "busline_desktop_play";
    fs::remove_all(dir);
    app::desktop::PlayOptions o;
    o.contentDir = kContent;
    o.dataDir = dir / "data";
    o.screenshot = dir / "boot.png";
    o.screenshotAfter = 0.5;
    o.echoLog = false;
    ASSERT_EQ(app::desktop::play(o), 0);
    Picture p = readPng(*o.screenshot);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_GT(p.luminanceSpread(), 12.0f);
}

TEST(PlayTest, AMissingSceneZeroIsOneMessageNotACrash) {
    std::string why;
    if (!app::desktop::available(&why))
        GTEST_SKIP() << why;
    fs::path dir = fs::path(::testing::TempDir()) / "busline_desktop_empty";
    fs::create_directories(dir / "scenes");
    app::desktop::PlayOptions o;
    o.contentDir = dir;
    o.dataDir = dir / "data";
    o.echoLog = false;
    o.seconds = 1;
    EXPECT_EQ(app::desktop::play(o), 1);
}

}  // namespace

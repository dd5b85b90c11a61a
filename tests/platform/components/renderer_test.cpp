/*
 * Checks how a Renderer picks the material it draws with, how scene text fills its fields, when
 * ambient light goes back to its default, and which light and camera count as the sun and the main
 * camera. The tests make objects through object() or loadText(), change them and read the answer
 * back. RenderSettings::ambientLight, Light::sun() and Camera::main() are reached without naming
 * an engine, so several tests pin down what happens to them when an engine, a scene or an object
 * comes or goes.
 */
#include "platform/components/renderer.h"

#include <memory>
#include <vector>

#include "platform/components/camera.h"
#include "platform/components/components_register.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// The constructor of this namespace-level object does the registering, so the type names used in
// scene text are known before a test body loads one.
struct Registered {
    Registered() { registerComponentTypes(Registry::global()); }
} registered;

class RendererTest : public testing_support::EngineTest {
protected:
    // The material goes into the engine's assets under its name, which is how scene text can refer
    // to it; the returned pointer lets a test compare identity as well as colour.
    std::shared_ptr<Material> paint(const char* name, Color c) {
        auto m = std::make_shared<Material>();
        m->name = name;
        m->color = c;
        e().assets().add(m);
        return m;
    }
};

TEST_F(RendererTest, OwnMaterialIsAPrivateCopyThatLeavesTheSharedAssetAlone) {
    auto red = paint("Red", {1, 0, 0, 1});
    auto& a = object("a").addComponent<Renderer>();
    auto& b = object("b").addComponent<Renderer>();
    a.sharedMaterial = red;
    b.sharedMaterial = red;

    // The first material() call makes the copy, so green lands there: red keeps {1, 0, 0, 1}, and
    // b, which never asked for a copy, still draws red itself.
    a.material()->setColor("_Color", {0, 1, 0, 1});
    EXPECT_EQ(a.material(), a.material()) << "the copy is made once";
    EXPECT_EQ(red->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(a.sharedMaterialRef(), red);
    EXPECT_EQ(a.drawnMaterial()->color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(b.drawnMaterial(), red.get());
}

TEST_F(RendererTest, ChangingTheSharedMaterialDropsThePrivateCopy) {
    auto red = paint("Red", {1, 0, 0, 1});
    auto blue = paint("Blue", {0, 0, 1, 1});
    auto& r = object().addComponent<Renderer>();
    r.sharedMaterial = red;
    r.material()->color = Color::black();

    r.setMaterial(blue);
    EXPECT_FALSE(r.hasOwnMaterial());
    EXPECT_EQ(r.drawnMaterial(), blue.get());

    // This makes a new private copy, now of blue, so that the plain field write below has
    // something to drop.
    r.material()->color = Color::black();
    r.sharedMaterial = red;  // as a script or the loader would
    EXPECT_EQ(r.drawnMaterial(), red.get());
    EXPECT_EQ(blue->color, (Color{0, 0, 1, 1}));
}

TEST_F(RendererTest, WithoutASharedMaterialTheOwnOneIsPlainWhite) {
    auto& r = object().addComponent<Renderer>();
    // This has to be read before material(), which creates a material even when there is nothing
    // to copy.
    EXPECT_EQ(r.drawnMaterial(), nullptr);
    EXPECT_EQ(r.material()->color, Color::white());
}

TEST_F(RendererTest, SceneFieldsLoad) {
    paint("Bus", {1, 1, 0, 1});
    auto problems = loadText(R"({"format":1,"name":"t","objects":[{"id":"a","name":"A","components":[
        {"type":"Renderer","shape":"Capsule","size":[2,3,4],"color":[0.5,0.5,0.5],"sharedMaterial":"Bus"}]}]})");
    // The message is evaluated only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(problems.empty()) << problems.front();
    auto* r = e().findByPath("/A")->getComponent<Renderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->shape, RenderShape::Capsule);
    EXPECT_EQ(r->size, (Vector3{2, 3, 4}));
    // The scene gives three numbers for the colour; alpha is filled in as 1.
    EXPECT_EQ(r->color, (Color{0.5f, 0.5f, 0.5f, 1}));
    ASSERT_NE(r->sharedMaterial, nullptr);
    EXPECT_EQ(r->sharedMaterial->name, "Bus");
}

TEST_F(RendererTest, AmbientLightGoesBackToItsInitialValueWithEachEngine) {
    EXPECT_EQ(RenderSettings::ambientLight, (Color{0.2f, 0.2f, 0.2f, 1}));
    RenderSettings::ambientLight = Color::black();
    restart();
    EXPECT_EQ(RenderSettings::ambientLight, (Color{0.2f, 0.2f, 0.2f, 1}));
}

TEST_F(RendererTest, EachSceneStartsFromTheDefaultAmbientLight) {
    installComponentSystems(e());
    RenderSettings::ambientLight = Color{0.5f, 0.5f, 0.5f, 1};  // a night level's
    // The scene says nothing about light, so the default can only come from the load itself.
    ASSERT_TRUE(loadText(R"({"format":1,"name":"menu","objects":[{"id":"menu","name":"Menu"}]})").empty());
    EXPECT_EQ(RenderSettings::ambientLight, RenderSettings::kDefaultAmbient);
}

TEST_F(RendererTest, TheSunIsTheBrightestLightThatIsOn) {
    EXPECT_EQ(Light::sun(), nullptr);
    auto& moon = object("Moon").addComponent<Light>();
    moon.intensity = 0.2f;
    auto& sun = object("Sun").addComponent<Light>();
    auto& off = object("Off").addComponent<Light>();
    // At 5 this light and the hidden one would beat the sun if a disabled component or an inactive
    // object still counted.
    off.intensity = 5;
    off.setEnabled(false);
    auto& hidden = object("Hidden").addComponent<Light>();
    hidden.intensity = 5;
    hidden.gameObject().setActive(false);
    EXPECT_EQ(Light::sun(), &sun);
    sun.gameObject().setActive(false);
    EXPECT_EQ(Light::sun(), &moon);
    e().destroy(moon.gameObject());
    // The destroyed moon is expected to be gone only after a frame has run.
    frames(1);
    EXPECT_EQ(Light::sun(), nullptr);
    off.setEnabled(true);
    EXPECT_EQ(Light::sun(), &off);
}

// The lights that are on are the engine's own: a second engine in the process (a restarted
// game) neither sees the first one's lights nor loses them for it.
TEST_F(RendererTest, EachEngineHasItsOwnLights) {
    auto& sun = object("Sun").addComponent<Light>();
    {
        Engine other(quietConfig());
        EXPECT_EQ(Light::sun(), nullptr);
        auto& moon = other.createObject("Moon").addComponent<Light>();
        EXPECT_EQ(Light::sun(), &moon);
    }
    // The second engine was destroyed at the closing brace, so the first one answers again.
    EXPECT_EQ(Light::sun(), &sun);
}

class CameraTest : public RendererTest {
protected:
    Camera& camera(const char* name, float depth, GameObject* parent = nullptr) {
        auto& c = object(name, parent).addComponent<Camera>();
        // Depth is written after the component is added, so Camera::main() must go by the present
        // value.
        c.depth = depth;
        return c;
    }
};

TEST_F(CameraTest, MainIsTheHighestDepthEnabledActiveCameraFirstInHierarchyOnTies) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto& root = object("root");
    auto& low = camera("low", -1);
    auto& tieSecond = camera("tieSecond", 2);
    auto& tieFirst = camera("tieFirst", 2, &root);  // made later, but earlier in the hierarchy
    auto& off = camera("off", 9);
    auto& hidden = camera("hidden", 8);
    off.setEnabled(false);
    hidden.gameObject().setActive(false);
    // With 9 and 8 switched off, two cameras tie at depth 2; tieFirst wins because its parent,
    // root, was made before tieSecond.
    EXPECT_EQ(Camera::main(), &tieFirst);

    // Switching off the parent is enough to rule out tieFirst, whose own object and component stay
    // on.
    root.setActive(false);
    EXPECT_EQ(Camera::main(), &tieSecond);
    tieSecond.setEnabled(false);
    EXPECT_EQ(Camera::main(), &low);
    hidden.gameObject().setActive(true);
    EXPECT_EQ(Camera::main(), &hidden);
}

TEST_F(CameraTest, LayerCullDistancesAlwaysHave32Entries) {
    auto& c = camera("c", 0);
    EXPECT_EQ(c.layerCullDistances(), std::vector<float>(32, 0.0f));

    // A short list is padded with zeros, while the 40 values further down are cut to 32.
    c.setLayerCullDistances({5, 6});
    auto d = c.layerCullDistances();
    ASSERT_EQ(d.size(), 32u);
    EXPECT_EQ(d[0], 5);
    EXPECT_EQ(d[1], 6);
    EXPECT_EQ(d[31], 0);

    std::vector<float> many(40, 7.0f);
    c.setLayerCullDistances(many);
    EXPECT_EQ(c.layerCullDistances(), std::vector<float>(32, 7.0f));
}

TEST_F(CameraTest, SceneCullDistancesOfAnyLengthBecome32) {
    auto problems = loadText(R"({"format":1,"name":"t","objects":[{"id":"c","name":"Cam","components":[
        {"type":"Camera","farClipPlane":250,"depth":3,"layerCullDistances":[10,20,30]}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    Camera* c = Camera::main();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->farClipPlane, 250);
    auto d = c->layerCullDistances();
    ASSERT_EQ(d.size(), 32u);
    // Entry 2 is the last one the scene gave, entry 3 the first one padded.
    EXPECT_EQ(d[2], 30);
    EXPECT_EQ(d[3], 0);
}

TEST_F(CameraTest, LooksAlongItsTransformForward) {
    auto& c = camera("c", 0);
    c.transform().setEulerAngles({0, 90, 0});
    Vector3 f = c.forward();
    // A yaw of 90 degrees must bring forward onto +x; a turn the other way would give -1.
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
}

}  // namespace

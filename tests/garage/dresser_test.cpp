/*
 * Checks how stored choices of texture, colour, flag and sticker are applied to a bus's materials
 * and scene objects when its scene opens. Each test stores its numbers first and calls dress()
 * afterwards, because the choices must be in place when the component comes up. Results are read
 * back from the materials held by the assets and from the active state of the flag and sticker
 * objects. The choices count from 1, so 2 picks the second entry of a list.
 */
#include <memory>
#include <string>

#include "garage/cutomization_manager_gameply.h"
#include "menus/menus_fixture.h"

namespace {

class Dresser : public menus_tests::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (const char* name : {"red", "blue", "white1", "white2", "flagA", "flagB", "authored"}) {
            auto t = std::make_shared<engine::Texture>();
            t->name = name;
            e().assets().add(t);
        }
        // The textures must be added before this loop, which looks up the authored one by name.
        // The 0.5 grey differs from white and from both paints, so a colour that was replaced can
        // be told from one left alone.
        for (const char* name : {"body1", "body2", "flag1", "flag2"}) {
            auto m = std::make_shared<engine::Material>();
            m->name = name;
            m->mainTexture = e().assets().find<engine::Texture>("authored");
            m->color = {0.5f, 0.5f, 0.5f, 1};
            e().assets().add(m);
        }
    }
    // Paints are listed once, under busOnePaints, and bus two is painted from them as well. One
    // paint has three numbers and the other four, so both lengths are read.
    void dress() {
        std::string objects;
        for (const char* id : {"flag1Obj", "flag2Obj", "s1a", "s1b", "s2a", "s2b"}) objects += plain(id) + ",";
        objects += R"({"id":"bus","name":"bus","components":[{"type":"CutomizationManagerGameply",
            "busOneStickers":["#s1a","#s1b"],"busTwoStickers":["#s2a","#s2b"],
            "busOneTextures":["red","blue"],"busTwoTextures":["blue"],"busOneFlags":["flagA","flagB"],
            "busOneWhiteTexture":"white1","busTwoWhiteTexture":"white2","busOnePaints":[[1,0,0],[0,1,0,1]],
            "flags":"flag1","flags1":"flag2","flagObject":"#flag1Obj","busTwoflagObject":"#flag2Obj",
            "busOneMaterial":"body1","busTwoMaterial":"body2"}]})";
        open(objects);
    }
    std::shared_ptr<engine::Material> material(const char* name) { return e().assets().find<engine::Material>(name); }
    std::string texture(const char* m) {
        auto t = material(m)->getTexture("_MainTex");
        return t ? t->name : "";
    }
    // The digits are flag 1, flag 2, then s1a, s1b, s2a and s2b: 101111 means that only bus two's
    // flag is hidden.
    std::string shown() {
        std::string out;
        for (const char* id : {"flag1Obj", "flag2Obj", "s1a", "s1b", "s2a", "s2b"})
            out += active(std::string("/") + id) ? '1' : '0';
        return out;
    }
};

TEST_F(Dresser, AnEmptyStoreLeavesTheBusAsAuthoredButHidesFlagsAndStickers) {
    dress();
    EXPECT_EQ(texture("body1"), "authored");
    EXPECT_EQ(texture("body2"), "authored");
    EXPECT_FLOAT_EQ(material("body1")->getColor("_Color").r, 0.5f);
    EXPECT_EQ(texture("flag1"), "authored");
    EXPECT_EQ(shown(), "000000");
    EXPECT_EQ(errors(), 0u);
}

TEST_F(Dresser, TheChosenTextureWinsOverTheColourAndTheFlagAndStickerShow) {
    setInt("CustomTexture_B0", 1);
    setInt("SelectedTexture_B0", 2);
    setInt("SelectedColor_B0", 1);
    setInt("CustomFlag", 1);
    setInt("SelectedFlag_B0", 2);
    setInt("CustomSticker", 1);
    setInt("SelectedSticker_B0", 1);
    dress();
    EXPECT_EQ(texture("body1"), "blue");
    // Colour 1 is the red paint. Green at 1 rules out both that paint, which would give 0, and the
    // authored 0.5.
    EXPECT_FLOAT_EQ(material("body1")->getColor("_Color").g, 1.0f);
    EXPECT_FLOAT_EQ(material("body1")->getColor("_Color").r, 1.0f);
    EXPECT_EQ(texture("flag1"), "flagB");
    EXPECT_EQ(shown(), "101111");  // the other stickers keep their scene state
}

TEST_F(Dresser, BusTwoTakesTheColourOnItsWhiteBody) {
    // SelectedBus counts from 0, so 1 is bus two, whose keys end in _B1. Colour 2 is the second
    // paint, green.
    setInt("SelectedBus", 1);
    setInt("SelectedColor_B1", 2);
    dress();
    EXPECT_EQ(texture("body2"), "white2");
    EXPECT_FLOAT_EQ(material("body2")->getColor("_Color").g, 1.0f);
    EXPECT_FLOAT_EQ(material("body2")->getColor("_Color").r, 0.0f);
    EXPECT_EQ(texture("body1"), "authored");
}

// The key is the stored number to push out of range, list is the field name expected in the logged
// line, and name becomes the test's suffix.
struct OutsideCase {
    const char* name;
    const char* key;
    const char* list;
};

class OutsideItsList : public Dresser, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(OutsideItsList, ANumberPastTheListDressesNothingAndSaysSoOnce) {
    // The custom texture is on only for the texture case, since a chosen texture would win over
    // the colour under test.
    setInt("CustomTexture_B0", std::string(GetParam().key) == "SelectedTexture_B0" ? 1 : 0);
    setInt("CustomFlag", 1);
    setInt("CustomSticker", 1);
    // Each list tried here has two entries, so 3 is the first number past the end.
    setInt(GetParam().key, 3);
    dress();
    EXPECT_EQ(texture("body1"), "authored");
    EXPECT_FLOAT_EQ(material("body1")->getColor("_Color").r, 0.5f);
    EXPECT_EQ(texture("flag1"), "authored");
    // Flags stay hidden even with CustomFlag on, as no usable flag was chosen, while the stickers
    // keep their scene state.
    EXPECT_EQ(shown(), "001111");
    // Flag and sticker are switched on in every case but have a number only in their own, so a
    // single error also shows that an unset number is not reported.
    EXPECT_EQ(errors(), 1u);
    EXPECT_EQ(linesContaining(std::string("\"") + GetParam().key + "\" is 3 but " + GetParam().list + " has 2 entries"), 1u);
}

// A new case needs a list of exactly two entries, because the 3 and the expected message are fixed
// in the test, and a unique name of letters, digits or underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Keys, OutsideItsList,
                         ::testing::Values(OutsideCase{"Texture", "SelectedTexture_B0", "busOneTextures"},
                                           OutsideCase{"Colour", "SelectedColor_B0", "busOnePaints"},
                                           OutsideCase{"Flag", "SelectedFlag_B0", "busOneFlags"},
                                           OutsideCase{"Sticker", "SelectedSticker_B0", "busOneStickers"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace

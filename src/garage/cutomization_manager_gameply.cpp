/*
 * Applies the saved look to the level's bus once, in start. The saved bus number picks a Dress,
 * which gathers that bus's keys, lists, materials and scene objects, so the steps after it are
 * written once for both buses. Those steps handle texture, paint, flag and sticker in turn, and a
 * bad number or unset material in one does not stop the others. Saved choices count from 1, and a
 * value below 1 means nothing is chosen.
 */
#include "garage/cutomization_manager_gameply.h"

#include <string>

#include "state/game_helpers.h"
#include "state/saved_keys.h"

namespace busline {

namespace {

// What one bus is dressed with: its keys and its parts of the scene.
struct Dress {
    // The selected numbers are kept per bus. customTexture decides between the two body looks: 1
    // uses the texture, 0 uses the paint colour.
    const char* selectedTexture;
    const char* customTexture;
    const char* selectedColor;
    const char* selectedFlag;
    const char* selectedSticker;
    // Points at the component's own list, as stickers does, so nothing is copied; a Dress must not
    // outlive the component.
    const CutomizationManagerGameply::Textures* textures;
    // The name fields serve only the error messages, so each has to match the member placed beside
    // it.
    const char* texturesName;
    std::shared_ptr<engine::Texture> white;
    std::shared_ptr<engine::Material> body;
    const char* bodyName;
    std::shared_ptr<engine::Material> flag;
    const char* flagName;
    engine::Ref<engine::GameObject> flagObject;
    const std::vector<engine::Ref<engine::GameObject>>* stickers;
    const char* stickersName;
};

// The chosen entry of a list, or null with one clear line when the saved number lies
// outside it: a number from nowhere dresses nothing.
template <class T>
const T* chosen(const std::vector<T>& list, std::int32_t selected, const char* key, const char* listName) {
    // Turns a number counted from 1 into an index: in a list of 5, choice 5 gives index 4, while
    // choice 6 gives 5 and is refused. Only the upper end is tested here, so callers must pass 1
    // or more. The widening comes before the subtraction so that it cannot overflow.
    const long long index = static_cast<long long>(selected) - 1;
    if (index >= static_cast<long long>(list.size())) {
        engine::logError("CutomizationManagerGameply: \"" + std::string(key) + "\" is " + std::to_string(selected) + " but " +
                         listName + " has " + std::to_string(list.size()) + " entries; nothing is put on");
        return nullptr;
    }
    // The result points into the list itself and holds only while the list is not resized.
    return &list[static_cast<std::size_t>(index)];
}

// Called after chosen has succeeded, so an unset material is reported only when there was
// something to put on it.
engine::Material* material(const std::shared_ptr<engine::Material>& m, const char* name) {
    if (!m)
        engine::logError(std::string("CutomizationManagerGameply: ") + name + " is not set; nothing is put on");
    return m.get();
}

}  // namespace

void CutomizationManagerGameply::start() {
    // Both flags go off before the bus is known, so the other bus's flag stays hidden, and so do
    // both when the bus number is neither 0 nor 1.
    setActive(flagObject, false);
    setActive(busTwoflagObject, false);
    busIndex = stored(keys::SelectedBus);

    Dress dress;
    if (busIndex == 0) {
        // Filled by position, so the order here must follow the fields of Dress; two keys swapped
        // would still compile.
        dress = {keys::SelectedTexture_B0,
                 keys::CustomTexture_B0,
                 keys::SelectedColor_B0,
                 keys::SelectedFlag_B0,
                 keys::SelectedSticker_B0,
                 &busOneTextures,
                 "busOneTextures",
                 busOneWhiteTexture,
                 busOneMaterial,
                 "busOneMaterial",
                 flags,
                 "flags",
                 flagObject,
                 &busOneStickers,
                 "busOneStickers"};
    } else if (busIndex == 1) {
        // Bus two has its own keys, body, flag and stickers, but paints and flag pictures come
        // from the busOne lists for both buses.
        dress = {keys::SelectedTexture_B1,
                 keys::CustomTexture_B1,
                 keys::SelectedColor_B1,
                 keys::SelectedFlag_B1,
                 keys::SelectedSticker_B1,
                 &busTwoTextures,
                 "busTwoTextures",
                 busTwoWhiteTexture,
                 busTwoMaterial,
                 "busTwoMaterial",
                 flags1,
                 "flags1",
                 busTwoflagObject,
                 &busTwoStickers,
                 "busTwoStickers"};
    } else {
        return;  // no such bus: nothing to dress
    }

    const std::int32_t texture = stored(dress.selectedTexture);
    const std::int32_t custom = stored(dress.customTexture);
    // This test and the paint test below exclude each other through custom. A value other than 0
    // or 1 leaves the body as authored.
    if (texture >= 1 && custom == 1)
        if (const auto* t = chosen(*dress.textures, texture, dress.selectedTexture, dress.texturesName))
            if (auto* body = material(dress.body, dress.bodyName)) {
                body->setTexture("_MainTex", *t);
                // White takes the place of any paint colour on the material, so the texture is not
                // tinted.
                body->setColor("_Color", engine::Color::white());
            }

    const std::int32_t colour = stored(dress.selectedColor);
    if (colour >= 1 && custom == 0)
        if (const auto* paint = chosen(busOnePaints, colour, dress.selectedColor, "busOnePaints"))
            if (auto* body = material(dress.body, dress.bodyName)) {
                body->setColor("_Color", *paint);
                // The plain white texture replaces the authored one, so that the paint shows
                // without a pattern under it.
                body->setTexture("_MainTex", dress.white);
            }

    // The flag switch is one key for both buses, while the flag number is read per bus.
    if (stored(keys::CustomFlag) == 1) {
        const std::int32_t flag = stored(dress.selectedFlag);
        if (flag >= 1)
            if (const auto* t = chosen(busOneFlags, flag, dress.selectedFlag, "busOneFlags"))
                if (auto* m = material(dress.flag, dress.flagName)) {
                    // Reached only with a valid picture and a material, so a bad number leaves the
                    // flag hidden.
                    setActive(dress.flagObject, true);
                    m->setTexture("_MainTex", *t);
                }
    } else {
        setActive(flagObject, false);
        setActive(busTwoflagObject, false);
    }

    if (stored(keys::CustomSticker) == 1) {
        // The other stickers keep their scene state.
        const std::int32_t sticker = stored(dress.selectedSticker);
        if (sticker >= 1)
            if (const auto* s = chosen(*dress.stickers, sticker, dress.selectedSticker, dress.stickersName))
                setActive(*s, true);
    } else {
        // With the switch off, the stickers of both buses are hidden, whichever bus is being
        // dressed.
        for (const auto& s : busOneStickers) setActive(s, false);
        for (const auto& s : busTwoStickers) setActive(s, false);
    }
}

void CutomizationManagerGameply::describe(engine::TypeBuilder<CutomizationManagerGameply>& t) {
    t.field("busOneStickers", &CutomizationManagerGameply::busOneStickers)
        .field("busOneTextures", &CutomizationManagerGameply::busOneTextures)
        .field("busOneFlags", &CutomizationManagerGameply::busOneFlags)
        .field("busOneWhiteTexture", &CutomizationManagerGameply::busOneWhiteTexture)
        .field("busOnePaints", &CutomizationManagerGameply::busOnePaints)
        .field("flags", &CutomizationManagerGameply::flags)
        .field("flags1", &CutomizationManagerGameply::flags1)
        .field("flagObject", &CutomizationManagerGameply::flagObject)
        .field("busOneMaterial", &CutomizationManagerGameply::busOneMaterial)
        .field("busTwoMaterial", &CutomizationManagerGameply::busTwoMaterial)
        .field("busTwoWhiteTexture", &CutomizationManagerGameply::busTwoWhiteTexture)
        .field("busTwoflagObject", &CutomizationManagerGameply::busTwoflagObject)
        .field("busTwoFlagsMaterial", &CutomizationManagerGameply::busTwoFlagsMaterial)
        .field("busTwoStickers", &CutomizationManagerGameply::busTwoStickers)
        .field("busTwoTextures", &CutomizationManagerGameply::busTwoTextures)
        .field("busIndex", &CutomizationManagerGameply::busIndex);
}

}  // namespace busline

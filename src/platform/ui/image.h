#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/ui/ui_math.h"

namespace engine {

enum class ImageType { Simple, Sliced, Tiled, Filled };
inline std::span<const std::string_view> enumNames(ImageType) {
    static constexpr std::string_view names[] = {"Simple", "Sliced", "Tiled", "Filled"};
    return names;
}

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
inline std::span<const std::string_view> enumNames(FillMethod) {
    static constexpr std::string_view names[] = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
    return names;
}

// A sprite or flat colour drawn over its RectTransform. With type Filled only the
// fillAmount share of it shows (a progress bar or a radial timer).
class Image : public Behaviour {
public:
    Color color = Color::white();
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;         // which edge or corner the fill grows from, 0 = left/bottom
    bool fillClockwise = true;  // radial fills
    bool raycastTarget = true;  // takes the pointer (and so stops it reaching what is behind)

    float fillAmount() const { return clamp01(fillAmount_); }
    void setFillAmount(float v) { fillAmount_ = clamp01(v); }

    void awake() override { fillAmount_ = clamp01(fillAmount_); }

    static void describe(TypeBuilder<Image>& t) {
        t.field("color", &Image::color)
            .field("sprite", &Image::sprite)
            // "type" names the component in a scene file, so the image type goes by this name.
            .field("imageType", &Image::type)
            .field("fillAmount", &Image::fillAmount_)
            .field("fillMethod", &Image::fillMethod)
            .field("fillOrigin", &Image::fillOrigin)
            .field("fillClockwise", &Image::fillClockwise)
            .field("raycastTarget", &Image::raycastTarget)
            .method("setFillAmount", &Image::setFillAmount);
    }

private:
    float fillAmount_ = 1;
};

}  // namespace engine

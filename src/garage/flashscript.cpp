/*
 * Shows a chosen screen object after a delay and passes animation events on to the garage and to
 * an Animator. The two flash methods differ only in the object they hand to showAfter.
 */
#include "garage/flashscript.h"

#include "garage/busselectionbyozrin.h"

namespace busline {

engine::Sequence flashscript::showAfter(engine::Ref<engine::GameObject> object, float seconds) {
    // The parameters are taken by value, so the waiting sequence keeps its own copies after
    // flashOn or flashOnnxt has returned.
    co_await engine::seconds(seconds);
    object.deref().setActive(true);
}

void flashscript::flashOn(float t) {
    startSequence(showAfter(falshscren, t), "flashOn");
}

void flashscript::flashOnnxt(float t) {
    startSequence(showAfter(falshscrennxt, t), "flashOnnxt");
}

// The garage's select button, pressed from the end of an animation.
void flashscript::gargesclt() {
    busselectionbyozrin::_instance.deref().selectvehicle();
}

void flashscript::playanim(std::string ani) {
    objToPlayAnim.deref().play(ani);
}

void flashscript::describe(engine::TypeBuilder<flashscript>& t) {
    t.field("falshscren", &flashscript::falshscren)
        .field("falshscrennxt", &flashscript::falshscrennxt)
        .field("objToPlayAnim", &flashscript::objToPlayAnim)
        .method("flashOn", &flashscript::flashOn)
        .method("flashOnnxt", &flashscript::flashOnnxt)
        .method("gargesclt", &flashscript::gargesclt)
        .method("playanim", &flashscript::playanim);
}

}  // namespace busline

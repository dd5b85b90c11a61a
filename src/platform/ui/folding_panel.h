#pragma once

#include "platform/core/engine.h"

namespace engine {

// A panel that folds away without being switched off: while folded, the CanvasGroup on
// its object (added when there is none) draws nothing and lets the pointer through, and
// nothing in it can be pressed; its objects stay active, so their scripts run on as if it
// were open. Buttons call Toggle (or SetOpen) to open and fold it.
class FoldingPanel : public Behaviour {
public:
    bool open = false;

    void awake() override { apply(); }
    void toggle() { setOpen(!open); }
    void setOpen(bool shown) {
        open = shown;
        apply();
    }

    static void describe(TypeBuilder<FoldingPanel>& t) {
        t.field("open", &FoldingPanel::open).method("Toggle", &FoldingPanel::toggle).method("SetOpen", &FoldingPanel::setOpen);
    }

private:
    void apply();
};

}  // namespace engine

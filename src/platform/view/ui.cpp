/*
 * Emits images through one helper that adds a fill amount to the common draw item, and handles
 * presses by calling the bound step first and the listeners after it.
 */
#include "platform/view/ui.h"

#include "platform/view/sprite.h"

namespace plat {
namespace {

void emitPicture(const Component& c, const PicturePtr& pic, Color tint, int order, float fill,
                 std::vector<Drawn>& out) {
    if (!pic) return;
    Drawn d = drawnFor(c.gameObject(), pic, tint, order, c.serial());
    d.item.fill = fill;
    out.push_back(std::move(d));
}

}  // namespace

void UIImage::emit(std::vector<Drawn>& out) const { emitPicture(*this, picture, color, sortingOrder, fill, out); }

// Raw images have no fill amount, so they pass 1, which is full.
void RawImage::emit(std::vector<Drawn>& out) const { emitPicture(*this, picture, color, sortingOrder, 1, out); }

void UIButton::OnClick() {
    if (!interactable) return;
    if (!step.empty()) {
        ObjectHandle t = target.slot ? target : gameObject().handle();
        if (hasArg) world().callStep(t, step, arg);
        else world().callStep(t, step);
    }
    // Copy first: a listener may change the list (or leave the scene).
    auto listeners = onClick;
    ObjectHandle self = gameObject().handle();
    for (auto& f : listeners) {
        // Checked before each listener, because the one before may have removed this object; the
        // remaining listeners are then skipped.
        if (!self.get()) break;
        if (f) f();
    }
}

}  // namespace plat

/*
 * Turns sprites and text meshes into draw items and passes button taps on to steps. Sprites and
 * texts share one helper that copies the object's place, turn and scale, so they differ only in
 * picture, tint and order. Changing a sprite's frame records the old picture and the time, and
 * drawing later works out the fade from those two.
 */
#include "platform/view/sprite.h"

#include <algorithm>
#include <cmath>

namespace plat {

bool SpriteRenderer::setFrame(std::string_view name, bool crossFade) {
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].first == name) {
            // Asking again for the current frame, or for one with the same picture, leaves a
            // running fade alone instead of restarting it.
            if (i != current && crossFade && current < frames.size() && frames[current].second != frames[i].second) {
                fadingFrom_ = frames[current].second;
                fadeStart_ = world().time();
            } else if (!crossFade) {
                fadingFrom_.reset();
            }
            current = i;
            return true;
        }
    world().log().warning("the sprite of \"" + gameObject().name() + "\" has no frame \"" + std::string(name) + "\"");
    return false;
}

const std::string& SpriteRenderer::frameName() const {
    // Static, so the returned reference stays valid when `current` is out of range.
    static const std::string none;
    return current < frames.size() ? frames[current].first : none;
}

Drawn drawnFor(const GameObject& o, const PicturePtr& pic, Color tint, int order, uint64_t seq) {
    Drawn d;
    d.order = order;
    Vec3 p = o.position();
    d.z = p.z;
    d.seq = seq;
    d.item.picture = pic;
    d.item.position = p;
    d.item.rotation = o.eulerAngles().z;
    Vec3 s = o.lossyScale();
    d.item.scale = {s.x, s.y};
    d.item.tint = tint;
    return d;
}

void SpriteRenderer::emit(std::vector<Drawn>& out) const {
    PicturePtr pic = picture();
    if (!pic) return;
    Drawn d = drawnFor(gameObject(), pic, color, sortingOrder, serial());
    if (clipped) {
        // The clip is given in the sprite's unit square; the draw list wants world units.
        float w = (pic->w > 0 ? pic->w : pic->h) * std::fabs(d.item.scale.x);
        float h = pic->h * std::fabs(d.item.scale.y);
        float left = d.item.position.x - w / 2, bottom = d.item.position.y - h / 2;
        d.item.clipped = true;
        d.item.clip = Rect{left + clip.x * w, bottom + clip.y * h, clip.w * w, clip.h * h};
    }
    if (fadingFrom_ && !clipped && world().flourishes() && !world().calm()) {
        const double f = (world().time() - fadeStart_) / kCrossFade;
        // Once the fade time is over the sprite falls through to the plain draw; `fadingFrom_`
        // stays set, as drawing is const.
        if (f >= 0 && f < 1) {
            // The old look on top, fading out, over the new one that is there by half-way.
            Drawn old = d;
            old.item.picture = fadingFrom_;
            old.item.tint.a *= static_cast<float>(1 - f);
            // At f = 0.25 the old look has 0.75 of its alpha and the new one 0.5; from f = 0.5 the
            // new one has all of its own.
            const double in = std::min(1.0, 2 * f);
            d.item.tint.a *= static_cast<float>(in * in * (3 - 2 * in));
            out.push_back(std::move(d));
            // Both items have the same order, z and seq, so the old look goes in last to lie on
            // top.
            out.push_back(std::move(old));
            return;
        }
    }
    out.push_back(std::move(d));
}

void TextMesh::setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    picture_.reset();
}

void TextMesh::emit(std::vector<Drawn>& out) const {
    if (text_.empty()) return;
    // Built on the first draw after the words change and then reused. `size` and `fillColor` are
    // fixed into it here, while `color` is applied as a tint on each draw.
    if (!picture_) picture_ = textPicture("text:" + text_, text_, size, fillColor);
    out.push_back(drawnFor(gameObject(), picture_, color, sortingOrder, serial()));
}

void Button::OnClick() {
    if (step.empty()) return;
    ObjectHandle t = target.slot ? target : gameObject().handle();
    if (hasArg) world().callStep(t, step, arg);
    else world().callStep(t, step);
}

}  // namespace plat

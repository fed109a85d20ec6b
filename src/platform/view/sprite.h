#pragma once
// The model side of what the scenes show: sprites with named frames, text meshes and
// buttons bound to a step. Drawing happens in a back end from the draw list.
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/world.h"
#include "platform/view/picture.h"

namespace plat {

// One picture drawn at an object's place, turned and scaled with it.
Drawn drawnFor(const GameObject& o, const PicturePtr& pic, Color tint, int order, uint64_t seq);

// A sprite: one of its own named frames, tinted, with a sorting order and an optional clip
// rectangle in the sprite's own unit square (0, 0, 1, 1 shows all of it).
class SpriteRenderer final : public Behaviour<SpriteRenderer> {
public:
    static constexpr const char* kType = "Sprite";

    std::vector<std::pair<std::string, PicturePtr>> frames;  // the sprite's collection
    size_t current = 0;
    Color color{1, 1, 1, 1};
    int sortingOrder = 0;
    bool clipped = false;
    Rect clip{0, 0, 1, 1};
    Vec2 textureOffset{};  // a scrolling background's offset, in picture widths

    // Shows the frame of that name; a name the collection lacks is a set-up fault (warned).
    // A change of look (folded, closed, cooked) is drawn as a short cross-fade from the frame
    // before; a flip-book's frames (crossFade false) change at once.
    bool setFrame(std::string_view name, bool crossFade = true);
    static constexpr double kCrossFade = 0.15;  // seconds
    const std::string& frameName() const;
    PicturePtr picture() const { return current < frames.size() ? frames[current].second : nullptr; }
    void setAlpha(float a) { color.a = a; }

    void emit(std::vector<Drawn>& out) const override;
    bool sortingOrderOf(int& order) const override {
        order = sortingOrder;
        return true;
    }

private:
    PicturePtr fadingFrom_;  // the frame before the latest change of look, while it fades
    double fadeStart_ = -1;
};

// A line of text drawn in the world (the keyboard's typed text, captions).
class TextMesh final : public Behaviour<TextMesh> {
public:
    static constexpr const char* kType = "Text";

    float size = 0.5f;  // letter height, world units
    Color color{1, 1, 1, 1};
    Color fillColor{0.2f, 0.2f, 0.3f, 1};
    int sortingOrder = 100;

    const std::string& text() const { return text_; }
    void setText(std::string t);

    void emit(std::vector<Drawn>& out) const override;
    bool sortingOrderOf(int& order) const override {
        order = sortingOrder;
        return true;
    }

private:
    std::string text_;
    mutable PicturePtr picture_;
};

// A sprite-toolkit button: a tap on its object calls the bound step while it is enabled.
class Button : public Behaviour<Button> {
public:
    static constexpr const char* kType = "Button";

    ObjectHandle target;  // where the step is called; none: this object
    std::string step;
    bool hasArg = false;
    int arg = 0;

    void OnClick() override;
};

}  // namespace plat

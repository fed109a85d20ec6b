#pragma once
// UI parts: images with a fill amount, raw images showing a texture, buttons with an
// interactable flag and press listeners. They live in the world like sprites do.
#include <functional>
#include <string>
#include <vector>

#include "platform/choreo/tween.h"
#include "platform/scene/world.h"
#include "platform/view/picture.h"

namespace plat {

class UIImage : public Behaviour<UIImage>, public HasFill {
public:
    static constexpr const char* kType = "Image";

    PicturePtr picture;
    Color color{1, 1, 1, 1};
    int sortingOrder = 100;
    float fill = 1;  // 0 empty .. 1 full, from the left

    float fillAmount() const override { return fill; }
    void setFillAmount(float f) override { fill = f; }
    void emit(std::vector<Drawn>& out) const override;
    bool sortingOrderOf(int& order) const override {
        order = sortingOrder;
        return true;
    }
};

// Shows a picture that arrived at run time (a downloaded texture), or a stand-in until then.
class RawImage : public Behaviour<RawImage> {
public:
    static constexpr const char* kType = "RawImage";

    PicturePtr picture;  // what shows now
    Color color{1, 1, 1, 1};
    int sortingOrder = 100;

    void emit(std::vector<Drawn>& out) const override;
    bool sortingOrderOf(int& order) const override {
        order = sortingOrder;
        return true;
    }
};

class UIButton : public Behaviour<UIButton> {
public:
    static constexpr const char* kType = "UIButton";

    bool interactable = true;
    // A binding from the scene file (a step on a target), and listeners added by code.
    ObjectHandle target;
    std::string step;
    bool hasArg = false;
    int arg = 0;
    std::vector<std::function<void()>> onClick;

    void OnClick() override;
};

}  // namespace plat

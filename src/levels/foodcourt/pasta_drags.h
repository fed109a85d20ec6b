#pragma once
// The pasta kitchen's own drags.
//
// `PastaDrag` carries the lighter, the pan, the jug, the bowls, the frying pan, the oil, the
// plate and the ketchup: a drop-zone drag with the kitchen's own table, the `DropZones` with
// "drag": "PastaDrag" on the "PastaMaking" object (the pan has two rows, one per game-state
// flag: it is dragged twice).
//
// `SpoonDrag` stirs: it keeps the spoon inside a small box over the frying pan and counts the
// frames it is held; every held frame fades the ingredients in the pan a little, until they
// are gone into one stirred dish. Its settings are the `SpoonStirring` component beside the
// rows.
#include <string>
#include <vector>

#include "interaction/drop_zone_drag.h"
#include "interaction/offer.h"
#include "platform/data/registry.h"
#include "platform/scene/world.h"

namespace game {

// The stirring's settings, on the controller's object.
class SpoonStirring : public plat::Behaviour<SpoonStirring> {
public:
    static constexpr const char* kType = "SpoonStirring";
    std::string spoon = "Spoon";          // the only object the stirring answers on
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // the box the spoon is kept in, inclusive
    int pressOrder = 100;                 // the spoon's order from the grab to the first held frame
    plat::Vec2 pressArrow;                // where "Arrow" goes on a grab
    std::string arrow;                    // the spoon's own hint arrow: hidden while held
    std::string dish;                     // the stirred dish: shown and animated while held
    std::vector<std::string> fades;       // the ingredients; the first one's alpha is the progress
    float fadePerFrame = 0.005f;
    std::vector<std::string> hideWhenDone;
    std::string step;                     // called when the ingredients have faded

    // Every object it names is checked when the scene has loaded.
    static void bind(plat::TypeBuilder<SpoonStirring>& t);
};

// The stirring of the scene, found through the controller's object; null (warned) when missing.
const SpoonStirring* spoonStirring(plat::World& w);

// The kitchen hides its arrows white, as its steps do.
class PastaDrag final : public DropZoneDragOf<PastaDrag> {
public:
    static constexpr const char* kType = "PastaDrag";
    PastaDrag() { arrowOff_ = {1, 1, 1, 0}; }
};

class SpoonDrag : public plat::Behaviour<SpoonDrag>, public Offering {
public:
    static constexpr const char* kType = "SpoonDrag";

    plat::Vec3 offset{};
    plat::Vec3 screenPoint{};
    int sortOrder = 0;

    void downArrow(float pX, float pY);

    void Start() override;
    void OnPointerDown() override;
    void OnPointerDrag() override;
    void OnPointerUp() override;

    plat::Component* cloneFor(plat::GameObject&) const override { return new SpoonDrag(); }
    // Held and stirred to and fro in its box until the dish is done.
    bool offer(Offer& out) const override;

private:
    const SpoonStirring* settings() const;
    void setOwnOrder(int order);

    bool held_ = false;
};

}  // namespace game

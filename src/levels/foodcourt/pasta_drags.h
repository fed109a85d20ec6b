#pragma once
// The pasta kitchen's own drags.
//
// `PastaDrag` carries the lighter, the pan, the jug, the bowls, the frying pan, the oil, the
// plate and the ketchup. What it does on a grab, where its object lands and what a release
// outside the landing place does is one row per object (and, for "Pan", per game-state flag:
// the pan is dragged twice), read from the scene file by the `PastaZones` component on the
// "PastaMaking" object.
//
// `SpoonDrag` stirs: it keeps the spoon inside a small box over the frying pan and counts the
// frames it is held; every held frame fades the ingredients in the pan a little, until they
// are gone into one stirred dish. Its settings are the `SpoonStirring` component beside the
// rows.
#include <string>
#include <vector>

#include "interaction/offer.h"
#include "platform/data/registry.h"
#include "platform/scene/world.h"

namespace game {

// One thing a grab, a landing or a release does to a named object, in order.
struct PastaAct {
    enum Kind {
        Sound,      // play the sound of `name`
        Particles,  // start the particles of `name`
        Show,       // `name` white with alpha 1
        Hide,       // `name` white with alpha 0
        Order,      // `name` gets sorting order `n`
        Scale,      // scale `name` to (x, y) in `time`, linear
        Rotate,     // rotate `name` to z `x` degrees in `time`, linear
    };
    Kind kind;
    std::string name;
    int n = 0;
    float x = 0, y = 0, time = 0;
};

// The game-state flag that tells the two drags of the pan apart.
enum class PanFlag { None, P1, P2 };

struct PastaRow {
    int number = 0;             // its place in the table, for reading
    std::string name;           // the dragged object
    PanFlag flag = PanFlag::None;
    // The grab.
    plat::Vec2 pressArrow;      // where "Arrow" goes, world
    bool pauseOnPress = true;   // the object's tweens (its wobble or pulse too) freeze while held
    std::string extraArrow;     // the object's own hint arrow: hidden on the grab, shown on a release
    std::vector<PastaAct> onPress;
    // The landing place, world units, every edge outside.
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool removesWobble = false, removesPulse = false;  // the attention effect that goes with the drag
    bool stopTweens = true;
    plat::Vec2 snap;            // local position after landing (z 0)
    int sortingAfterDrop = 0;
    std::vector<PastaAct> feedback;
    std::vector<std::string> alsoHidden;  // hint arrows hidden at the landing besides "Arrow"
    std::string step;           // the controller's next step
    // A release outside the landing place.
    bool resumeOnRelease = true;
    std::vector<PastaAct> onRelease;

    bool inside(plat::Vec3 p) const { return p.x > xMin && p.y > yMin && p.x < xMax && p.y < yMax; }
};

// The rows of the scene, on the controller's object.
class PastaZones : public plat::Behaviour<PastaZones> {
public:
    static constexpr const char* kType = "PastaZones";
    std::vector<PastaRow> rows;
};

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
};

// The table of the scene, found through the controller's object; null (warned) when missing.
const PastaZones* pastaZones(plat::World& w);
const SpoonStirring* spoonStirring(plat::World& w);

class PastaDrag : public plat::Behaviour<PastaDrag>, public Offering {
public:
    static constexpr const char* kType = "PastaDrag";

    plat::Vec3 offset{};       // object position minus the pointer's world point at the grab
    plat::Vec3 screenPoint{};  // the depth the pointer is taken at: always 0
    plat::Vec3 position{};     // home: where the object was when the drag started
    int sortingOrder = 0;      // its sorting order then

    void downArrow(float pX, float pY);

    void Start() override;
    void OnPointerDown() override;
    void OnPointerDrag() override;
    void OnPointerUp() override;

    plat::Component* cloneFor(plat::GameObject&) const override { return new PastaDrag(); }
    // Carried to the middle of its landing place.
    bool offer(Offer& out) const override;

private:
    bool matches(const PastaRow& r) const;
    const PastaRow* grabRow() const;
    void land(const PastaRow& r);
    void setOwnOrder(int order);

    bool held_ = false;  // this drag took the press (one attached mid-hold waits for the next)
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

// Both drags and both tables, with their scene-file readers.
void registerPastaDrags(plat::Registry& r);

}  // namespace game

/*
 * Runs the pasta kitchen as a chain of named steps: a step starts tweens, effects or a wait and
 * names the step that follows, which the step table leads back to a method here. Where the child
 * must act, a step attaches a drag and names no follow-up, so the chain rests until the drag's
 * side calls the next one. Objects are found by their scene names and change parents as food
 * passes from one vessel to another. The five vegetable bowls share four helpers fed by constant
 * records. Two flags in the game manager tell the pot's two drags apart.
 */
#include "levels/foodcourt/pasta_making.h"

#include "interaction/drop_zone_drag.h"
#include "interaction/effects.h"
#include "interaction/kit.h"
#include "levels/foodcourt/kitchen.h"
#include "levels/foodcourt/pasta_drags.h"
#include "monetisation/ad_facade.h"
#include "platform/data/registry.h"
#include "state/game_manager.h"

namespace game {

using plat::Ease;
namespace Tween = plat::Tween;

namespace {

constexpr std::string_view kSandwichToasting = "Sandwich";  // the food court's scenes open each other

struct Piece {
    const char* name;
    float x, y;  // where it slides to in its tipped bowl, local
};

}  // namespace

// One bowl of vegetables: the child tips it into the frying pan, its pieces slide out and the
// same vegetables show up lying in the pan.
struct PastaMaking::Bowl {
    const char* bowl;
    const char* arrow;
    // Degrees about z while the bowl is tipped; bowlBack returns it to 0.
    float tilt;
    // Must not be empty: the last piece's slide is what starts `colourStep`.
    std::vector<Piece> pieces;
    // The copies lying in the pan, shown at the moment the sliding pieces are hidden.
    std::vector<const char*> inPan;
    // The x it slides off to; B5 leaves towards positive x, the other four towards negative x.
    float leavesToX;
    // The three step names link the bowl's chain: `colourStep` after the slide, `backStep` after a
    // pause, `nextStep` once the bowl has left. Each must be in the step table.
    const char* colourStep;
    const char* backStep;
    const char* nextStep;
    const char* cueSound;
    std::vector<const char*> cueParticles;
};

namespace {

using Bowl = PastaMaking::Bowl;

// In the order the child tips them.
const Bowl kB5{"B5", "Arrow2", -120.5f,
               {{"in13", 0.49f, 1.33f}, {"in14", 0.88f, 1.14f}, {"in15", 0.77f, 0.87f}, {"in16", 1.31f, 1.28f}},
               {"in13a", "in14a", "in15a", "in16a"},
               6.2f, "ColorOfM", "MBackRotate", "PastaPut", "task2", {"Particle2"}};
const Bowl kB1{"B1", "Arrow4", -113.5f,
               {{"in1", 1.25f, 1.32f}, {"in2", 1.13f, 1.52f}, {"in3", 0.94f, 1.31f}, {"in4", 0.94f, 1.39f}},
               {"in1a", "in2a", "in3a", "in4a"},
               -6.2f, "ColorOfM2", "M2BackRotate", "AddDragOnIngre3", "task4", {"Particle4"}};
const Bowl kB2{"B2", "Arrow5", -113.5f,
               {{"in5", 0.67f, 1.36f}, {"in6", 0.73f, 1.37f}, {"in7", 0.51f, 1.66f}},
               {"in5a", "in6a", "in7a"},
               -6.2f, "ColorOfM3", "M3BackRotate", "AddDragOnIngre4", "task4", {"Particle4"}};
const Bowl kB3{"B3", "Arrow6", -113.5f,
               {{"in8", 0.68f, 1.01f}, {"in9", 0.38f, 1.01f}},
               {"in8a", "in9a"},
               -6.2f, "ColorOfM4", "M4BackRotate", "AddDragOnIngre5", "task2", {"Particle2", "Particle1"}};
// The last bowl: its `nextStep` brings in the ketchup instead of handing over another vessel.
const Bowl kB4{"B4", "Arrow7", -113.5f,
               {{"in10", 1.22f, 1.29f}, {"in11", 1.46f, 1.44f}, {"in12", 1.1f, 1.49f}},
               {"in10a", "in11a", "in12a"},
               -6.2f, "ColorOfM5", "M5BackRotate", "KatupCome", "task3", {"Particle2", "Particle1"}};

// The cast list and the loops over the dry pasta all count with this, so they stay in agreement.
constexpr int kDryPieces = 7;  // "p1" .. "p7"

}  // namespace

AT_CAST(PastaMaking,
        // boiling
        "Lighter", "Pan", "Jug", "watr", "WaterL", "Bowl", "Arrow1", counted("p", 1, kDryPieces), "PastaL", "Steam",
        "BoilingSound", "plate", "PastaL2", "blackbg", counted("in", 1, 16), counted("B", 1, 5), counted("BL", 1, 5),
        // frying and the ingredients
        "FryPan", "Oil", "OilParticle", "OilL", counted("in", 1, 16, "a"), counted("Arrow", 2, 7), "PastaL3",
        // ketchup, stirring and serving
        "Katchup", "Kp", "KatcupL", "Spoon", "AnimationP", "AnimationP2", "Fplate", "Next",
        // cues
        "task", counted("task", 1, 4), "PouringSound", counted("Particle", 1, 4))

const plat::StepTableBase* PastaMaking::steps() const {
    // Built on the first call and kept for the whole run, so the returned pointer stays valid. A
    // new step that a tween, a wait or a drag starts by name needs its entry here.
    static const plat::StepTable<PastaMaking> table{
        AT_STEP(AddDragLighter), AT_STEP(PanCome), AT_STEP(AddDragPan), AT_STEP(JugCome), AT_STEP(AddDragJug),
        AT_STEP(JugRotate), AT_STEP(pouring), AT_STEP(JugBack), AT_STEP(BowlCome), AT_STEP(AddDragP),
        AT_STEP(BRotate), AT_STEP(PMove), AT_STEP(BRotateBack), AT_STEP(plateCome), AT_STEP(AddDragPan2),
        AT_STEP(PRotate), AT_STEP(PMove2), AT_STEP(BoiledPasta), AT_STEP(CookingStart), AT_STEP(FryPanCome),
        AT_STEP(AddDragFry1), AT_STEP(OilCome), AT_STEP(AddDragOil), AT_STEP(OilRotate), AT_STEP(OilStart),
        AT_STEP(OilBack), AT_STEP(OilOut), AT_STEP(AddDragOnIngre), AT_STEP(MRotate), AT_STEP(ColorOfM),
        AT_STEP(MBackRotate), AT_STEP(PastaPut), AT_STEP(plateRotate), AT_STEP(PMove3), AT_STEP(PlateBack),
        AT_STEP(AddDragOnIngre2), AT_STEP(M2Rotate), AT_STEP(ColorOfM2), AT_STEP(M2BackRotate),
        AT_STEP(AddDragOnIngre3), AT_STEP(M3Rotate), AT_STEP(ColorOfM3), AT_STEP(M3BackRotate),
        AT_STEP(AddDragOnIngre4), AT_STEP(M4Rotate), AT_STEP(ColorOfM4), AT_STEP(M4BackRotate),
        AT_STEP(AddDragOnIngre5), AT_STEP(M5Rotate), AT_STEP(ColorOfM5), AT_STEP(M5BackRotate), AT_STEP(KatupCome),
        AT_STEP(AddDragOnIngre6), AT_STEP(KRotate), AT_STEP(StartKatchup), AT_STEP(KRotateBack),
        AT_STEP(SpoonCome), AT_STEP(AddDragSpoon), AT_STEP(SpoonOut), AT_STEP(AddDragLast), AT_STEP(LastRotate),
        AT_STEP(LastOn), AT_STEP(RotateBackF), AT_STEP(NextCome), AT_STEP(clickNext)};
    return &table;
}

void PastaMaking::bind(plat::TypeBuilder<PastaMaking>& t) { t.field("BG2", &PastaMaking::BG2); }

// Every motion of this kitchen is linear; a step named at the end runs on this controller.
void PastaMaking::tweenLinear(std::string_view name, plat::TweenCommand cmd, const char* step) {
    cmd.ease(Ease::linear);
    // Without a step the tween ends quietly. When several motions run side by side, usually just
    // the longest names the next step, so that the chain goes on once.
    if (step) cmd.then(step, gameObject().handle());
    tweenNamed(name, std::move(cmd));
}

void PastaMaking::Start() {
    // The next kitchen's pictures are drawn ahead while this one plays.
    w().prepareScene(kSandwichToasting);
    TamskAdHandler::hideBanner();
    // The flags live in the game manager, not in this controller, so an earlier play may have left
    // them set.
    GameManager::Instance().p1 = false;
    GameManager::Instance().p2 = false;
    after(0.3, "AddDragLighter");
}

// --- boiling -----------------------------------------------------------------------------

void PastaMaking::AddDragLighter() { attach<PastaDrag, ButtonEffect>("Lighter"); }

void PastaMaking::PanCome() {
    tweenLinear("Pan", Tween::move().x(2.15f).y(-1.36f).time(1), "AddDragPan");
    tweenLinear("Lighter", Tween::move().x(-3.6f).y(-1.11f).time(0.4f));
    kitchen::cheer(w(), "task1", "Particle1");
}

void PastaMaking::AddDragPan() {
    // Raised before the drag is attached, so the pot's first row is already the chosen one when
    // the drag begins.
    GameManager::Instance().p1 = true;
    attach<PastaDrag, ScaleBtnEffect>("Pan");
}

void PastaMaking::JugCome() { tweenLinear("Jug", Tween::move().x(2.91f).y(-1.76f).time(1), "AddDragJug"); }

void PastaMaking::AddDragJug() { attach<PastaDrag, ScaleBtnEffect>("Jug"); }

void PastaMaking::JugRotate() { tweenLinear("Jug", Tween::rotate().z(80).time(1), "pouring"); }

void PastaMaking::pouring() {
    particles(w(), "watr");
    sound(w(), "PouringSound");
    // The water starts rising 0.5 s into the pouring and takes 2.5 s, so the stream and its sound
    // stop after 3 s.
    tweenLinear("WaterL", Tween::scale().x(1).y(1).time(2.5f).delay(0.5f), "JugBack");
}

void PastaMaking::JugBack() {
    stopParticles(w(), "watr");
    stopSound(w(), "PouringSound");
    tweenLinear("Jug", Tween::rotate().z(0).time(1));
    // The jug is upright after 1 s, rests until 2 s and is gone at 3 s, when the bowl comes in.
    tweenLinear("Jug", Tween::move().x(8.4f).time(1).delay(2), "BowlCome");
    kitchen::cheer(w(), "task3", "Particle3");
}

void PastaMaking::BowlCome() { tweenLinear("Bowl", Tween::move().x(2.67f).y(-1.22f).time(1), "AddDragP"); }

void PastaMaking::AddDragP() {
    attach<PastaDrag>("Bowl");
    show(w(), "Arrow1");
}

void PastaMaking::BRotate() { tweenLinear("Bowl", Tween::rotate().z(101).time(1), "PMove"); }

void PastaMaking::PMove() {
    for (int i = 1; i <= kDryPieces; ++i) tweenLinear(named("p", i), Tween::move().x(-1.85f).y(-1.26f).time(1), "BRotateBack");
}

// Runs once for each of the seven pieces, all in one frame: the repeated moves are the same
// commands, so the bowl, the water and the pasta each move once and plateCome comes once.
void PastaMaking::BRotateBack() {
    // The pieces leave their parent first; otherwise the bowl would carry them along as it stands
    // up and slides away.
    for (int i = 1; i <= kDryPieces; ++i)
        if (plat::GameObject* p = obj(w(), named("p", i))) p->setParent(nullptr, true);
    show(w(), "PastaL");
    particles(w(), "Steam");
    sound(w(), "BoilingSound");
    tweenLinear("Bowl", Tween::rotate().z(0).time(1).delay(1));
    tweenLinear("Bowl", Tween::move().x(6.38f).time(1).delay(2));
    // Water and pasta change over the same span, from 1 s to 3.5 s, one shrinking while the other
    // grows. The bowl is gone at 3 s, so plateCome finds the stove clear of it.
    tweenLinear("WaterL", Tween::scale().x(0).y(0).time(2.5f).delay(1), "plateCome");
    kitchen::cheer(w(), "task4", "Particle4");
    tweenLinear("PastaL", Tween::scale().x(0.8f).y(1).time(2.5f).delay(1));
}

void PastaMaking::plateCome() {
    if (plat::GameObject* pan = obj(w(), "Pan")) {
        // The cooked pasta travels with the pot from now on.
        for (int i = 1; i <= kDryPieces; ++i)
            if (plat::GameObject* p = obj(w(), named("p", i))) p->setParent(pan, true);
        if (plat::GameObject* pasta = obj(w(), "PastaL")) pasta->setParent(pan, true);
    }
    tweenLinear("plate", Tween::move().x(3.09f).y(-1.5f).time(1).delay(2), "AddDragPan2");
    stopParticles(w(), "Steam");
    stopSound(w(), "BoilingSound");
}

void PastaMaking::AddDragPan2() {
    // This controller does not lower `p1` again, so both flags are up during the second carry.
    GameManager::Instance().p2 = true;
    attach<PastaDrag, ScaleBtnEffect>("Pan");
}

void PastaMaking::PRotate() { tweenLinear("Pan", Tween::rotate().z(-86.9f).time(1), "PMove2"); }

// The target is local to the pot, which became the pasta's parent in plateCome. World coordinates
// would not follow the pot's place and its turn of -86.9 degrees.
void PastaMaking::PMove2() { tweenLinear("PastaL", Tween::move().x(0.84f).y(1.25f).time(1).local(), "BoiledPasta"); }

void PastaMaking::BoiledPasta() {
    // PastaL is the pot's child and would leave with it. PastaL2 takes its place and stays behind
    // when the pot goes.
    hide(w(), "PastaL");
    show(w(), "PastaL2");
    setOrder(w(), "Pan", 6);
    tweenLinear("Pan", Tween::rotate().z(0).time(0.7f));
    // The pot is upright at 0.7 s, sets off at 1 s and is gone at 2 s, when the second kitchen
    // opens.
    tweenLinear("Pan", Tween::move().x(8.2f).time(1).delay(1), "CookingStart");
    kitchen::cheer(w(), "task1", "Particle1");
}

void PastaMaking::CookingStart() {
    // The handle is filled from the scene data. If it is unset the kitchen warns and plays on over
    // the first background.
    if (plat::GameObject* bg = BG2.get()) bg->setActive(true);
    else w().log().warning("the pasta kitchen has no second background (BG2)");
    sound(w(), "task");
    playAnimation(w(), "blackbg", "bganim");
    show(w(), "Lighter");
    // Sixteen is the sum of the pieces in the five bowl records: 4 + 4 + 3 + 2 + 3. A piece added
    // to a record has to be covered here and in the cast list.
    for (int i = 1; i <= 16; ++i) show(w(), named("in", i));
    for (int i = 1; i <= 5; ++i) show(w(), named("B", i));
    for (int i = 1; i <= 5; ++i) show(w(), named("BL", i));
    after(3, "FryPanCome");
}

// --- frying and the ingredients ----------------------------------------------------------

void PastaMaking::FryPanCome() { tweenLinear("FryPan", Tween::move().x(3.02f).y(0.748f).time(1), "AddDragFry1"); }

void PastaMaking::AddDragFry1() { attach<PastaDrag, ButtonEffect>("FryPan"); }

void PastaMaking::OilCome() { tweenLinear("Oil", Tween::move().x(3.88f).y(0.55f).time(1), "AddDragOil"); }

void PastaMaking::AddDragOil() { attach<PastaDrag, ScaleBtnEffect>("Oil"); }

// The shared oil helpers call "OilBack" and "OilOut" by name, so those two methods must keep their
// names. From OilStart the stream runs 1.8 s, the pool is full at 3 s, and OilOut comes at 1.8 + 1
// + 1 = 3.8 s.
void PastaMaking::OilRotate() { kitchen::tipOil(*this, 60, 0, "OilStart"); }
void PastaMaking::OilStart() { kitchen::pourOil(*this); }
void PastaMaking::OilBack() { kitchen::standOilUp(*this); }

void PastaMaking::OilOut() {
    tweenLinear("Oil", Tween::move().x(6.2f).time(1).delay(0.3f), "AddDragOnIngre");
    // The boiled pasta travels with its plate from now on.
    if (plat::GameObject* plate = obj(w(), "plate"))
        if (plat::GameObject* pasta = obj(w(), "PastaL2")) pasta->setParent(plate, true);
    kitchen::cheer(w(), "task3", "Particle3");
}

// The bowl gets no button or scale effect, unlike the bottle and the jug; the hint arrow alone
// points it out.
void PastaMaking::bowlAttach(const Bowl& b) {
    attach<PastaDrag>(b.bowl);
    show(w(), b.arrow);
}

void PastaMaking::bowlTilt(const Bowl& b) {
    tweenLinear(b.bowl, Tween::rotate().z(b.tilt).time(1));
    // The pieces slide out once the bowl is at rest on its side; the last one goes on.
    for (size_t i = 0; i < b.pieces.size(); ++i) {
        const Piece& p = b.pieces[i];
        // Only the last piece names the step, or it would run once per piece. For kB3, in8 (i = 0)
        // passes null and in9 (i = 1) passes "ColorOfM4". The targets are local, so they hold
        // while the bowl lies on its side.
        tweenLinear(p.name, Tween::move().x(p.x).y(p.y).time(1).delay(1.5f).local(),
                   i + 1 == b.pieces.size() ? b.colourStep : nullptr);
    }
}

// Hiding and showing happen in the same call, so the vegetables seem to stay put in the pan while
// the real pieces go unseen with their bowl.
void PastaMaking::bowlColour(const Bowl& b) {
    for (const Piece& p : b.pieces) hide(w(), p.name);
    for (const char* in : b.inPan) show(w(), in);
    after(1.5, b.backStep);
}

// The bowl is upright at 1 s and gone at 2 s, when `nextStep` runs. kitchen::cheer sets off a
// single burst, while kB3 and kB4 name two, hence the loop over the particles.
void PastaMaking::bowlBack(const Bowl& b) {
    tweenLinear(b.bowl, Tween::rotate().z(0).time(1));
    tweenLinear(b.bowl, Tween::move().x(b.leavesToX).time(1).delay(1), b.nextStep);
    sound(w(), b.cueSound);
    sound(w(), "task");
    for (const char* p : b.cueParticles) particles(w(), p);
}

// Each bowl takes four steps: attach the drag, tilt, swap the pieces, send the bowl away. From the
// tilt on they follow by themselves: 2.5 s for tilt and slide, 1.5 s of pause and 2 s to leave, so
// PastaPut comes 6 s after MRotate.
void PastaMaking::AddDragOnIngre() { bowlAttach(kB5); }
void PastaMaking::MRotate() { bowlTilt(kB5); }
void PastaMaking::ColorOfM() { bowlColour(kB5); }
void PastaMaking::MBackRotate() { bowlBack(kB5); }

// The plate comes between the first bowl and the other four: kB5 names this step, and PlateBack
// picks up the bowls again with AddDragOnIngre2.
void PastaMaking::PastaPut() {
    attach<PastaDrag>("plate");
    show(w(), "Arrow3");
}

void PastaMaking::plateRotate() { tweenLinear("plate", Tween::rotate().z(-29.45f).time(1), "PMove3"); }

// Local to the plate, which OilOut made the parent of PastaL2.
void PastaMaking::PMove3() { tweenLinear("PastaL2", Tween::move().x(1.89f).y(0.1f).time(1).local(), "PlateBack"); }

void PastaMaking::PlateBack() {
    // PastaL2 would leave with its plate, so PastaL3 stands in for it and stays.
    hide(w(), "PastaL2");
    show(w(), "PastaL3");
    tweenLinear("plate", Tween::rotate().z(0).time(0.5f));
    // Unlike a bowl, the plate slides off while it is still turning upright: both tweens start at
    // once, and the longer one goes on to the next bowl.
    tweenLinear("plate", Tween::move().x(6.3f).time(1).local(), "AddDragOnIngre2");
    kitchen::cheer(w(), "task3", "Particle3");
}

// Step numbers run one ahead of the bowl names: M2 works on B1, M3 on B2, M4 on B3 and M5 on B4,
// while B5 has the unnumbered steps.
void PastaMaking::AddDragOnIngre2() { bowlAttach(kB1); }
void PastaMaking::M2Rotate() { bowlTilt(kB1); }
void PastaMaking::ColorOfM2() { bowlColour(kB1); }
void PastaMaking::M2BackRotate() { bowlBack(kB1); }
void PastaMaking::AddDragOnIngre3() { bowlAttach(kB2); }
void PastaMaking::M3Rotate() { bowlTilt(kB2); }
void PastaMaking::ColorOfM3() { bowlColour(kB2); }
void PastaMaking::M3BackRotate() { bowlBack(kB2); }
void PastaMaking::AddDragOnIngre4() { bowlAttach(kB3); }
void PastaMaking::M4Rotate() { bowlTilt(kB3); }
void PastaMaking::ColorOfM4() { bowlColour(kB3); }
void PastaMaking::M4BackRotate() { bowlBack(kB3); }
void PastaMaking::AddDragOnIngre5() { bowlAttach(kB4); }
void PastaMaking::M5Rotate() { bowlTilt(kB4); }
void PastaMaking::ColorOfM5() { bowlColour(kB4); }
void PastaMaking::M5BackRotate() { bowlBack(kB4); }

// --- ketchup, stirring and serving ---------------------------------------------------------

void PastaMaking::KatupCome() { tweenLinear("Katchup", Tween::move().x(3.19f).y(0).time(1), "AddDragOnIngre6"); }

void PastaMaking::AddDragOnIngre6() { attach<PastaDrag, ScaleBtnEffect>("Katchup"); }

void PastaMaking::KRotate() { tweenLinear("Katchup", Tween::rotate().z(110).time(1), "StartKatchup"); }

void PastaMaking::StartKatchup() {
    particles(w(), "Kp");
    // The stream has no tween to wait for, so a plain 2 s wait ends it; KRotateBack shows the
    // ketchup on the food in the same call that stops the stream.
    after(2, "KRotateBack");
}

void PastaMaking::KRotateBack() {
    show(w(), "KatcupL");
    stopParticles(w(), "Kp");
    tweenLinear("Katchup", Tween::rotate().z(0).time(0.5f).delay(1.5f));
    // The bottle stands up between 1.5 s and 2 s, then slides off until 3 s, so it is upright
    // before it moves.
    tweenLinear("Katchup", Tween::move().x(-6.3f).time(1).delay(2), "SpoonCome");
    kitchen::cheer(w(), "task4", "Particle4");
}

void PastaMaking::SpoonCome() { tweenLinear("Spoon", Tween::move().x(-1.4f).y(0.22f).time(1), "AddDragSpoon"); }

// SpoonDrag reads its settings from the SpoonStirring on this controller's object. The step that
// follows is the one named there, not one given here.
void PastaMaking::AddDragSpoon() { attach<SpoonDrag>("Spoon"); }

void PastaMaking::SpoonOut() {
    // The stirred dish travels with the frying pan from now on.
    if (plat::GameObject* pan = obj(w(), "FryPan"))
        if (plat::GameObject* dish = obj(w(), "AnimationP")) dish->setParent(pan, true);
    tweenLinear("Spoon", Tween::move().x(-6.2f).time(1));
    // The serving plate takes 1.4 s against the spoon's 1 s, so it carries the chain on and the
    // spoon is out of the way before the pan can be dragged.
    tweenLinear("Fplate", Tween::move().x(2.41f).y(-1.7f).time(1.4f), "AddDragLast");
    kitchen::cheer(w(), "task3", "Particle3");
}

// The pan's trip to the stove used PastaDrag; this second carry uses ItemsThrowDrag.
void PastaMaking::AddDragLast() { attach<ItemsThrowDrag, ScaleBtnEffect>("FryPan"); }

void PastaMaking::LastRotate() {
    tweenLinear("FryPan", Tween::rotate().z(-34.77f).time(0.5f));
    // The dish waits until 1.5 s, well after the pan has tipped at 0.5 s. Its target is not local,
    // unlike those in PMove2 and PMove3, although the dish is the pan's child: it lands near the
    // serving plate's place at (2.41, -1.7).
    tweenLinear("AnimationP", Tween::move().x(2.08f).y(-0.47f).time(1).delay(1.5f), "LastOn");
}

void PastaMaking::LastOn() {
    kitchen::cheer(w(), "task3", "Particle3");
    // AnimationP is the pan's child and would be carried off in RotateBackF; AnimationP2 remains
    // as the served dish.
    hide(w(), "AnimationP");
    show(w(), "AnimationP2");
    after(1, "RotateBackF");
}

void PastaMaking::RotateBackF() {
    tweenLinear("FryPan", Tween::rotate().z(0).time(0.5f));
    tweenLinear("FryPan", Tween::move().x(-8).time(1).delay(1.5f), "NextCome");
}

// The tween names no step, so the chain ends here; clickNext is left to the button.
void PastaMaking::NextCome() { tweenLinear("Next", Tween::move().x(3.5f).y(-2.33f).time(5)); }

// Opens the scene that Start began to prepare.
void PastaMaking::clickNext() { w().loadScene(kSandwichToasting); }

}  // namespace game

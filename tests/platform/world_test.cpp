// The world: objects and their names, the frame's order, timers, sequences, destruction,
// pointer delivery, hierarchy and copies.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/choreo/sequence.h"
#include "platform/choreo/tween.h"
#include "platform/input/collider.h"
#include "platform/services/audio_source.h"
#include "platform/view/sprite.h"
#include "test_world.h"

namespace {

using plat::GameObject;
using plat::InputKind;
using plat::Vec3;
using plat::World;
using testing_support::CodeScenes;
using testing_support::Probe;
using testing_support::TestWorld;
using Journal = std::vector<std::string>;

void expectNear(Vec3 got, Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// A controller with a timed sequence: it notes the frame of each point it reaches.
class Walker : public plat::Behaviour<Walker> {
public:
    static constexpr const char* kType = "Walker";
    Journal notes;

    plat::Sequence Walk(double first, double second) {
        note("begin");
        co_await plat::waitSeconds(first);
        note("middle");
        co_await plat::waitSeconds(second);
        note("end");
    }

private:
    void note(const char* what) { notes.push_back(std::string(what) + "@" + std::to_string(world().frameCount())); }
};

struct WorldTest : ::testing::Test {
    TestWorld tw;
    World& w = tw.world;
    Journal journal;

    Probe* probeOn(GameObject& o, std::string label = "") {
        Probe* p = o.addComponent<Probe>();
        p->journal = &journal;
        p->label = std::move(label);
        return p;
    }
};

// --- timers and sequences ------------------------------------------------------------------

TEST_F(WorldTest, ATimerRunsItsStepOnceWhenDue) {
    GameObject& ctrl = w.create("Ctrl");
    Probe* p = ctrl.addComponent<Probe>();
    w.runAfter(ctrl, "Later", 0.5);
    tw.frames(29);
    EXPECT_TRUE(p->stepsCalled.empty()) << "not before 0.5 s";
    tw.frame();
    EXPECT_EQ(p->stepNames(), Journal{"Later"});
    tw.run(2);
    EXPECT_EQ(p->stepNames(), Journal{"Later"});
    EXPECT_EQ(w.timerCount(), 0u);
}

TEST_F(WorldTest, AZeroSecondTimerRunsOnTheNextFrame) {
    GameObject& ctrl = w.create("Ctrl");
    probeOn(ctrl)->onUpdate = [&](Probe& p) {
        if (p.world().frameCount() == 1) w.runAfter(ctrl, "Later", 0);
    };
    tw.frame();
    EXPECT_EQ(journal, (Journal{"Start", "Update"}));
    tw.frame();
    EXPECT_EQ(journal, (Journal{"Start", "Update", "Update", "step Later"}));
}

TEST_F(WorldTest, TimersDueInOneFrameRunInTheOrderOfTheirTimes) {
    GameObject& ctrl = w.create("Ctrl");
    Probe* p = ctrl.addComponent<Probe>();
    w.runAfter(ctrl, "B", 0.3);
    w.runAfter(ctrl, "A", 0.1);
    w.runAfter(ctrl, "Done", 0.2);
    w.frame(0.5, {});
    EXPECT_EQ(p->stepNames(), (Journal{"A", "Done", "B"}));
}

TEST_F(WorldTest, ASequenceWaitsItsSecondsAndWaitZeroIsTheNextFrame) {
    GameObject& ctrl = w.create("Ctrl");
    Walker* walker = ctrl.addComponent<Walker>();
    w.startSequence(*walker, walker->Walk(0.5, 0));
    EXPECT_EQ(walker->notes, Journal{"begin@0"});  // runs at once up to its first wait
    tw.run(2);
    EXPECT_EQ(walker->notes, (Journal{"begin@0", "middle@30", "end@31"}));
    EXPECT_EQ(w.sequenceCount(), 0u);
}

TEST_F(WorldTest, ASequenceOfADestroyedComponentNeverResumes) {
    GameObject& ctrl = w.create("Ctrl");
    Walker* gone = ctrl.addComponent<Walker>();
    Walker* kept = ctrl.addComponent<Walker>();
    w.startSequence(*gone, gone->Walk(0.5, 0.5));
    w.startSequence(*kept, kept->Walk(0.5, 0.5));
    tw.run(0.25);
    const Journal* notes = &gone->notes;
    EXPECT_EQ(*notes, Journal{"begin@0"});
    ctrl.destroyComponent(gone);
    tw.run(0.5);  // `gone` is freed at the end of this frame: it must not be touched again
    tw.run(1);
    EXPECT_EQ(kept->notes, (Journal{"begin@0", "middle@30", "end@60"}));
    EXPECT_EQ(w.sequenceCount(), 0u);
}

TEST_F(WorldTest, LoadingASceneEndsTimersTweensAndSequencesOfTheOldOne) {
    CodeScenes scenes;
    Walker* walker = nullptr;
    Probe* keeperProbe = nullptr;
    scenes.scenes = {{"First",
                      [&](World& wd) {
                          GameObject& ctrl = wd.create("Ctrl");
                          probeOn(ctrl, "ctrl:");
                          walker = ctrl.addComponent<Walker>();
                          wd.startSequence(*walker, walker->Walk(0.5, 0.5));
                          wd.runAfter(ctrl, "Later", 0.5);
                          wd.tween(ctrl, plat::Tween::move().x(1).time(0.5f).then("Done"));
                      }},
                     {"Second", [](World& wd) { wd.create("Ctrl2"); }}};
    w.setSceneSource(&scenes);
    ASSERT_TRUE(w.loadSceneNow(0));
    GameObject& keeper = w.create("Keeper");
    keeperProbe = probeOn(keeper, "keeper:");
    w.keepAcrossLoads(keeper);
    w.runAfter(keeper, "Later", 0.5);
    tw.frames(5);
    w.loadScene(1);
    EXPECT_NE(w.find("Ctrl"), nullptr) << "the load happens at the end of the frame";
    tw.frame();
    EXPECT_EQ(w.sceneIndex(), 1);
    EXPECT_EQ(w.sceneName(), "Second");
    EXPECT_EQ(w.find("Ctrl"), nullptr);
    EXPECT_NE(w.find("Ctrl2"), nullptr);
    ASSERT_EQ(w.find("Keeper"), &keeper);
    EXPECT_EQ(w.timerCount(), 1u);  // the keeper's
    EXPECT_EQ(w.sequenceCount(), 0u);
    EXPECT_EQ(w.tweens().count(), 0u);
    journal.clear();
    tw.run(2);
    ASSERT_FALSE(journal.empty());
    for (auto& line : journal) EXPECT_EQ(line.rfind("keeper:", 0), 0u) << "the old scene is gone, yet: " << line;
    EXPECT_EQ(keeperProbe->stepNames(), Journal{"Later"});
}

// --- the frame ----------------------------------------------------------------------------

TEST_F(WorldTest, StartRunsOnceBeforeTheFirstUpdate) {
    GameObject& a = w.create("A");
    Probe* first = probeOn(a, "a:");
    first->onUpdate = [&](Probe& p) {
        if (p.world().frameCount() == 2) probeOn(a, "b:");  // added in the middle of a frame
    };
    tw.frames(3);
    first->setEnabled(false);
    tw.frame();
    first->setEnabled(true);
    tw.frame();
    EXPECT_EQ(journal, (Journal{"a:Start", "a:Update",                        // frame 1
                                "a:Update",                                   // frame 2: b is added
                                "b:Start", "a:Update", "b:Update",            // frame 3
                                "b:Update",                                   // frame 4: a is disabled
                                "a:Update", "b:Update"}));                    // frame 5: no second Start
}

TEST_F(WorldTest, AComponentOfAnInactiveObjectStartsWhenTheObjectIsActivated) {
    GameObject& a = w.create("A");
    a.setActive(false);
    probeOn(a);
    tw.frames(3);
    EXPECT_TRUE(journal.empty());
    a.setActive(true);
    tw.frames(2);
    EXPECT_EQ(journal, (Journal{"Start", "Update", "Update"}));
}

// The frame visits only objects that may update: one whose components all went idle is
// passed by, and comes back when a component is added; a component waiting under an inactive
// parent starts once the parent is switched on, or once it is moved out from under it.
TEST_F(WorldTest, SleepingObjectsWakeWhenTheyGetSomethingToDo) {
    GameObject& backdrop = w.create("Backdrop");
    backdrop.addComponent<plat::SpriteRenderer>();  // only shows something
    GameObject& shelf = w.create("Shelf");
    shelf.setActive(false);
    GameObject& box = w.create("Box", &shelf);
    probeOn(box, "box:");
    GameObject& tray = w.create("Tray");
    tray.setActive(false);
    GameObject& cup = w.create("Cup", &tray);
    probeOn(cup, "cup:");
    tw.frames(3);
    EXPECT_TRUE(journal.empty());

    cup.setParent(nullptr);
    tw.frame();
    EXPECT_EQ(journal, (Journal{"cup:Start", "cup:Update"}));
    journal.clear();
    probeOn(backdrop, "backdrop:");
    shelf.setActive(true);
    tw.frames(2);
    EXPECT_EQ(journal, (Journal{"box:Start", "backdrop:Start",                                 // as they were added
                                "backdrop:Update", "box:Update", "cup:Update",  // in slot order
                                "backdrop:Update", "box:Update", "cup:Update"}));
}

// A name asked after every frame is looked up again only when the names change: it must
// answer what find answers through every change that could make the two differ.
TEST_F(WorldTest, AWatchedNameAnswersWhatFindAnswers) {
    const plat::NameWatch watch("Bag");
    auto same = [&](const char* when) { EXPECT_EQ(watch.find(w), w.find("Bag")) << when; };
    same("before there is one");
    GameObject& first = w.create("Bag");
    same("made");
    first.setActive(false);
    GameObject& second = w.create("Bag");
    same("a second of the name");
    second.setActive(false);
    first.setActive(true);
    same("the other one active");
    second.setName("Case");
    same("renamed away");
    first.setName("Case");
    same("no Bag left");
    second.setName("Bag");
    same("renamed back");
    w.destroy(second);
    same("destroyed, until the frame ends");
    tw.frame();
    same("gone");

    TestWorld other;  // a stamp of one world is never current in another
    GameObject& there = other.world.create("Bag");
    EXPECT_EQ(watch.find(other.world), &there);
    EXPECT_EQ(watch.find(w), nullptr);
}

TEST_F(WorldTest, ADestroyedObjectIsFoundByNameUntilTheFrameEnds) {
    GameObject& bag = w.create("Bag");
    w.create("Tag", &bag);
    GameObject& ctrl = w.create("Ctrl");
    bool foundAfterDestroy = false;
    probeOn(ctrl)->onUpdate = [&](Probe& p) {
        if (p.world().frameCount() != 2) return;
        w.destroy(*w.find("Bag"));
        foundAfterDestroy = w.find("Bag") == &bag && w.find("Tag") != nullptr;
    };
    tw.frame();
    EXPECT_EQ(w.objectCount(), 3u);
    tw.frame();
    EXPECT_TRUE(foundAfterDestroy);
    EXPECT_EQ(w.find("Bag"), nullptr);
    EXPECT_EQ(w.find("Tag"), nullptr) << "children go with their parent";
    EXPECT_EQ(w.objectCount(), 1u);
}

TEST_F(WorldTest, AnObjectDestroyedInAFrameRunsNoMoreStepsThatFrame) {
    GameObject& bag = w.create("Bag");
    probeOn(bag, "bag:");
    GameObject& ctrl = w.create("Ctrl");
    probeOn(ctrl)->onUpdate = [&](Probe& p) {
        if (p.world().frameCount() == 1) w.runAfter(bag, "Later", 0);  // due on frame 2
        if (p.world().frameCount() == 2) w.destroy(bag);                // before timers and tweens
    };
    w.tween(bag, plat::Tween::move().x(1).time(static_cast<float>(2 * TestWorld::kFrame)).then("Done"));
    tw.frames(3);
    for (auto& e : journal) EXPECT_EQ(e.find("bag:step"), std::string::npos) << e;
    EXPECT_TRUE(tw.log.warnings().empty()) << tw.log.warnings().front();
    EXPECT_EQ(w.find("Bag"), nullptr);
}

TEST_F(WorldTest, ADestroyedComponentGetsNoMorePointerEvents) {
    GameObject& bag = w.create("Bag");
    bag.addComponent<plat::BoxCollider2D>();
    Probe* one = probeOn(bag, "1:");
    Probe* two = probeOn(bag, "2:");
    probeOn(bag, "3:");
    int drags = 0;
    one->onDrag = [&](Probe&) {
        if (++drags == 2) bag.destroyComponent(two);  // two's drag in this same frame must not come
    };
    one->onUp = [&](Probe& p) { bag.destroyComponent(&p); };  // a drop removes the drag behaviour
    tw.frame({tw.at(InputKind::PointerDown, {0, 0, 0})});
    tw.frames(3);
    tw.frame({tw.at(InputKind::PointerUp, {0.2f, 0.2f, 0})});
    tw.frame({tw.at(InputKind::PointerDown, {0, 0, 0})});
    Journal pointer;
    for (auto& e : journal)
        if (e.find("Start") == std::string::npos && e.find("Update") == std::string::npos) pointer.push_back(e);
    EXPECT_EQ(pointer, (Journal{"1:Down", "2:Down", "3:Down",   // press
                                "1:Drag", "2:Drag", "3:Drag",   // held
                                "1:Drag", "3:Drag",             // two is destroyed by one's drag
                                "1:Drag", "3:Drag",             //
                                "1:Up", "3:Up", "3:Click",      // one removes itself on release
                                "3:Down"}));                    // pressed again: only three is left
}

TEST_F(WorldTest, ThePointerGoesToTheTopmostObjectUnderIt) {
    auto place = [&](const char* name, int order, Vec3 at, Vec3 size) {
        GameObject& o = w.create(name);
        o.setPosition(at);
        o.addComponent<plat::SpriteRenderer>()->sortingOrder = order;
        o.addComponent<plat::BoxCollider2D>()->setSize({size.x, size.y});
        probeOn(o, std::string(name) + ":");
        return &o;
    };
    place("Table", 1, {0, 0, 0}, {4, 4, 0});
    place("Cup", 5, {1, 0, 0}, {1, 1, 0});
    GameObject* hidden = place("Hidden", 9, {1, 0, 0}, {1, 1, 0});
    hidden->setActive(false);
    auto tapAt = [&](Vec3 p) {
        journal.clear();
        tw.frame({tw.at(InputKind::PointerDown, p)});
        tw.frame({tw.at(InputKind::PointerUp, p)});
        Journal clicks;
        for (auto& e : journal)
            if (e.find("Click") != std::string::npos) clicks.push_back(e);
        return clicks;
    };
    EXPECT_EQ(tapAt({1, 0.2f, 0}), Journal{"Cup:Click"});
    EXPECT_EQ(tapAt({-1, 0, 0}), Journal{"Table:Click"});
    EXPECT_EQ(tapAt({3, 0, 0}), Journal{});
}

// --- names, handles, hierarchy -------------------------------------------------------------

TEST_F(WorldTest, FindTakesTheExactNameAndPrefersAnActiveObject) {
    GameObject& bag = w.create("Bag");
    GameObject& sleepingBag1 = w.create("Bag1");
    sleepingBag1.setActive(false);
    GameObject& bag1 = w.create("Bag1");
    GameObject& arrow = w.create("Arrow");
    arrow.setActive(false);
    GameObject& shelf = w.create("Shelf");
    shelf.setActive(false);
    w.create("Hint", &shelf);  // active itself, but under an inactive parent
    GameObject& hint = w.create("Hint");

    const std::pair<const char*, GameObject*> lookups[] = {
        {"Bag", &bag},  {"bag", nullptr},  {"Bag ", nullptr}, {"Ba", nullptr}, {"Bag1", &bag1},
        {"Bag11", nullptr}, {"Arrow", &arrow}, {"Hint", &hint}, {"", nullptr}};
    for (auto& [name, want] : lookups) EXPECT_EQ(w.find(name), want) << "\"" << name << "\"";

    bag1.setName("Bag2");
    EXPECT_EQ(w.find("Bag1"), &sleepingBag1) << "only the inactive one is left under that name";
    EXPECT_EQ(w.find("Bag2"), &bag1);
}

TEST_F(WorldTest, HandlesAnswerNullOnceTheObjectIsGone) {
    GameObject& bag = w.create("Bag");
    Probe* p = bag.addComponent<Probe>();
    GameObject& other = w.create("Other");
    Probe* otherProbe = other.addComponent<Probe>();
    plat::ObjectHandle h = bag.handle();
    plat::ComponentHandle ch = p->handle();
    plat::ComponentHandle och = otherProbe->handle();
    EXPECT_EQ(h.get(), &bag);
    EXPECT_EQ(ch.get(), p);

    other.destroyComponent(otherProbe);
    EXPECT_EQ(och.get(), nullptr) << "a destroyed component answers null at once";
    w.destroy(bag);
    tw.frame();
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_EQ(ch.get(), nullptr);
    EXPECT_FALSE(h);
    GameObject& reused = w.create("Bag");  // may take the freed slot
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_NE(reused.handle().get(), nullptr);
}

struct ParentCase {
    const char* what;
    Vec3 pos, rot, scale;
};
void PrintTo(const ParentCase& c, std::ostream* os) { *os << c.what; }

class Reparent : public WorldTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(Reparent, KeepsTheWorldPosition) {
    const ParentCase& c = GetParam();
    GameObject& parent = w.create("Parent");
    parent.setPosition(c.pos);
    parent.setLocalEulerAngles(c.rot);
    parent.setLocalScale(c.scale);
    GameObject& item = w.create("Item");
    item.setPosition({3, -1, 0.5f});
    item.setLocalEulerAngles({0, 0, 10});

    item.setParent(&parent);
    EXPECT_EQ(item.parent(), &parent);
    EXPECT_EQ(parent.childCount(), 1);
    expectNear(item.position(), {3, -1, 0.5f});
    EXPECT_NEAR(item.eulerAngles().z, 10, 1e-4f);

    item.setParent(nullptr);
    EXPECT_EQ(parent.childCount(), 0);
    expectNear(item.position(), {3, -1, 0.5f});
    expectNear(item.localPosition(), {3, -1, 0.5f});

    item.setParent(&parent, false);  // keeps the local place instead
    expectNear(item.localPosition(), {3, -1, 0.5f});
}

INSTANTIATE_TEST_SUITE_P(Parents, Reparent,
                         ::testing::Values(ParentCase{"moved", {1, 2, 0}, {0, 0, 0}, {1, 1, 1}},
                                           ParentCase{"scaled", {0, 0, 0}, {0, 0, 0}, {2, 0.5f, 1}},
                                           ParentCase{"turned", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}},
                                           ParentCase{"all three", {-1.5f, 0.5f, 1}, {0, 0, 30}, {1.5f, 1.5f, 1}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(WorldTest, InstantiateCopiesNameParentPlaceAndParts) {
    GameObject& shelf = w.create("Shelf");
    shelf.setPosition({1, 1, 0});
    GameObject& item = w.create("Item", &shelf);
    item.tag = "food";
    item.setLocalPosition({0.5f, -0.25f, 0});
    item.setLocalEulerAngles({0, 0, 15});
    item.setLocalScale({2, 2, 1});
    auto* sprite = item.addComponent<plat::SpriteRenderer>();
    sprite->color = {1, 1, 1, 0.07f};
    sprite->sortingOrder = 7;
    item.addComponent<Probe>();
    w.create("Label", &item).setLocalPosition({0, 1, 0});

    GameObject& copy = w.instantiate(item);
    EXPECT_NE(&copy, &item);
    EXPECT_EQ(copy.name(), "Item");
    EXPECT_EQ(copy.parent(), &shelf);
    EXPECT_EQ(shelf.childCount(), 2);
    EXPECT_EQ(copy.tag, "food");
    EXPECT_EQ(copy.position(), item.position());
    EXPECT_EQ(copy.localEulerAngles(), item.localEulerAngles());
    EXPECT_EQ(copy.localScale(), item.localScale());
    auto* copiedSprite = copy.getComponent<plat::SpriteRenderer>();
    ASSERT_NE(copiedSprite, nullptr);
    EXPECT_NE(copiedSprite, sprite);
    EXPECT_EQ(copiedSprite->color, sprite->color);
    EXPECT_EQ(copiedSprite->sortingOrder, 7);
    EXPECT_NE(copy.getComponent<Probe>(), nullptr);
    ASSERT_EQ(copy.childCount(), 1);
    EXPECT_EQ(copy.child(0)->name(), "Label");
    EXPECT_EQ(copy.child(0)->parent(), &copy);
    expectNear(copy.child(0)->position(), item.child(0)->position());

    copy.setLocalPosition({-3, 0, 0});  // the copy is its own object
    EXPECT_EQ(item.localPosition(), Vec3(0.5f, -0.25f, 0));
}

// --- leaving the game and coming back ------------------------------------------------------

// The same little play in two worlds: one runs straight on, the other is left for 100 frames
// in the middle. Everything it does afterwards happens on the same scene time and frame.
TEST_F(WorldTest, APauseHoldsTweensTimersSequencesAndSoundAndResumeGoesOnExactly) {
    struct Play {
        TestWorld tw;
        Probe* probe = nullptr;
        Walker* walker = nullptr;
        plat::AudioSource* music = nullptr;
        explicit Play() {
            World& w = tw.world;
            GameObject& mover = w.create("Mover");
            probe = mover.addComponent<Probe>();
            walker = mover.addComponent<Walker>();
            music = mover.addComponent<plat::AudioSource>();
            music->clip = "bgMusic";
            music->loop = true;
            music->play();
            w.tween(mover, plat::Tween::move().x(5).time(2).ease(plat::Ease::linear).then("Done", mover.handle()));
            w.runAfter(mover, "Later", 1.0);
            w.startSequence(*walker, walker->Walk(0.8, 0.6));
        }
    };
    Play straight, left;
    straight.tw.frames(150);

    left.tw.frames(30);
    World& w = left.tw.world;
    const Vec3 at = w.find("Mover")->position();
    const double sceneTime = w.sceneTime();
    left.tw.frame({{InputKind::Pause, 0, 0}});
    EXPECT_TRUE(w.paused());
    EXPECT_TRUE(left.tw.audio.paused());
    for (int i = 0; i < 100; ++i) left.tw.frame({{InputKind::BackKey, 0, 0}});
    EXPECT_EQ(w.find("Mover")->position(), at);
    EXPECT_EQ(w.sceneTime(), sceneTime);
    EXPECT_EQ(w.frameCount(), 30u);
    EXPECT_TRUE(left.probe->stepNames().empty()) << "the timer waits too";
    EXPECT_TRUE(left.music->isPlaying()) << "held, not stopped";
    left.tw.frame({{InputKind::Resume, 0, 0}});
    EXPECT_FALSE(left.tw.audio.paused());
    left.tw.frames(119);

    EXPECT_EQ(left.probe->stepNames(), straight.probe->stepNames());
    EXPECT_EQ(left.probe->stepNames(), (std::vector<std::string>{"Later", "Done"}));
    for (size_t i = 0; i < straight.probe->stepsCalled.size(); ++i)
        expectNear(left.probe->stepsCalled[i].second, straight.probe->stepsCalled[i].second);
    EXPECT_EQ(left.walker->notes, straight.walker->notes);
    EXPECT_EQ(w.sceneTime(), straight.tw.world.sceneTime());
    EXPECT_EQ(w.frameCount(), straight.tw.world.frameCount());
}

// A finger held when the game is left is let go as if lifted: the drag ends, no tap is made,
// and nothing pressed while away reaches the scene.
TEST_F(WorldTest, LeavingLetsGoOfAHeldFingerWithoutATap) {
    GameObject& bag = w.create("Bag");
    bag.addComponent<plat::BoxCollider2D>();
    probeOn(bag);
    tw.frame({tw.at(InputKind::PointerDown, {0, 0, 0})});
    tw.frame({tw.at(InputKind::PointerMove, {0.1f, 0, 0})});
    journal.clear();
    tw.frame({{InputKind::Pause, 0, 0}, tw.at(InputKind::PointerUp, {0, 0, 0})});
    EXPECT_EQ(journal, Journal{"Up"});
    EXPECT_FALSE(w.pointerHeld());
    tw.frame({tw.at(InputKind::PointerDown, {0, 0, 0})});
    journal.clear();
    tw.frame({{InputKind::Resume, 0, 0}, tw.at(InputKind::PointerUp, {0, 0, 0})});
    EXPECT_EQ(journal, Journal{"Update"}) << "the release of a press made while away is nobody's";
}

// A hardware keyboard's typing is the world's for one frame: whole characters in order, the
// two editing keys, and nothing of a byte sequence that is no character.
TEST_F(WorldTest, TypedKeysLastOneFrameAndBrokenBytesTypeNothing) {
    auto text = [](const char* t) {
        plat::InputEvent e{.kind = InputKind::Text};
        std::strncpy(e.text, t, sizeof(e.text) - 1);
        return e;
    };
    tw.frame({text("a\xC3\xA9"), text("\xC3"), text("\xFF\x80" "b"), text("\xE2\x82"), {.kind = InputKind::KeyDown, .key = plat::Key::Enter}});
    std::vector<char32_t> chars;
    std::vector<plat::Key> keys;
    for (const plat::TypedKey& k : w.typed()) {
        chars.push_back(k.ch);
        keys.push_back(k.key);
    }
    EXPECT_EQ(chars, (std::vector<char32_t>{U'a', U'\u00E9', U'b', 0}));
    EXPECT_EQ(keys.back(), plat::Key::Enter);
    tw.frame({});
    EXPECT_TRUE(w.typed().empty());
}

}  // namespace

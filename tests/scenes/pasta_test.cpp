// The pasta kitchen (scene 8) through the headless player: each of its drags on the real
// scene, the pot dragged twice, the stirring, and the pasta pieces landing all at once.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "app/app.h"
#include "interaction/drop_zones.h"
#include "interaction/effects.h"
#include "interaction/offer.h"
#include "levels/foodcourt/pasta_drags.h"
#include "platform/scene/world.h"
#include "platform/view/animator.h"
#include "platform/view/sprite.h"
#include "state/game_manager.h"
#include "support/levels.h"
#include "support/player.h"

using game::GameManager;
using testing_support::alphaOf;
using testing_support::Session;

namespace {

constexpr int kPasta = 8;

// Where each test drag starts: outside every landing place, inside the picture.
constexpr float kHomeX = 4.2f, kHomeY = -2.2f;

int orderOf(plat::World& w, const std::string& name) { return w.find(name)->getComponent<plat::SpriteRenderer>()->sortingOrder; }
bool carries(plat::World& w, const std::string& name, const std::string& type) { return w.find(name)->getComponent(type) != nullptr; }
std::string at(float x, float y) { return std::to_string(x) + " " + std::to_string(y); }

struct Row {
    const char* name;
    int flag;                    // 0 none, 1 p1, 2 p2
    const char* effect;          // the attention effect that goes with the drag, or null
    float xMax, yMid;            // the right edge of the landing place, a height inside it
    float arrowX, arrowY;        // where "Arrow" goes on the grab
    const char* extraArrow;      // hidden while held, shown after a release; null: none
    const char* raised;          // another sprite the grab raises, or null
    int raisedTo;
    float snapX, snapY;
    int landedOrder;
    int raisedAfter;             // the other sprite's order after landing (or after a release, where it is set)
    bool releaseResets;          // the release sets the other sprite's order too
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name << (r.flag ? (r.flag == 1 ? " p1" : " p2") : ""); }

const Row kRows[] = {
    {"Lighter", 0, "ButtonEffect", 0.42f, -1.0f, -1.7f, -0.9f, nullptr, nullptr, 0, -0.48f, -1.43f, 2, 0, false},
    {"Pan", 1, "ScaleBtnEffect", -0.29f, -0.5f, -1.66f, 0.13f, nullptr, nullptr, 0, -1.67f, -0.43f, 3, 0, false},
    {"Jug", 0, "ScaleBtnEffect", 1.79f, 0.7f, -1.62f, 1.13f, nullptr, nullptr, 0, 0.62f, 0.97f, 5, 0, false},
    {"Bowl", 0, nullptr, 1.79f, 0.7f, -1.62f, 1.13f, "Arrow1", "p4", 61, -0.45f, 1.45f, 4, 5, false},
    {"Pan", 2, "ScaleBtnEffect", 3.25f, 0.3f, 2.99f, -0.4f, nullptr, "panL", 62, 1.05f, 0.28f, 3, 7, true},
    {"FryPan", 0, "ButtonEffect", 0.2f, -0.8f, -1.67f, 0.05f, nullptr, nullptr, 0, -1.5f, -0.38f, 3, 0, false},
    {"Oil", 0, "ScaleBtnEffect", 0.29f, -0.5f, -1.67f, 0.05f, nullptr, nullptr, 0, 0.004f, -0.54f, 10, 0, false},
    {"B5", 0, nullptr, -1.36f, 0.5f, -1.67f, 0.05f, "Arrow2", "BL5", 62, -2.54f, 0.63f, 2, 5, false},
    {"plate", 0, nullptr, -1.5f, -0.1f, -1.67f, 0.05f, "Arrow3", "PastaL2", 61, -3.15f, 0.13f, 5, 6, false},
    {"B1", 0, nullptr, -1.36f, 0.5f, -1.67f, 0.05f, "Arrow4", "in2", 61, -2.54f, 0.63f, 3, 4, false},
    {"B2", 0, nullptr, -1.36f, 0.5f, -1.67f, 0.05f, "Arrow5", "BL2", 62, -2.54f, 0.63f, 3, 5, false},
    {"B3", 0, nullptr, -1.36f, 0.5f, -1.67f, 0.05f, "Arrow6", "in9", 61, -2.54f, 0.63f, 5, 6, false},
    {"B4", 0, nullptr, -1.36f, 0.5f, -1.67f, 0.05f, "Arrow7", "BL4", 62, -2.54f, 0.63f, 5, 7, false},
    {"Katchup", 0, "ScaleBtnEffect", 1.43f, 0.0f, -1.67f, 0.05f, nullptr, nullptr, 0, -0.08f, 0.1f, 10, 0, false},
};

class PastaRow : public ::testing::TestWithParam<Row> {};

// Each row on the real scene: the grab, a release just outside the landing place, and a
// landing just inside it.
TEST_P(PastaRow, GrabReleaseJustOutsideAndLandingJustInside) {
    const Row& r = GetParam();
    Session s({.scene = kPasta});
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 0.1\n"), 0) << s.err();
    plat::GameObject& o = *w.find(r.name);
    o.setPosition({kHomeX, kHomeY, 0});
    o.getComponent<plat::SpriteRenderer>()->sortingOrder = 90;  // on top of everything at its home
    if (std::string(r.name) != "Lighter") {  // the scene gives the lighter its drag at 0.3 s
        GameManager::Instance().p1 = r.flag == 1;
        GameManager::Instance().p2 = r.flag == 2;
        o.addComponent<game::PastaDrag>();
        if (r.effect && std::string(r.effect) == "ButtonEffect") o.addComponent<game::ButtonEffect>();
        if (r.effect && std::string(r.effect) == "ScaleBtnEffect") o.addComponent<game::ScaleBtnEffect>();
    }
    if (r.extraArrow) w.find(r.extraArrow)->getComponent<plat::SpriteRenderer>()->color = {1, 1, 1, 1};
    ASSERT_EQ(s.run("wait 0.3\npress " + at(kHomeX, kHomeY) + "\n"), 0) << s.err();
    ASSERT_TRUE(carries(w, r.name, "PastaDrag"));

    EXPECT_NEAR(w.find("Arrow")->position().x, r.arrowX, 1e-4);
    EXPECT_NEAR(w.find("Arrow")->position().y, r.arrowY, 0.05);  // it has begun to bob
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 1.0f);
    EXPECT_EQ(orderOf(w, r.name), 60);
    if (r.extraArrow) {
        EXPECT_FLOAT_EQ(alphaOf(w, r.extraArrow), 0.0f);
    }
    if (r.raised) {
        EXPECT_EQ(orderOf(w, r.raised), r.raisedTo);
    }

    // Just beside the right edge: it follows the finger at z -2, and goes home on release.
    ASSERT_EQ(s.run("move " + at(r.xMax + 0.02f, r.yMid) + " 0\n"), 0);
    EXPECT_NEAR(o.position().x, r.xMax + 0.02f, 1e-3);
    EXPECT_FLOAT_EQ(o.position().z, -2.0f);
    ASSERT_TRUE(carries(w, r.name, "PastaDrag"));
    ASSERT_EQ(s.run("release\n"), 0);
    EXPECT_NEAR(o.position().x, kHomeX, 1e-4);
    EXPECT_NEAR(o.position().y, kHomeY, 1e-4);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 0.0f);
    EXPECT_EQ(orderOf(w, r.name), 90);
    if (r.extraArrow) {
        EXPECT_FLOAT_EQ(alphaOf(w, r.extraArrow), 1.0f);
    }
    if (r.raised) {
        EXPECT_EQ(orderOf(w, r.raised), r.releaseResets ? r.raisedAfter : r.raisedTo);
    }

    // Just inside: it lands on its place and the drag is gone.
    ASSERT_EQ(s.run("press " + at(kHomeX, kHomeY) + "\nmove " + at(r.xMax - 0.02f, r.yMid) + " 0\n"), 0);
    EXPECT_FALSE(carries(w, r.name, "PastaDrag"));
    if (r.effect) {
        EXPECT_FALSE(carries(w, r.name, r.effect));
    }
    // The lighter's landing sends it back at once; one frame of that move is allowed.
    const float reach = std::string(r.name) == "Lighter" ? 0.2f : 1e-4f;
    EXPECT_NEAR(o.localPosition().x, r.snapX, reach);
    EXPECT_NEAR(o.localPosition().y, r.snapY, reach);
    EXPECT_FLOAT_EQ(o.localPosition().z, 0.0f);
    EXPECT_EQ(orderOf(w, r.name), r.landedOrder);
    if (r.raised) {
        EXPECT_EQ(orderOf(w, r.raised), r.raisedAfter);
    }
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 0.0f);
    if (r.extraArrow) {
        EXPECT_FLOAT_EQ(alphaOf(w, r.extraArrow), 0.0f);
    }
    EXPECT_FALSE(GameManager::Instance().p1);
    EXPECT_FALSE(GameManager::Instance().p2);
    // A release after the landing changes nothing.
    const plat::Vec3 landed = o.localPosition();
    ASSERT_EQ(s.run("release\n"), 0);
    EXPECT_NEAR(o.localPosition().x, landed.x, 0.2f);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

INSTANTIATE_TEST_SUITE_P(Rows, PastaRow, ::testing::ValuesIn(kRows), [](const ::testing::TestParamInfo<Row>& i) {
    return std::string(i.param.name) + (i.param.flag ? "_p" + std::to_string(i.param.flag) : "");
});

// The landing places are open rectangles: a point on any edge is outside.
TEST(PastaRows, EdgesAreOutside) {
    Session s({.scene = kPasta});
    const game::DropZones* zones = nullptr;
    for (auto& c : s.world().find("PastaMaking")->components())
        if (auto* z = dynamic_cast<const game::DropZones*>(c.get()); z && z->drag == "PastaDrag") zones = z;
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->rows.size(), 14u);
    for (const game::DropRow& r : zones->rows) {
        const float mx = (r.xMin + r.xMax) / 2, my = (r.yMin + r.yMax) / 2;
        EXPECT_TRUE(r.inside({mx, my, -2})) << r.name;
        for (plat::Vec3 p : {plat::Vec3{r.xMin, my, 0}, {r.xMax, my, 0}, {mx, r.yMin, 0}, {mx, r.yMax, 0}})
            EXPECT_FALSE(r.inside(p)) << r.name << " at " << p.x << ", " << p.y;
    }
}

// The pot carries a drag twice: with p1 it lands only on the stove, with p2 only over the
// plate; with neither it is not answered at all. A new start of the scene clears both flags.
TEST(PastaKitchen, ThePotAnswersOnlyToThePlaceOfItsFlag) {
    Session s({.scene = kPasta});
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 0.05\n"), 0);  // the scene has started (and cleared both flags)
    plat::GameObject& pan = *w.find("Pan");
    pan.setPosition({kHomeX, kHomeY, 0});
    pan.addComponent<game::PastaDrag>();
    GameManager::Instance().p1 = true;
    GameManager::Instance().p2 = false;
    ASSERT_EQ(s.run("wait 0.05\npress " + at(kHomeX, kHomeY) + "\nmove 1.7 0.3 0\nrelease\n"), 0);
    EXPECT_TRUE(carries(w, "Pan", "PastaDrag"));  // over the plate: not with p1
    EXPECT_NEAR(pan.position().x, kHomeX, 1e-4);

    GameManager::Instance().p1 = false;
    GameManager::Instance().p2 = true;
    ASSERT_EQ(s.run("press " + at(kHomeX, kHomeY) + "\nmove -1.6 -0.4 0\nrelease\n"), 0);
    EXPECT_TRUE(carries(w, "Pan", "PastaDrag"));  // on the stove: not with p2
    EXPECT_TRUE(GameManager::Instance().p2);

    // Neither flag: no row answers, so nothing shows and the pot stays where it is let go.
    GameManager::Instance().p2 = false;
    ASSERT_EQ(s.run("press " + at(kHomeX, kHomeY) + "\nmove 4 -1.8 0\nrelease\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 0.0f);
    EXPECT_NEAR(pan.position().x, 4.0f, 1e-3);

    GameManager::Instance().p1 = GameManager::Instance().p2 = true;
    w.loadScene(kPasta);
    ASSERT_EQ(s.run("wait 0.05\n"), 0);
    EXPECT_FALSE(GameManager::Instance().p1);
    EXPECT_FALSE(GameManager::Instance().p2);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// The first part of the playthrough, up to where the dry pasta is tipped into the pot.
std::string upToTheBowl() {
    std::string s = testing_support::sceneScript("pasta_playthrough.script");
    size_t end = s.find("drag-object Bowl");
    return s.substr(0, s.find('\n', end) + 1);
}

// The seven pieces land in one frame and each calls BRotateBack, yet the bowl, the water
// and the pasta move once and the pot gets one drag for the plate.
TEST(PastaKitchen, SevenPiecesLandAtOnceYetThePotGetsOneDrag) {
    Session s({.scene = kPasta});
    plat::World& w = s.world();
    ASSERT_EQ(s.run(upToTheBowl() + "wait 4.2\n"), 0) << s.err();
    for (int i = 1; i <= 7; ++i) {
        plat::GameObject& p = *w.find("p" + std::to_string(i));
        EXPECT_EQ(p.parent(), nullptr) << i;
        EXPECT_NEAR(p.position().x, -1.85f, 1e-3) << i;
        EXPECT_NEAR(p.position().y, -1.26f, 1e-3) << i;
    }
    for (const char* name : {"WaterL", "PastaL", "Bowl"}) EXPECT_EQ(w.tweens().tweensOf(*w.find(name)).size(), 1u) << name;
    ASSERT_EQ(s.run("wait 7\n"), 0);
    int drags = 0;
    for (auto& c : w.find("Pan")->components()) drags += !c->destroyed() && c->typeName() == "PastaDrag";
    EXPECT_EQ(drags, 1);
    EXPECT_TRUE(GameManager::Instance().p2);
    EXPECT_EQ(w.find("PastaL")->parent(), w.find("Pan"));
    // Waiting for the child: the pot is offered over the plate.
    bool offered = false;
    for (const game::Offer& o : game::offersNow(w)) offered = offered || o.what == "drag Pan into its zone";
    EXPECT_TRUE(offered);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// The stirring counts held frames, not the way the spoon goes: 202 of them, in any number
// of grabs. The spoon stays in its box over the pan.
TEST(PastaKitchen, StirringCompletesAfter202HeldFramesInAnyNumberOfGrabs) {
    Session s({.scene = kPasta});
    plat::World& w = s.world();
    // The moment the spoon has come: every ingredient lies in the pan, opaque.
    for (int i = 1; i <= 16; ++i) w.find("in" + std::to_string(i) + "a")->getComponent<plat::SpriteRenderer>()->color = {1, 1, 1, 1};
    plat::GameObject& spoon = *w.find("Spoon");
    spoon.setPosition({-1.4f, 0.22f, 0});
    spoon.addComponent<game::SpoonDrag>();
    auto* anim = w.find("AnimationP")->getComponent<plat::Animator>();

    // Waiting for the child: the spoon offers to be stirred, starting on the spoon.
    ASSERT_EQ(s.run("wait 0.05\n"), 0);
    bool offered = false;
    for (const game::Offer& o : game::offersNow(w))
        offered = offered || (o.what == "stir with Spoon" && o.kind == game::Offer::Rub && std::fabs(o.path.front().x + 1.4f) < 1e-3f);
    EXPECT_TRUE(offered);

    // Held still for 100 frames: the spoon does not jump, the dish turns, all fade alike.
    ASSERT_EQ(s.run("press -1.4 0.22\nwait 1.6666667\n"), 0);
    EXPECT_NEAR(spoon.position().x, -1.4f, 1e-3);
    EXPECT_NEAR(spoon.position().y, 0.22f, 1e-3);
    EXPECT_TRUE(anim->enabled());
    EXPECT_FLOAT_EQ(alphaOf(w, "AnimationP"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow8"), 0.0f);
    EXPECT_NEAR(alphaOf(w, "in1a"), 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(alphaOf(w, "in16a"), alphaOf(w, "in1a"));
    // Let go: the dish stops, the spoon stays put, its arrow comes back; the fade is kept.
    ASSERT_EQ(s.run("release\nwait 0.5\n"), 0);
    EXPECT_FALSE(anim->enabled());
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow8"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 0.0f);
    EXPECT_NEAR(alphaOf(w, "in1a"), 0.5f, 1e-4);

    // Grabbed again and swung far out for 101 frames: kept in the box, no faster, not done.
    ASSERT_EQ(s.run("press -1.4 0.22\nmove 3 2.5 1.6833333\n"), 0);
    EXPECT_FLOAT_EQ(spoon.position().x, -0.42f);
    EXPECT_FLOAT_EQ(spoon.position().y, 0.24f);
    EXPECT_LT(alphaOf(w, "in1a"), 0.0f);
    EXPECT_TRUE(carries(w, "Spoon", "SpoonDrag"));
    for (const char* layer : {"PastaL3", "KatcupL"}) w.find(layer)->getComponent<plat::SpriteRenderer>()->color = {1, 1, 1, 1};

    // The 202nd held frame: stirred. The layers go, the dish goes with the frying pan and
    // keeps turning, and a release does nothing more.
    ASSERT_EQ(s.run("wait 0.0166667\nrelease\n"), 0);
    EXPECT_FALSE(carries(w, "Spoon", "SpoonDrag"));
    for (const char* layer : {"PastaL3", "KatcupL", "OilL"}) EXPECT_FLOAT_EQ(alphaOf(w, layer), 0.0f) << layer;
    EXPECT_EQ(w.find("AnimationP")->parent(), w.find("FryPan"));
    EXPECT_TRUE(anim->enabled());
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow8"), 0.0f);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

}  // namespace

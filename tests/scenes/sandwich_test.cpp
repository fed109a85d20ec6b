// The sandwich scenes of the food court (toasting, making, decoration), played through the
// headless player.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <vector>

#include "app/app.h"
#include "interaction/drop_zone_drag.h"
#include "interaction/offer.h"
#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "platform/view/particles.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"
#include "state/game_manager.h"
#include "support/levels.h"
#include "support/player.h"

using testing_support::alphaOf;
using testing_support::Session;

namespace {

constexpr int kToasting = 9;
constexpr int kMaking = 10;

plat::Vec3 at(plat::World& w, const std::string& name) { return w.find(name)->position(); }
bool carries(plat::World& w, const std::string& name, const std::string& type) {
    return w.find(name)->getComponent(type) != nullptr;
}
bool touchable(plat::World& w, const std::string& name) {
    for (auto& c : w.find(name)->components())
        if (auto* b = dynamic_cast<plat::BoxCollider2D*>(c.get()); b && !b->destroyed() && b->enabled()) return true;
    return false;
}
int orderOf(plat::World& w, const std::string& name) { return w.find(name)->getComponent<plat::SpriteRenderer>()->sortingOrder; }
bool emitting(plat::World& w, const std::string& name) { return w.find(name)->getComponent<plat::ParticleSystem>()->isEmitting(); }
bool offered(plat::World& w, const std::string& what) {
    for (const game::Offer& o : game::offersNow(w))
        if (o.what == what) return true;
    return false;
}
std::string xy(float x, float y) { return std::to_string(x) + " " + std::to_string(y); }

// Both loose slices into the toaster, as a child does it.
const char* kSlicesIn = "wait 0.5\ndrag-object bread 1.6 0.2\nwait 1.1\ndrag-object bread2 1.6 0.2\n";

}  // namespace

TEST(SandwichToasting, LeverWorksOnlyOnceBothSlicesHaveSunk) {
    Session s({.scene = kToasting});
    plat::World& w = s.world();
    // One slice in: the lever does nothing yet.
    ASSERT_EQ(s.run("wait 0.5\ndrag-object bread 1.6 0.2\nwait 1.1\ntap-object btn\n"), 0) << s.err();
    EXPECT_FLOAT_EQ(at(w, "btn").y, -0.55f);
    // The second slice in, but still sinking: nothing either.
    ASSERT_EQ(s.run("drag-object bread2 1.6 0.2\nwait 0.5\ntap-object btn\n"), 0) << s.err();
    EXPECT_FLOAT_EQ(at(w, "btn").y, -0.55f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 0.0f);
    ASSERT_EQ(s.run("wait 0.6\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 1.0f);
    EXPECT_TRUE(offered(w, "tap btn"));
    EXPECT_FLOAT_EQ(at(w, "bread1a").y, -0.68f);
    EXPECT_FLOAT_EQ(at(w, "bread2a").y, -0.68f);

    // Pressed: the lever goes down, the slices come up toasted 3 s later, and a second press
    // while it works changes nothing.
    ASSERT_EQ(s.run("tap-object btn\nwait 1.2\n"), 0);
    EXPECT_FLOAT_EQ(at(w, "btn").y, -1.15f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 0.0f);
    ASSERT_EQ(s.run("tap-object btn\nwait 1.9\n"), 0);
    EXPECT_EQ(w.find("bread1a")->getComponent<plat::SpriteRenderer>()->frameName(), "b1");
    EXPECT_EQ(w.find("bread2a")->getComponent<plat::SpriteRenderer>()->frameName(), "b1");
    EXPECT_EQ(w.timerCount(), 1u);  // one AddDragB11 on its way, not two
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(SandwichToasting, ToastedSliceLetGoOutsideGoesBackToWhereItWasOnItsWayUp) {
    Session s({.scene = kToasting});
    plat::World& w = s.world();
    // The lever at 0.5 s after BtnTrue; OffBtn 3 s later; the first slice draggable 2 s after that.
    ASSERT_EQ(s.run(std::string(kSlicesIn) + "wait 1.1\ntap-object btn\nwait 4.95\n"), 0) << s.err();
    EXPECT_FALSE(carries(w, "bread1a", "ItemsThrowDrag"));
    ASSERT_EQ(s.run("wait 0.05\n"), 0);
    ASSERT_TRUE(carries(w, "bread1a", "ItemsThrowDrag"));
    EXPECT_FALSE(carries(w, "bread2a", "ItemsThrowDrag"));  // one at a time, the first one first
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow2"), 1.0f);
    ASSERT_EQ(s.run("wait 0.05\n"), 0);  // the drag has started and taken its home
    const plat::Vec3 home = w.find("bread1a")->getComponent<game::ItemsThrowDrag>()->position;
    EXPECT_GT(std::abs(home.y - -0.12f), 0.01f);  // a point on the way up, not where it stops

    ASSERT_EQ(s.run("press 2.16 -0.1\nmove 0 1.5 0.3\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow2"), 0.0f);
    ASSERT_EQ(s.run("wait 0.5\nrelease\nwait 0.1\n"), 0);
    EXPECT_FLOAT_EQ(at(w, "bread1a").x, home.x);
    EXPECT_FLOAT_EQ(at(w, "bread1a").y, home.y);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow2"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 0.0f);

    // Still draggable: onto the plate, then the second, then "Next" comes.
    ASSERT_EQ(s.run("drag-object bread1a -2.8 -1.8\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "bread11"), 1.0f);
    ASSERT_EQ(s.run("wait 0.05\ndrag-object bread2a -2.8 -1.8\nwait 5.1\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "bread22"), 1.0f);
    EXPECT_FLOAT_EQ(at(w, "Next").x, 3.5f);
    ASSERT_EQ(s.run("tap-object Next\nwait 0.1\nexpect-scene 10\n"), 0) << s.err();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

namespace {

// The kitchen's own drop zones, in the order the scene asks for them: a let-go outside the
// zone first, then the arrival.
struct KitchenRow {
    const char* name;
    plat::Vec2 outside, inside;  // where the finger takes it
    plat::Vec2 snap;             // local position after the arrival
    int order;
    std::vector<const char*> removed;  // besides the drag itself
    const char* particles;       // started by the arrival; null: none
    const char* stillThere;      // an attention effect the arrival keeps; null: none
};

const KitchenRow kKitchen[] = {
    {"Lighter", {1.0f, -1.7f}, {3.0f, -1.7f}, {3.14f, -1.7f}, 2, {"ButtonEffect"}, "FireMobile", nullptr},
    {"Pan", {2.0f, 1.0f}, {2.0f, -0.8f}, {1.97f, -0.84f}, 4, {}, "Particle2", "ScaleBtnEffect"},
    {"Oil", {-1.5f, -0.5f}, {0.5f, -0.5f}, {0.44f, -0.54f}, 10, {"ScaleBtnEffect", "BoxCollider2D"}, nullptr, nullptr},
    {"kbab1", {-1.8f, 0.8f}, {1.8f, -1.0f}, {3.7f, 0.33f}, 6, {"ScaleBtnEffect", "BoxCollider2D"}, "Steam", nullptr},
    {"salt", {0.5f, 0.5f}, {0.5f, -0.7f}, {0.46f, -0.66f}, 10, {"ScaleBtnEffect", "BoxCollider2D"}, nullptr, nullptr},
    {"paper", {0.5f, 0.5f}, {0.5f, -0.7f}, {0.46f, -0.66f}, 9, {"ScaleBtnEffect", "BoxCollider2D"}, nullptr, nullptr},
};

}  // namespace

TEST(SandwichMaking, EveryKitchenZoneTakesItsObjectAndNothingElse) {
    Session s({.scene = kMaking});
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 0.4\n"), 0);
    for (const KitchenRow& r : kKitchen) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(carries(w, r.name, "TicketingDrag"));
        EXPECT_TRUE(offered(w, "drag " + std::string(r.name) + " into its zone"));
        const plat::Vec3 home = at(w, r.name);
        const std::string from = xy(home.x, home.y);

        // Let go outside: back home at once, the arrow hidden, still draggable.
        ASSERT_EQ(s.run("press " + from + "\nmove " + xy(r.outside.x, r.outside.y) + " 0.3\n"), 0);
        EXPECT_EQ(orderOf(w, r.name), 60);
        EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 1.0f);
        ASSERT_EQ(s.run("release\n"), 0);
        EXPECT_FLOAT_EQ(at(w, r.name).x, home.x);
        EXPECT_FLOAT_EQ(at(w, r.name).y, home.y);
        EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 0.0f);
        EXPECT_TRUE(carries(w, r.name, "TicketingDrag"));

        // Into the zone in one move: snapped, its order set, what the row lists gone, the arrow
        // hidden. (The lighter has already begun to leave, by one frame.)
        ASSERT_EQ(s.run("press " + from + "\nmove " + xy(r.inside.x, r.inside.y) + " 0\n"), 0);
        plat::GameObject& o = *w.find(r.name);
        EXPECT_NEAR(o.localPosition().x, r.snap.x, 0.05f);
        EXPECT_FLOAT_EQ(o.localPosition().y, r.snap.y);
        EXPECT_EQ(orderOf(w, r.name), r.order);
        EXPECT_FLOAT_EQ(alphaOf(w, "Arrow"), 0.0f);
        EXPECT_FALSE(carries(w, r.name, "TicketingDrag"));
        for (const char* gone : r.removed) {
            if (std::string(gone) == "BoxCollider2D") EXPECT_FALSE(touchable(w, r.name));
            else EXPECT_FALSE(carries(w, r.name, gone)) << gone;
        }
        if (r.stillThere) {
            EXPECT_TRUE(carries(w, r.name, r.stillThere));
        }
        if (r.particles) {
            EXPECT_TRUE(emitting(w, r.particles));
        }
        ASSERT_EQ(s.run("release\n"), 0);
        EXPECT_FLOAT_EQ(o.localPosition().y, r.snap.y);  // the release after an arrival does nothing

        const std::string name = r.name;
        if (name == "Lighter") {
            ASSERT_EQ(s.run("wait 1.1\n"), 0);
        } else if (name == "Oil") {
            // The pouring stops 1.8 s after it starts; the oil in the pan grows until 3 s.
            ASSERT_EQ(s.run("wait 2.9\n"), 0);
            EXPECT_FALSE(emitting(w, "OilParticle"));
            const float half = w.find("OilL")->localScale().x;
            EXPECT_GT(half, 0.3f);
            EXPECT_LT(half, 0.7f);
            ASSERT_EQ(s.run("wait 1.2\n"), 0);
            EXPECT_FLOAT_EQ(w.find("OilL")->localScale().x, 1.0f);
            ASSERT_EQ(s.run("wait 3.2\n"), 0);
        } else if (name == "salt") {
            // Lie down, shake, stand up and, 2 s later, go: only then the pepper.
            ASSERT_EQ(s.run("wait 4.4\n"), 0);
            EXPECT_FALSE(carries(w, "paper", "TicketingDrag"));
            ASSERT_EQ(s.run("wait 0.2\n"), 0);
        } else if (name == "paper") {
            // Fried from the pepper's shake on, on the plate's side 3 s later.
            ASSERT_EQ(s.run("wait 1.6\n"), 0);
            EXPECT_EQ(w.find("kbab1")->getComponent<plat::SpriteRenderer>()->frameName(), "fried-meat");
            EXPECT_FALSE(carries(w, "kbab1", "ItemsThrowDrag"));
            ASSERT_EQ(s.run("wait 3.0\n"), 0);
        } else {
            ASSERT_EQ(s.run("wait 0.1\n"), 0);
        }
    }

    // The fried kebab takes the finger again and goes onto the plate with the shared drag.
    ASSERT_TRUE(carries(w, "kbab1", "ItemsThrowDrag"));
    EXPECT_TRUE(touchable(w, "kbab1"));
    ASSERT_EQ(s.run("drag-object kbab1 -1.8 -1.8\n"), 0);
    plat::GameObject& kebab = *w.find("kbab1");
    EXPECT_EQ(kebab.parent(), w.find("plate"));
    EXPECT_FLOAT_EQ(kebab.localPosition().x, 0.05f);
    EXPECT_FLOAT_EQ(kebab.localPosition().y, 0.02f);
    EXPECT_FALSE(touchable(w, "kbab1"));
    ASSERT_EQ(s.run("wait 5.1\ntap-object Next\nwait 0.1\nexpect-scene 11\n"), 0) << s.err();
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// A slip in the kitchen's table stops the scene at load, naming the file and the place.
TEST(SandwichMaking, AWrongDragOrStepInTheKitchenTableIsALoadError) {
    struct Slip {
        const char* from;
        const char* to;
        const char* says;
    };
    const Slip slips[] = {
        {"\"drag\": \"TicketingDrag\"", "\"drag\": \"TicketDrag\"", "drag: \"TicketDrag\" is not one of"},
        {"\"step\": \"OilRotate\"", "\"step\": \"OilRotates\"", "[2] \"Oil\""},
    };
    for (const Slip& slip : slips) {
        SCOPED_TRACE(slip.to);
        const std::string dir = testing_support::freshDir("kitchen");
        std::filesystem::copy(AT_ASSETS_DIR, dir, std::filesystem::copy_options::recursive);
        const std::string file = dir + "/scenes/sandwich_making.json";
        std::string text;
        {
            std::ifstream in(file);
            std::ostringstream ss;
            ss << in.rdbuf();
            text = ss.str();
        }
        ASSERT_NE(text.find(slip.from), std::string::npos);
        text.replace(text.find(slip.from), std::string(slip.from).size(), slip.to);
        std::ofstream(file) << text;

        Session s({.assetsDir = dir, .scene = kMaking});
        ASSERT_FALSE(s.started());
        EXPECT_NE(s.startError().find("sandwich_making.json"), std::string::npos) << s.startError();
        EXPECT_NE(s.startError().find("\"SandwichMaking\""), std::string::npos) << s.startError();
        EXPECT_NE(s.startError().find(slip.says), std::string::npos) << s.startError();
    }
}

namespace {

constexpr int kDecoration = 11;
const plat::Vec2 kSlots[] = {{0, 0.72f}, {0.85f, 0.62f}, {0.3f, -0.2f}, {-0.35f, -0.85f}, {0.95f, -0.85f}, {0.45f, 1.25f}};

// Press group k's button and lay its topping on its place.
std::string topping(int k) {
    const plat::Vec2 p = kSlots[k - 1];
    return "tap-object G" + std::to_string(k) + "\nwait 1.1\ndrag-object item" + std::to_string(k) + " " + xy(p.x, p.y) +
           "\nwait 1.1\n";
}

bool pressable(plat::World& w, const std::string& name) { return w.find(name)->getComponent<plat::Button>()->enabled(); }

}  // namespace

TEST(SandwichDecoration, OnlyTheCurrentGroupsButtonCanBePressedAndOnlyOnce) {
    Session s({.scene = kDecoration});
    plat::World& w = s.world();
    ASSERT_EQ(s.run("wait 1.1\n"), 0);
    EXPECT_TRUE(pressable(w, "G1"));
    EXPECT_TRUE(offered(w, "tap G1"));
    for (int k = 2; k <= 6; ++k) EXPECT_FALSE(pressable(w, "G" + std::to_string(k))) << k;

    // A later group's button does nothing; the first brings the tray, once.
    ASSERT_EQ(s.run("tap-object G3\nwait 1.1\n"), 0);
    EXPECT_FLOAT_EQ(at(w, "plate2").x, -6.96f);
    ASSERT_EQ(s.run("tap-object G1\nwait 1.1\ntap-object G1\nwait 0.1\n"), 0);
    EXPECT_FLOAT_EQ(at(w, "plate2").x, -3.02f);
    EXPECT_FALSE(pressable(w, "G1"));
    EXPECT_FLOAT_EQ(alphaOf(w, "item1"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 1.0f);
    EXPECT_EQ(game::GameManager::Instance().ItemssCount, 1);

    // Let go away from its place: back on the tray, "Arrow1" again, still draggable.
    const plat::Vec3 home = at(w, "item1");
    ASSERT_EQ(s.run("press " + xy(home.x, home.y) + "\nmove 2 -2 0.3\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 0.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "item1a"), 0.5f);
    ASSERT_EQ(s.run("release\n"), 0);
    EXPECT_EQ(at(w, "item1"), home);
    EXPECT_FLOAT_EQ(alphaOf(w, "Arrow1"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(w, "item1a"), 0.0f);
    EXPECT_FALSE(pressable(w, "G2"));

    // Placed: the tray goes for the next topping and only then the next button wakes.
    ASSERT_EQ(s.run("drag-object item1 0 0.72\nwait 0.5\n"), 0);
    EXPECT_FLOAT_EQ(alphaOf(w, "item1a"), 1.0f);
    EXPECT_FALSE(pressable(w, "G2"));
    ASSERT_EQ(s.run("wait 0.6\n"), 0);
    EXPECT_TRUE(pressable(w, "G2"));
    EXPECT_TRUE(carries(w, "G2", "ButtonEffect"));
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

// The burger's counter is left as it came and cleared at the end with the toppings'; a
// count left over from an unfinished visit does not shorten the sandwich.
TEST(SandwichDecoration, CountersItResetsAndKeeps) {
    Session s({.scene = kDecoration});
    game::GameManager& gm = game::GameManager::Instance();  // a new launch makes a new one
    plat::World& w = s.world();
    gm.itemsCounter2 = 5;
    gm.ItemssCount2 = 4;
    gm.ItemssCount = 3;
    std::string five;
    for (int k = 1; k <= 5; ++k) five += topping(k);
    ASSERT_EQ(s.run("wait 1.1\n" + five), 0) << s.err();
    EXPECT_EQ(gm.ItemssCount2, 5);
    EXPECT_EQ(gm.itemsCounter2, 5);
    EXPECT_TRUE(pressable(w, "G6"));
    EXPECT_EQ(testing_support::countLines(s.game().dumpState()["log"], "SAndwich is ready"), 0);

    ASSERT_EQ(s.run(topping(6) + "wait 0.1\n"), 0) << s.err();
    EXPECT_EQ(testing_support::countLines(s.game().dumpState()["log"], "SAndwich is ready"), 1);
    EXPECT_EQ(gm.ItemssCount2, 0);
    EXPECT_EQ(gm.itemsCounter2, 0);
    EXPECT_FLOAT_EQ(at(w, "Grid").x, 6.11f);
    EXPECT_FLOAT_EQ(at(w, "plate2").x, -6.96f);

    // No seventh topping, whatever calls for one.
    w.callStep(*w.find("SandwichDec"), "AddDragitems");
    EXPECT_EQ(testing_support::countLines(s.game().dumpState()["log"], "Decoration Completet Yaho"), 1);
    EXPECT_TRUE(s.warnings().empty()) << s.warnings().front();
}

TEST(SandwichDecoration, LevelFiveAlreadyOpenIsNotStoredAgain) {
    Session s({.dataDir = testing_support::dataDirWith("l5", {{"L5", 1}}), .scene = kDecoration});
    std::string all = "wait 1.1\n";
    for (int k = 1; k <= 6; ++k) all += topping(k);
    ASSERT_EQ(s.run(all + "wait 6.2\ntap-object Next\nwait-scene 2 2\n"), 0) << s.err();
    EXPECT_EQ(game::GameManager::Instance().SelectionJ, 1);
    ASSERT_EQ(s.run("wait-scene 1 6\nwait 0.2\nexpect-pref L5 1\n"), 0) << s.err();
    EXPECT_EQ(testing_support::countLines(s.game().dumpState()["log"], "kuch"), 0);
    EXPECT_TRUE(s.world().find("L5")->getComponent<plat::UIButton>()->interactable);
}

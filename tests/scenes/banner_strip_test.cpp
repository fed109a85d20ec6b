// The house banner on the window shapes children meet: it has a strip of the window to
// itself, beside the scene or with the scene made room for, so it lies over nothing a child
// touches or reads; and every card that shades the scene (the privacy card, the Back pop-up,
// the grown-up gate, the parent corner, a full-screen ad) shades the banner too.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "platform/view/drawlist.h"
#include "platform/view/viewport.h"
#include "support/grown_up.h"
#include "support/player.h"
#include "support/window_shapes.h"

using testing_support::Session;

namespace {

using testing_support::Shape;

bool overlaps(const plat::PixelRect& a, const plat::PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

plat::PixelRect clipped(const plat::PixelRect& r, const plat::PixelRect& to) {
    const float x0 = std::max(r.x, to.x), y0 = std::max(r.y, to.y);
    const float x1 = std::min(r.x + r.w, to.x + to.w), y1 = std::min(r.y + r.h, to.y + to.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// One frame as it is drawn: the viewport, the draw list and where the banner is in it.
struct Frame {
    plat::Viewport vp;
    plat::DrawList list;
    int banner = -1;  // index of the banner's item; -1: none drawn
    int banners = 0;
    plat::PixelRect bannerRect;

    Frame(Session& s, const Shape& shape) : vp(plat::computeViewport(s.world().camera(), shape.w, shape.h)) {
        s.world().collectDrawList(list);
        for (size_t i = 0; i < list.items.size(); ++i) {
            const plat::DrawItem& it = list.items[i];
            if (!it.picture || it.picture->name.rfind("house-ad-banner:", 0) != 0) continue;
            ++banners;
            banner = static_cast<int>(i);
            bannerRect = rectOf(it);
        }
    }
    plat::PixelRect rectOf(const plat::DrawItem& it) const {
        const float w = it.picture->w * std::fabs(it.scale.x), h = it.picture->h * std::fabs(it.scale.y);
        return vp.worldRectToScreen({it.position.x - w / 2, it.position.y - h / 2, w, h});
    }
    // A card's shade drawn over the banner: a plain backdrop box over the whole design box,
    // which the window runs on to its edges.
    bool shaded() const {
        for (size_t i = static_cast<size_t>(banner) + 1; i < list.items.size(); ++i) {
            const plat::DrawItem& it = list.items[i];
            if (!it.picture || !it.picture->backdrop || it.picture->kind != plat::PictureKind::Rect) continue;
            if (it.tint.a * it.picture->color.a < 0.3f) continue;
            const plat::PixelRect r = rectOf(it);
            if (r.x <= vp.box.x + 0.5f && r.y <= vp.box.y + 0.5f && r.x + r.w >= vp.box.x + vp.box.w - 0.5f &&
                r.y + r.h >= vp.box.y + vp.box.h - 0.5f)
                return true;
        }
        return false;
    }
};

class BannerStrip : public ::testing::TestWithParam<Shape> {
protected:
    Session start() { return Session({.ads = "house", .windowW = GetParam().w, .windowH = GetParam().h}); }

    // The banner shows, inside the window and clear of the design box, and no object that
    // takes a touch or is drawn in the box (a title, a sign, a button) lies under it.
    void expectClear(Session& s, const std::string& where) {
        SCOPED_TRACE(where);
        const Frame f(s, GetParam());
        ASSERT_EQ(f.banners, 1) << "one banner shows";
        const plat::PixelRect& b = f.bannerRect;
        EXPECT_GE(b.x, -0.5f);
        EXPECT_GE(b.y, -0.5f);
        EXPECT_LE(b.x + b.w, f.vp.rect.w + 0.5f);
        EXPECT_LE(b.y + b.h, f.vp.rect.h + 0.5f);
        EXPECT_FALSE(overlaps(b, f.vp.box)) << "banner at y " << b.y << "+" << b.h << ", box at y " << f.vp.box.y;
        // Only the box is drawn (but for backdrops) and only the box takes touches.
        for (size_t i = 0; i < f.list.items.size(); ++i) {
            const plat::DrawItem& it = f.list.items[i];
            if (static_cast<int>(i) == f.banner || !it.picture || it.picture->backdrop || it.tint.a <= 0) continue;
            EXPECT_FALSE(overlaps(clipped(f.rectOf(it), f.vp.box), b)) << it.picture->name;
        }
        s.world().forEachObject([&](plat::GameObject& o) {
            if (!o.activeInHierarchy()) return;
            const auto* box = o.getComponent<plat::BoxCollider2D>();
            if (!box || !box->enabled()) return;
            EXPECT_FALSE(overlaps(clipped(f.vp.worldRectToScreen(box->worldRect()), f.vp.box), b)) << o.name();
        });
    }
    // The medium rectangle on the loading screen sits in a corner of its own: the traveller,
    // the globe and the caption stay in full view beside it.
    void expectBesideTheSquare(Session& s, const std::set<std::string>& pictures) {
        const Frame f(s, GetParam());
        const plat::DrawItem* square = nullptr;
        for (const plat::DrawItem& it : f.list.items)
            if (it.picture && it.picture->name.rfind("house-ad-square:", 0) == 0) square = &it;
        ASSERT_NE(square, nullptr) << "the medium rectangle shows";
        const plat::PixelRect q = f.rectOf(*square);
        int seen = 0;
        for (const plat::DrawItem& it : f.list.items) {
            if (!it.picture || !pictures.count(it.picture->name) || it.tint.a <= 0) continue;
            ++seen;
            EXPECT_FALSE(overlaps(f.rectOf(it), q)) << it.picture->name << " lies under the medium rectangle";
        }
        EXPECT_GE(seen, 3) << "the traveller, the globe and a caption are drawn";
    }
    void expectShaded(Session& s, const std::string& where) {
        SCOPED_TRACE(where);
        const Frame f(s, GetParam());
        ASSERT_EQ(f.banners, 1);
        EXPECT_TRUE(f.shaded()) << "the card's shade lies over the banner";
    }
};

TEST_P(BannerStrip, TheMenuAndItsCardsLeaveTheBannerItsStripAndShadeIt) {
    Session s = start();
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 2\n"), 0) << s.err();
    expectClear(s, "menu");

    ASSERT_EQ(s.run("tap-object PrivacyPolicies\nwait 0.3\n"), 0) << s.err();
    expectShaded(s, "privacy card");
    ASSERT_EQ(s.run("tap-object PolicyClose\nwait 0.3\nkey back\nwait 1.6\n"), 0) << s.err();
    expectShaded(s, "Back pop-up");
    ASSERT_EQ(s.run("tap-object PopNo\nwait 1.6\ntap-object rate\nwait 0.3\n"), 0) << s.err();
    expectShaded(s, "grown-up gate");
    ASSERT_EQ(s.run("tap-object GateClose\nwait 0.5\ntap-object ParentCornerBtn\nwait 0.3\n"), 0) << s.err();
    ASSERT_EQ(s.run(testing_support::gateAnswer(s) + "wait 0.5\n"), 0) << s.err();
    ASSERT_NE(s.world().find("ParentCorner"), nullptr);
    expectShaded(s, "parent corner");
    ASSERT_EQ(s.run("tap-object CornerClose\nwait 0.5\n"), 0) << s.err();
    expectClear(s, "menu again");
}

TEST_P(BannerStrip, LevelSelectionLoadingALevelAndTheGateLeaveTheBannerItsStrip) {
    Session s = start();
    ASSERT_TRUE(s.started()) << s.startError();
    ASSERT_EQ(s.run("wait 2\ntap-object play\nwait 0.5\nexpect-scene 1\n"), 0) << s.err();
    expectClear(s, "level selection");
    // The loading screen asks for a fresh banner: the strip stays while it loads, so the scene
    // does not jump to the whole window and back.
    ASSERT_EQ(s.run("tap-object L1\n"), 0) << s.err();
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(s.run("wait 0.0167\n"), 0) << s.err();
        ASSERT_TRUE(s.world().camera().top.any()) << "frame " << i << ": the strip went while the fresh banner loaded";
    }
    ASSERT_EQ(s.run("expect-scene 2\n"), 0) << s.err();
    expectClear(s, "loading screen");
    expectBesideTheSquare(s, {"traveller", "suitcase", "globe", "captionAd", "captionPlain"});
    // Half-way the interstitial covers everything, the banner as well.
    ASSERT_EQ(s.run("wait 1.3\n"), 0) << s.err();
    expectShaded(s, "interstitial");
    ASSERT_EQ(s.run("wait 2.1\ntap-object AdClose\nwait-scene 3 4\nwait 0.5\n"), 0) << s.err();
    expectClear(s, "packing");
    s.world().loadScene(13);
    ASSERT_EQ(s.run("wait 0.5\nexpect-scene 13\n"), 0) << s.err();
    expectClear(s, "the gate");
}

INSTANTIATE_TEST_SUITE_P(Windows, BannerStrip, ::testing::ValuesIn(testing_support::kWindowShapes), testing_support::shapeName);

}  // namespace

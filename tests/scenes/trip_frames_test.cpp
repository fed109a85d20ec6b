// The whole trip watched frame by frame, as a child's script plays it and as the game plays
// itself, with the house ads on: nothing is drawn over what the child is asked to touch, every
// hint rests where a tap works, and the traveller cheers only when a level is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "interaction/effects.h"
#include "interaction/life.h"
#include "interaction/offer.h"
#include "platform/input/collider.h"
#include "platform/sdk/house_ads.h"
#include "platform/view/particles.h"
#include "platform/view/sprite.h"
#include "shell/keepers/idle_hint.h"
#include "support/levels.h"
#include "support/player.h"

namespace {

using testing_support::Session;

// --- what a drawn item covers ------------------------------------------------------------

// Whether the picture, drawn with its centre at the origin, unturned and unscaled, shows
// something at p (a see-through fill shows nothing).
bool shows(const plat::Picture& pic, plat::Vec2 p, float alpha) {
    if (alpha * pic.color.a <= 0.1f && pic.kind != plat::PictureKind::Group && pic.kind != plat::PictureKind::Pixels &&
        pic.kind != plat::PictureKind::Glyph)
        return false;
    float w = pic.w, h = pic.h;
    switch (pic.kind) {
        case plat::PictureKind::Group:
            for (const plat::PicturePart& part : pic.parts) {
                const float r = -part.rotation * plat::kPi / 180, c = std::cos(r), s = std::sin(r);
                const plat::Vec2 d{p.x - part.at.x, p.y - part.at.y};
                const plat::Vec2 q{(d.x * c - d.y * s) / part.scale.x, (d.x * s + d.y * c) / part.scale.y};
                if (part.picture && shows(*part.picture, q, alpha)) return true;
            }
            return false;
        case plat::PictureKind::Ellipse: {
            const float x = p.x / (w / 2), y = p.y / (h / 2);
            return x * x + y * y <= 1;
        }
        case plat::PictureKind::Polygon: {
            bool in = false;
            const auto& v = pic.points;
            for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
                if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                    in = !in;
            return in;
        }
        case plat::PictureKind::Glyph:
            // An emoji fills about its square.
            if (alpha <= 0.1f) return false;
            if (w <= 0) w = h;
            break;
        case plat::PictureKind::Text:
            if (w <= 0) w = h * 0.55f * static_cast<float>(pic.text.size());
            break;
        default:
            break;
    }
    return std::fabs(p.x) <= w / 2 && std::fabs(p.y) <= h / 2;
}

bool covers(const plat::Drawn& d, plat::Vec3 at) {
    const plat::DrawItem& it = d.item;
    if (!it.picture || it.tint.a <= 0.1f) return false;
    if (it.clipped && !(at.x >= it.clip.x && at.x <= it.clip.x + it.clip.w && at.y >= it.clip.y && at.y <= it.clip.y + it.clip.h))
        return false;
    const float r = -it.rotation * plat::kPi / 180, c = std::cos(r), s = std::sin(r);
    const plat::Vec2 d0{at.x - it.position.x, at.y - it.position.y};
    if (it.scale.x == 0 || it.scale.y == 0) return false;
    const plat::Vec2 q{(d0.x * c - d0.y * s) / it.scale.x, (d0.x * s + d0.y * c) / it.scale.y};
    const plat::Picture& pic = *it.picture;
    if (it.fill < 1 && q.x > -pic.w / 2 + pic.w * it.fill) return false;
    return shows(pic, q, it.tint.a);
}

bool within(const plat::GameObject* o, const plat::GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// What may be drawn over a control: short-lived sparkle and the hints that point at it.
bool passing(const plat::Drawn& d) {
    const plat::GameObject* o = d.source;
    if (!o) return false;
    // Each particle (a bit of confetti, a puff of steam) is gone in a moment.
    if (auto* p = o->getComponent<plat::ParticleSystem>(); p && p->settings.lifeMax <= 3) {
        const auto& pics = p->settings.pictures;
        if (std::find(pics.begin(), pics.end(), d.item.picture) != pics.end()) return true;
    }
    if (o->name() == "IdleHint" || o->name() == "TouchFeedback") return true;
    if (o->getComponent<game::DownArrowEffect>() || o->getComponent<game::LeftArrowEffect>() || o->name().rfind("Arrow", 0) == 0)
        return true;
    return false;
}

std::string nameOf(const plat::Drawn& d) {
    std::string s = d.source ? d.source->name() : "?";
    if (d.item.picture) s += " (" + d.item.picture->name + ")";
    return s;
}

// --- the watcher ---------------------------------------------------------------------------

// The hint arrow's fingertip: the glyph points down, its tip below the centre.
constexpr float kArrowTip = 0.38f;

struct Watch {
    std::set<std::string> covered, misled;  // one line per scene and fault
    std::map<std::string, plat::Vec2> largest;     // the touch area of each offer at its largest
    std::map<std::string, std::vector<double>> cheers;  // scene: when the celebration began
    std::map<std::string, double> nextCame;             // scene: when its closing Next began to move
    bool cheering = false;
    int scene = -1;
    long frames = 0;
    long bannerFrames = 0;  // frames with a control offered and the banner drawn: it is held to the rule too

    void look(plat::World& w) {
        ++frames;
        if (w.sceneIndex() != scene) {
            scene = w.sceneIndex();
            cheering = false;
        }
        lookAtTheCheer(w);
        // A held finger carries something over the others; a full-screen ad holds the scene.
        if (w.pointerHeld() || w.sceneHeld()) return;
        const std::vector<game::Offer> offers = game::offersNow(w);
        if (offers.empty()) return;
        std::vector<plat::Drawn> drawn;
        w.collectDrawn(drawn);
        if (std::any_of(drawn.begin(), drawn.end(), [](const plat::Drawn& d) {
                return d.item.picture && d.item.picture->name.rfind("house-ad-banner", 0) == 0;
            }))
            ++bannerFrames;
        for (const game::Offer& o : offers) {
            const plat::GameObject* target = o.object.get();
            if (!target) continue;
            const plat::Vec3 at = o.kind == game::Offer::Rub && !o.path.empty() ? o.path.front() : o.from;
            lookOver(w, drawn, o, *target, at);
            // At rest: a key pressed down or a button popping in is smaller for a moment.
            if (auto* box = target->getComponent<plat::BoxCollider2D>(); box && resting(w, *target)) {
                const plat::Rect r = box->worldRect();
                plat::Vec2& most = largest[w.sceneName() + ": \"" + o.what + "\""];
                most = {std::max(most.x, r.w), std::max(most.y, r.h)};
            }
            // The bot and the ghost hand press there: the press must reach what offers.
            const plat::GameObject* under = w.objectUnder(at);
            if (!within(under, target) && !within(target, under))
                misled.insert(w.sceneName() + ": \"" + o.what + "\" pressed at its place reaches " +
                              (under ? under->name() : std::string("nothing")));
        }
        lookAtTheArrows(w, offers);
    }

    static bool resting(plat::World& w, const plat::GameObject& o) {
        for (const plat::GameObject* p = &o; p; p = p->parent())
            for (const plat::TweenInfo& t : w.tweens().tweensOf(*p))
                if (t.kind == plat::TweenKind::Scale) return false;
        return true;
    }

    void lookOver(plat::World& w, const std::vector<plat::Drawn>& drawn, const game::Offer& o, const plat::GameObject& target,
                  plat::Vec3 at) {
        long top = -1;
        for (size_t i = 0; i < drawn.size(); ++i)
            if (within(drawn[i].source, &target)) top = static_cast<long>(i);
        for (size_t i = static_cast<size_t>(top + 1); i < drawn.size(); ++i) {
            const plat::Drawn& d = drawn[i];
            if (within(d.source, &target) || passing(d) || !covers(d, at)) continue;
            covered.insert(w.sceneName() + ": \"" + o.what + "\" covered by " + nameOf(d));
        }
    }

    // A hint arrow resting on a button: a tap at its tip taps that button.
    void lookAtTheArrows(plat::World& w, const std::vector<game::Offer>& offers) {
        w.forEachObject([&](plat::GameObject& a) {
            if (!a.activeInHierarchy() || (!a.getComponent<game::DownArrowEffect>() && a.name().rfind("Arrow", 0) != 0)) return;
            auto* s = a.getComponent<plat::SpriteRenderer>();
            if (!s || s->color.a < 0.5f || !s->picture() || s->picture()->name != "arrow") return;
            const plat::Vec3 c = a.position();
            const plat::Vec3 tip{c.x, c.y - kArrowTip * a.lossyScale().y, 0};
            for (const game::Offer& o : offers) {
                const plat::GameObject* b = o.object.get();
                if (o.kind != game::Offer::Tap || !b) continue;
                auto* box = b->getComponent<plat::BoxCollider2D>();
                if (!box) continue;
                const plat::Rect r = box->worldRect();
                // The way the scene's offers read an arrow as pointing at a button.
                const float above = c.y - (r.y + r.h);
                if (!(c.x > r.x - 0.5f && c.x < r.x + r.w + 0.5f && above > -r.h && above < 1.6f)) continue;
                const plat::GameObject* under = w.objectUnder(tip);
                if (!within(under, b))
                    misled.insert(w.sceneName() + ": " + a.name() + " rests on " + b->name() + " but a tap at its tip reaches " +
                                  (under ? under->name() : std::string("nothing")));
            }
        });
    }

    void lookAtTheCheer(plat::World& w) {
        bool now = false;
        w.forEachObject([&](plat::GameObject& o) {
            if (auto* c = o.getComponent<game::Celebration>(); c && c->celebrating()) now = true;
        });
        if (now && !cheering) cheers[w.sceneName()].push_back(w.time());
        cheering = now;
        if (plat::GameObject* next = w.find("Next"); next && !w.tweens().tweensOf(*next).empty() && !nextCame.count(w.sceneName()))
            nextCame[w.sceneName()] = w.time();
    }

    std::string report(const std::set<std::string>& lines) const {
        std::string s;
        for (const std::string& l : lines) s += "  " + l + "\n";
        return s;
    }
};

// The levels' last scenes, where the trip cheers; no other scene does.
const std::set<std::string> kLevelEnds = {"Packing", "CheckIn", "TicketingCounter", "SandwichDec", "WaitingHall"};

void expectAllWell(const Watch& watch) {
    EXPECT_GT(watch.bannerFrames, 1000);
    EXPECT_TRUE(watch.covered.empty()) << "drawn over a control:\n" << watch.report(watch.covered);
    EXPECT_TRUE(watch.misled.empty()) << "a hint where a tap does not work:\n" << watch.report(watch.misled);
    std::set<std::string> small;
    for (const auto& [what, most] : watch.largest)
        if (most.x < 1.1f - 1e-3f || most.y < 1.1f - 1e-3f) small.insert(what + " " + std::to_string(most.x) + " x " + std::to_string(most.y));
    EXPECT_TRUE(small.empty()) << "smaller than a finger:\n" << watch.report(small);
    for (const std::string& scene : kLevelEnds) {
        auto c = watch.cheers.find(scene);
        ASSERT_TRUE(c != watch.cheers.end()) << scene << " never cheers";
        EXPECT_EQ(c->second.size(), 1u) << scene;
        ASSERT_TRUE(watch.nextCame.count(scene)) << scene;
        // At the level's end: as the closing button comes, not a moment before.
        EXPECT_NEAR(c->second.front(), watch.nextCame.at(scene), 0.05) << scene;
    }
    for (const auto& [scene, when] : watch.cheers)
        EXPECT_TRUE(kLevelEnds.count(scene)) << scene << " cheers half-way through the level";
}

// The child's script as it is shipped: its own parent closes each full-screen card as soon as it
// can be closed, and its waits for the next scene give the cards their time.
TEST(TripFrames, TheChildsWholeTripWithHouseAds) {
    Session s({.ads = "house"});
    ASSERT_TRUE(s.started()) << s.startError();
    Watch watch;
    auto* house = dynamic_cast<plat::ads::HouseAds*>(s.game().ads());
    ASSERT_NE(house, nullptr);
    int cardFrames = 0;
    s.game().watchFrames([&] {
        watch.look(s.world());
        cardFrames += house->fullScreenUp();
    });
    ASSERT_EQ(s.run(testing_support::sceneScript("whole_trip.script")), 0) << s.err();
    EXPECT_GT(watch.frames, 10000);
    EXPECT_GT(cardFrames, 0) << "no full-screen card came up";
    expectAllWell(watch);
}

TEST(TripFrames, TheGamePlayingItselfWithHouseAds) {
    Session s({.ads = "house"});
    ASSERT_TRUE(s.started()) << s.startError();
    Watch watch;
    s.game().watchFrames([&] { watch.look(s.world()); });
    std::string why;
    ASSERT_EQ(app::autoplayToTheEnd(s.game(), why), 0) << why;
    expectAllWell(watch);
}

}  // namespace

/*
 * Counts the seconds played against a limit read from the preferences and, once it is reached,
 * holds a rest on the level-selection scene. Update drives the round: played_ grows, due_ is set
 * at the limit, the rest waits for the map, and endRest clears it all. During the rest played_
 * stands still, because it is also the rest's length. keep writes the count and the rest's start
 * to the preferences, and Start reads them back, so both outlive a restart.
 */
#include "shell/keepers/play_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "interaction/card_pieces.h"
#include "interaction/grown_up_gate.h"
#include "interaction/kit.h"
#include "interaction/life.h"
#include "platform/services/language.h"
#include "platform/services/prefs.h"
#include "platform/view/sprite.h"
#include "state/trip.h"

namespace game {
namespace {

using plat::GameObject;
using plat::PictureKind;
using card::rgb;

constexpr const char* kPlayed = "playedSeconds";
constexpr const char* kPlayedAt = "playedAt";
constexpr const char* kRestSince = "restSince";
constexpr double kKeepEvery = 30;  // seconds of play between two writes of the count
constexpr int kOrder = 700;        // over the map, under the parent corner and the gate
constexpr double kYawnEvery = 3.2, kYawn = 1.3;

int minuteOf(double wallSeconds) { return static_cast<int>(std::floor(wallSeconds / 60)); }

bool onTheMap(const plat::World& w) { return w.sceneName() == kLevelSelection; }

}  // namespace

// The system clock goes on between runs, so times kept by an earlier run can be compared with it;
// passed_ starts from 0 in each run.
double PlayTime::wallNow() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + passed_;
}

int PlayTime::limitSeconds() const {
    static const std::string key = kPlayMinutes;  // asked every frame: the key is made once
    const int minutes = world().prefs().getInt(key, 0);
    // Zero or less means no limit. Capping at a day before multiplying keeps a huge stored value
    // from overflowing: 10 gives 600, 5000 gives 86400.
    return minutes > 0 ? std::min(minutes, 24 * 60) * 60 : 0;
}

void PlayTime::Start() {
    const plat::Prefs& p = world().prefs();
    // keptAt_ starts level with played_, so the next routine write comes after 30 more seconds of
    // play.
    played_ = keptAt_ = std::max(0, p.getInt(kPlayed, 0));
    const double now = wallNow();
    if (const int since = p.getInt(kRestSince, 0); since > 0) {
        // A rest under way goes on; one that began "later" than now (the clock was set back)
        // begins now.
        restSince_ = std::min(now, since * 60.0);
        due_ = true;
    } else if (played_ > 0) {
        // With 600 s played, an absence of 600 s or more clears the count; after 300 s it goes on
        // from 600.
        const double away = now - p.getInt(kPlayedAt, 0) * 60.0;
        if (away >= played_) {
            world().log().debug("play time starts again: the game was away as long as it was played");
            played_ = keptAt_ = 0;
            keep(true);
        }
    }
}

void PlayTime::Update() {
    plat::World& w = world();
    const int limit = limitSeconds();
    if (limit == 0) {
        // No limit: nothing counts, and a rest under way ends.
        if (due_ || resting() || played_ > 0) endRest("no play-time limit: the count is cleared");
        return;
    }
    if (resting()) {
        // Both ways of counting stop during a rest, so played_ holds still here: 645 s of play
        // ends the rest 645 s after restSince_.
        if (wallNow() - restSince_ >= played_) {
            endRest("the rest is over: it lasted as long as the play");
            return;
        }
        // A rest can go on through scene changes and restarts, so the picture is made again
        // whenever the map lacks it.
        if (onTheMap(w) && !restShowing(w)) showRest();
        if (GameObject* t = w.find("RestTraveller"))
            if (auto* s = t->getComponent<plat::SpriteRenderer>()) {
                yawnClock_ += w.deltaTime();
                // Each round of 3.2 s opens with 1.3 s of yawning: at 7.0 s the remainder is 0.6,
                // so the yawn shows.
                s->setFrame(std::fmod(yawnClock_, kYawnEvery) < kYawn ? "yawn" : "awake");
            }
        return;
    }
    if (!w.sceneHeld()) played_ += w.deltaTime();
    // due_ makes this happen once; played_ still grows until the map is reached, which lengthens
    // the rest too.
    if (!due_ && played_ >= limit) {
        due_ = true;
        w.log().debug("play time is up: the level plays on to its end");
        keep(true);
    }
    if (due_ && onTheMap(w)) beginRest();
    keep(false);
}

void PlayTime::pass(double seconds) {
    if (seconds <= 0) return;
    passed_ += seconds;
    // During a rest only the wall clock moves, which brings the rest's end nearer.
    if (!world().paused() && !resting() && limitSeconds() > 0) played_ += seconds;
    keep(true);
}

void PlayTime::lift() {
    // The rest may have run out while the gate was open; then there is nothing to lift.
    if (resting()) endRest("a grown-up lifted the rest");
}

void PlayTime::keep(bool now) {
    // With no limit, no count and no rest, the preferences are left untouched.
    if (limitSeconds() == 0 && played_ == 0 && !resting()) return;
    if (!now && played_ - keptAt_ < kKeepEvery) return;
    keptAt_ = played_;
    // The three values go together, since Start reads them against each other. A rest's minute is
    // at least 1, because 0 stands for no rest.
    world().prefs().setInts({{kPlayed, static_cast<int>(played_)},
                             {kPlayedAt, minuteOf(wallNow())},
                             {kRestSince, resting() ? std::max(1, minuteOf(restSince_)) : 0}});
}

void PlayTime::beginRest() {
    restSince_ = wallNow();
    yawnClock_ = 0;
    world().log().debug("time for a rest");
    keep(true);
    showRest();
}

void PlayTime::endRest(const char* why) {
    plat::World& w = world();
    // Asked before the fields are cleared, since resting() reads restSince_.
    const bool kept = due_ || resting() || played_ > 0;
    restSince_ = -1;
    due_ = false;
    played_ = keptAt_ = 0;
    if (kept) w.prefs().setInts({{kPlayed, 0}, {kPlayedAt, 0}, {kRestSince, 0}});
    if (GameObject* rest = w.find("RestTime")) w.destroy(*rest);
    w.log().debug(why);
}

// The map at night: a shade over everything, a sleepy sign over each card, and in the middle
// the picture of the rest with the traveller yawning. Only the grown-up's button answers.
void PlayTime::showRest() {
    plat::World& w = world();
    const plat::Vec2 c = w.camera().center;
    GameObject& root = w.create("RestTime");
    // The root sits at the camera's centre, so the pieces are placed relative to it.
    root.setPosition({c.x, c.y, 0});
    // The shade is a button that does nothing: it takes the taps that would otherwise reach the
    // cards.
    card::button(card::piece(w, root, "RestShade", {0, 0}, card::shape(PictureKind::Rect, 40, 24, rgb(0x1B263B, 0.62f)), kOrder),
                 {40, 24}, [] {});
    for (const Level& level : trip(w).levels)
        if (GameObject* cardObject = w.find(level.key)) {
            const plat::Vec3 at = cardObject->position();
            // World to root: a card at x 3 with the camera at 1 gets its sign at 3 - 1 + 0.65 =
            // 2.65. Levels without a card in the scene are skipped.
            GameObject& z = card::piece(w, root, "Asleep" + level.key, {at.x - c.x + 0.65f, at.y - c.y + 0.55f},
                                        card::glyph("\xF0\x9F\x92\xA4", 0.6f), kOrder + 1);
            auto* drift = z.addComponent<Drift>();
            drift->by = {0.04f, 0.09f};
            drift->seconds = 3.5f;
        }
    card::piece(w, root, "RestCard", {0, -0.2f},
                card::shape(PictureKind::RoundRect, 4.4f, 3.4f, rgb(0x2B3A67), 0.5f, rgb(0xFFD23F), 0.1f), kOrder + 2);
    card::piece(w, root, "RestMoon", {-1.45f, 0.75f}, card::glyph("\xF0\x9F\x8C\x99", 0.75f), kOrder + 3);
    card::piece(w, root, "RestStars", {-0.75f, 1.05f}, card::glyph("\xE2\x9C\xA8", 0.45f), kOrder + 3);
    GameObject& traveller = w.create("RestTraveller", &root);
    traveller.setLocalPosition({0, 0.05f, 0});
    auto* s = traveller.addComponent<plat::SpriteRenderer>();
    s->frames.emplace_back("yawn", card::glyph("\xF0\x9F\xA5\xB1", 1.3f));
    s->frames.emplace_back("awake", card::glyph("\xF0\x9F\xA7\x91", 1.3f));
    s->sortingOrder = kOrder + 3;
    s->setFrame(std::fmod(yawnClock_, kYawnEvery) < kYawn ? "yawn" : "awake", false);
    card::piece(w, root, "RestWords", {0, -1.3f}, card::words(plat::tr("Time for a rest"), 0.4f, rgb(0xFFFFFF)), kOrder + 3);
    // The grown-up's way out: the corner of the card, through the gate.
    card::button(card::piece(w, root, "RestGrownUp", {1.55f, 0.9f},
                             card::group({{card::shape(PictureKind::Ellipse, 0.8f, 0.8f, rgb(0xFFFFFF), 0, rgb(0x8C94AD), 0.05f)},
                                          {card::glyph("\xF0\x9F\x94\x91", 0.42f)}}),
                             kOrder + 4),
                 {1.15f, 1.15f}, [&w] {
                     askGrownUp(w, [&w] {
                         // The keeper is looked up when the gate answers, so no pointer to it is
                         // held meanwhile.
                         if (PlayTime* t = playTime(w)) t->lift();
                     });
                 });
}

void startPlayTime(plat::World& w) {
    GameObject& keeper = w.create("PlayTime");
    keeper.addComponent<PlayTime>();
    w.keepAcrossLoads(keeper);
}

PlayTime* playTime(const plat::World& w) {
    GameObject* o = w.find("PlayTime");
    return o && !o->destroyed() ? o->getComponent<PlayTime>() : nullptr;
}

void restOnTheMap(plat::World& w) {
    PlayTime* t = playTime(w);
    if (!t || restShowing(w) || t->limitSeconds() == 0) return;
    // A rest under way is only drawn again; beginRest would set its start to now and make it last
    // longer.
    if (t->resting()) t->showRest();
    else if (t->due()) t->beginRest();
}

bool restShowing(const plat::World& w) {
    thread_local const plat::NameWatch rest("RestTime");  // asked every frame
    GameObject* o = rest.find(w);
    // An object already marked destroyed may still be found, and does not count as showing.
    return o && !o->destroyed();
}

}  // namespace game

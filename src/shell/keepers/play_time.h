#pragma once
// The gentle play-time limit, a parent's choice ("playMinutes": 0 for none, else 10, 20 or 30).
// While it is set, the time the game is played counts (time it is left in the background, or
// an ad holds the scene, does not). When the time is up nothing is cut short: the level being
// played goes on to its end, and back on the map the rest begins: the cards fall asleep under a
// night shade and a "time for a rest" picture, with the traveller yawning, stays until a
// grown-up lifts it through the gate, or until the rest has lasted as long as the play did.
// Then the count starts again from nothing.
//
// Across a restart of the game: the time played is kept ("playedSeconds", with the wall
// clock's minute of the last count in "playedAt"), and so is a rest under way ("restSince",
// the wall clock's minute it began). A game closed and opened again goes on counting where it
// was, unless it was closed at least as long as it had been played: that was a rest too. A
// rest goes on by the wall clock while the game is closed or in the background.
//
// The rest's objects: "RestTime" (its root), "RestShade", "RestCard", "RestTraveller" (frames
// "awake" and "yawn"), "RestWords", "RestGrownUp" (the button to the gate) and "Asleep" and the
// level's key over each card ("AsleepL1", ...).
#include "platform/scene/world.h"

namespace game {

inline constexpr const char* kPlayMinutes = "playMinutes";

class PlayTime : public plat::Behaviour<PlayTime> {
public:
    static constexpr const char* kType = "PlayTime";

    void Start() override;
    void Update() override;

    // Time passes outside the frames (the headless player's `clock` line): the wall clock
    // moves on, and unless the game is paused or resting the time counts as played.
    void pass(double seconds);
    // The grown-up lifted the rest.
    void lift();

    double played() const { return played_; }
    bool due() const { return due_; }        // the time is up; the rest begins on the map
    bool resting() const { return restSince_ >= 0; }

    // The wall clock, seconds, moved on by every pass().
    double wallNow() const;

private:
    friend void restOnTheMap(plat::World& w);
    int limitSeconds() const;
    void keep(bool now);  // to the preferences: now, or once in a while
    void beginRest();
    void endRest(const char* why);
    void showRest();

    double played_ = 0;
    double keptAt_ = 0;      // played_ when last kept
    double restSince_ = -1;  // wall clock, seconds; -1: no rest
    double passed_ = 0;      // what pass() moved the wall clock on by
    bool due_ = false;
    double yawnClock_ = 0;
};

// The keeper, made once at launch and kept across scene loads.
void startPlayTime(plat::World& w);
PlayTime* playTime(const plat::World& w);
// The map's first frame already shows a rest that is due.
void restOnTheMap(plat::World& w);
// Whether the rest picture is on the scene playing.
bool restShowing(const plat::World& w);

}  // namespace game

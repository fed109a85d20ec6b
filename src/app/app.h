#pragma once
// One launch of the game: its services, its scenes and its world, driven either by the
// window's loop or by the headless player's script.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/data/registry.h"
#include "platform/data/scene_file.h"
#include "platform/scene/world.h"
#include "platform/sdk/ad_network.h"
#include "state/deployment.h"
#include "state/trip.h"

namespace plat {
class DataDirLock;
class FrontEnd;
class DesktopDevice;
class HeadlessDevice;
class PictureDecoder;
class StandInWebClient;
class FilePrefs;
class JsonLinesAnalytics;
class SpeechClips;
class SpeechEngine;
namespace ads {
class LocalAds;
}
}  // namespace plat

namespace app {

struct Options {
    bool headless = false;
    bool offscreen = false;    // the window's loop on an offscreen video driver, on purpose
    std::string dataDir;       // empty: the user's data folder (XDG data home)/airport-trip
    int scene = -1;            // start here instead of 0 (the launch start-up still runs)
    std::string sceneName;     // --scene NAME: start in the scene of that name
    bool hasScript = false;
    std::string script;        // a file, or "-" for standard input
    bool dumpState = false;
    std::string assetsDir;     // empty: the built-in assets folder
    std::string settingsFile;  // empty: the assets' settings/deployment.json (--settings FILE)
    bool liveWeb = false;      // headless with the real web client, not the stand-in (--live-web)
    uint32_t seed = 12345;
    int windowW = 1280, windowH = 720;  // the window's size in pixels (--window WxH)
    bool autoplay = false;     // the game plays itself (--autoplay)
    bool oneSwitch = false;    // starts in one-switch play, and keeps it as the parent's choice (--one-switch)
    // The ads (--ads none|house); empty: "none" headless, the deployment's network in a window.
    std::string ads;
    // The drawn-only flourishes: a held item's lift, snap rings, tap ripples, cross-fades,
    // breathing, ambient motion, the reward jump and chord (--no-flourishes turns them off).
    bool flourishes = true;
    // Where a window run writes its frame statistics as it ends (--frame-stats FILE); empty: none.
    std::string frameStats;
    // The language of the words for this run (--language CODE); empty: the parent's or the desktop's.
    std::string language;
    bool help = false;         // --help: the flags and the script lines, then exit 0
    bool version = false;      // --version
    // More component types for scene files (tests add their stand-ins here).
    std::function<void(plat::Registry&)> extraComponents;
    // The headless player's voice (tests give it one of their own; its clips are kept in the
    // data dir's "speech" folder). None: the headless player is mute. A window speaks with
    // eSpeak NG and keeps the clips in the user's cache folder.
    std::function<std::unique_ptr<plat::SpeechEngine>()> speechEngine;
};

// Parses the command line; false with a message (and exit code 2) when it is wrong.
bool parseArgs(int argc, char** argv, Options& out, std::string& error);
// The text of --help: every option and the script lines in short.
const char* helpText();

class Game {
public:
    explicit Game(Options o);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Services, scenes, the launch start-up and the first scene. False with a message.
    bool start(std::string& error);
    // After a failed start: whether an option's value was the fault (--scene past the last).
    bool badOption() const { return badOption_; }

    plat::World& world() { return *world_; }
    plat::Log& log() { return log_; }
    const Options& options() const { return opts_; }
    plat::HeadlessDevice* headlessDevice() { return headlessDevice_; }
    // The headless player's web client, unless it plays with the real one (--live-web).
    plat::StandInWebClient* standInWeb() { return standInWeb_; }

    // One frame of the given length with the given input.
    void frame(double dt, const plat::InputEvents& in);
    // Runs after every frame, however it is driven (tests that look at each frame of a trip).
    void watchFrames(std::function<void()> watcher) { watcher_ = std::move(watcher); }
    // A PNG of the current frame (opens the off-screen renderer the first time).
    bool screenshot(const std::string& path, std::string& error);
    // The quitting event, once.
    void quit();
    bool quitRequested() const;

    nlohmann::json dumpState() const;
    // This machine's ad networks (null before start).
    plat::ads::LocalAds* ads() { return ads_.get(); }
    // The window's loop until the game quits; the exit code.
    int runWindow();
    // The program ends with this game: what only memory holds is left to the process's end.
    void leaveToProcessEnd();

private:
    struct WindowLoop;
    bool startAds(std::string& error);
    void adoptOldProgress();
    nlohmann::json analyticsJson() const;
    nlohmann::json adsJson() const;
    nlohmann::json litJson() const;

    Options opts_;
    plat::Log log_;
    std::unique_ptr<plat::DataDirLock> lock_;  // held from start() until the game is gone
    std::unique_ptr<plat::Prefs> prefs_;
    plat::FilePrefs* filePrefs_ = nullptr;  // prefs_ when they are kept in the data dir
    std::unique_ptr<plat::Device> device_;
    std::unique_ptr<plat::AudioOutput> audio_;
    plat::MainQueue queue_;                // outlives the web client that posts to it
    std::unique_ptr<plat::SpeechClips> speech_;  // the ticket desk's words; posts to queue_
    std::unique_ptr<plat::PictureDecoder> decoder_;  // pictures from the web, on its workers
    std::unique_ptr<plat::WebClient> web_;
    plat::StandInWebClient* standInWeb_ = nullptr;
    plat::HeadlessDevice* headlessDevice_ = nullptr;
    plat::Registry registry_;
    std::unique_ptr<plat::SceneLibrary> scenes_;
    game::Deployment deployment_;  // read once at start; the world's components read it
    game::Trip trip_;              // the levels, read once at start beside the scene index
    std::unique_ptr<plat::ads::LocalAds> ads_;              // both ad networks, this machine's
    plat::ads::Networks networks_;                          // what the world's AdCalls reaches
    std::string adsName_;                                   // "none" or "house"
    std::unique_ptr<plat::JsonLinesAnalytics> analytics_;  // analytics.jsonl in the data dir
    std::unique_ptr<plat::World> world_;
    plat::DesktopDevice* desktopDevice_ = nullptr;  // the window's device, when not headless
    // The headless player's screen (its screenshots); the window is runWindow()'s own.
    std::unique_ptr<plat::FrontEnd> screen_;
    std::function<void()> watcher_;
    bool quitDone_ = false;
    bool badOption_ = false;
};

// Runs a headless-player script against the game; answers the exit code (0 fine, 1 an
// expect failed, 2 a bad line). Lines of `print` go to out, reasons to err.
int runScript(Game& game, const std::string& text, std::ostream& out, std::ostream& err);
// The same for a stream (`--script -`): each line runs as soon as it has come, so a stream
// that stays open makes progress; a bad line stops it there.
int runScriptStream(Game& game, int fd, std::ostream& out, std::ostream& err);

// Plays the game by itself, headless, from wherever it is to the final scene: 0 there, 1 (with
// the scene and what it waited at in `why`) when it got stuck.
int autoplayToTheEnd(Game& game, std::string& why);
// The same until `done` says so (checked before every frame), half an hour of play at most.
// A finger still held (a script that stopped mid-gesture) is lifted first.
int autoplayUntil(Game& game, const std::function<bool(plat::World&)>& done, std::string& why);

int runFromCommandLine(int argc, char** argv);

#ifdef __EMSCRIPTEN__
// The game the page's script asks about (page_hooks.cpp): its state and what it offers now.
void showToPage(Game& game);
#endif

}  // namespace app

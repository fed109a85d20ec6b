#pragma once
// Drives the real game through the headless player, in this process.
#include <functional>
#include <string>
#include <vector>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "platform/data/registry.h"
#include "platform/scene/world.h"

namespace testing_support {

struct PlayOptions {
    std::string assetsDir;  // empty: the game's own assets
    std::string dataDir;    // empty: a fresh folder for this run
    std::string settingsFile;  // empty: the assets' deployment settings
    bool liveWeb = false;      // the real web client (tests point it at their own loopback server)
    int scene = -1;
    std::string ads;  // --ads: empty, "none" or "house"
    int windowW = 1280, windowH = 720;  // the window the game believes it has
    bool flourishes = true;  // the drawn-only flourishes (off: --no-flourishes)
    bool oneSwitch = false;  // --one-switch
    bool withRecorder = true;  // adds the "StepRecorder" stand-in controller to the registry
    std::function<void(plat::Registry&)> extraComponents;  // a test's own components, after the recorder
    std::function<std::unique_ptr<plat::SpeechEngine>()> speechEngine;  // a voice for the ticket desk
    std::string language;  // --language: empty, the environment's
};

struct PlayResult {
    int code = 0;                       // the script's exit code (0, 1 or 2), or 1 if it did not start
    std::string out, err;               // what print wrote, and the reasons of failures
    nlohmann::json state;               // the --dump-state object
    std::vector<std::string> warnings;  // faults of the scene set-up; scene tests want none
    std::string dataDir;
    std::vector<nlohmann::json> prints() const;  // the lines of `print`, parsed
};

PlayResult play(const std::string& script, const PlayOptions& o = {});

// A launch that stays open between scripts, for tests that look inside the world.
class Session {
public:
    explicit Session(const PlayOptions& o = {});
    ~Session();
    bool started() const { return started_; }
    const std::string& startError() const { return error_; }
    // Runs more script; answers the exit code. Output collects in out() and err().
    int run(const std::string& script);
    app::Game& game() { return *game_; }
    plat::World& world();
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }
    const std::vector<std::string>& warnings() const;
    nlohmann::json lastPrint() const;  // the last `print` line
    const std::string& dataDir() const { return dataDir_; }

private:
    std::unique_ptr<app::Game> game_;
    bool started_ = false;
    std::string error_, out_, err_, dataDir_;
};

// A fresh empty folder under the system's temporary folder, removed when the test program ends.
std::string freshDir(const std::string& tag);

// The fixtures folder of the tests (tests/fixtures).
std::string fixtures();

}  // namespace testing_support

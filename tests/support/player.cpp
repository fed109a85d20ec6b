/*
 * Runs the game in this process, without a window, in two ways. Session starts it in the
 * constructor, takes scripts one after another and quits it in the destructor; play does a whole
 * launch for a single script and returns what it left behind. Both turn PlayOptions into the app's
 * options, use a fresh folder when no data folder is named, and report a failed start as exit code
 * 1.
 */
#include "support/player.h"

#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>


#include "app/app.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace testing_support {

std::string freshDir(const std::string& tag) {
    // Kept until the test program ends (a test may look into a folder after its game has
    // gone), then removed with everything in it.
    static std::mutex guard;
    // A deque adds entries without moving the earlier ones, so TempDir need not be movable. The
    // lock covers calls from several threads.
    static std::deque<TempDir> made;
    std::lock_guard lock(guard);
    return made.emplace_back("test-" + tag).path();
}

std::string fixtures() { return std::string(AT_TESTS_DIR) + "/fixtures"; }

std::vector<nlohmann::json> PlayResult::prints() const {
    std::vector<nlohmann::json> v;
    std::istringstream in(out);
    std::string line;
    // Lines that do not start with a brace are passed over; a malformed one that does makes parse
    // throw.
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{') v.push_back(nlohmann::json::parse(line));
    return v;
}

Session::Session(const PlayOptions& o) {
    app::Options opts;
    opts.headless = true;
    opts.assetsDir = o.assetsDir;
    opts.settingsFile = o.settingsFile;
    opts.liveWeb = o.liveWeb;
    opts.dataDir = o.dataDir.empty() ? freshDir("data") : o.dataDir;
    opts.scene = o.scene;
    opts.ads = o.ads;
    opts.windowW = o.windowW;
    opts.windowH = o.windowH;
    opts.flourishes = o.flourishes;
    opts.speechEngine = o.speechEngine;
    opts.language = o.language;
    opts.oneSwitch = o.oneSwitch;
    // Both values are captured as copies, so the function does not depend on o, which may be a
    // temporary.
    opts.extraComponents = [recorder = o.withRecorder, extra = o.extraComponents](plat::Registry& reg) {
        if (recorder) registerRecorder(reg);
        if (extra) extra(reg);
    };
    dataDir_ = opts.dataDir;
    game_ = std::make_unique<app::Game>(opts);
    // A failed start is remembered, not thrown: run then answers 1 and the destructor skips quit.
    started_ = game_->start(error_);
}

Session::~Session() {
    if (started_) game_->quit();
}

int Session::run(const std::string& script) {
    if (!started_) return 1;
    std::ostringstream out, err;
    int code = app::runScript(*game_, script, out, err);
    // Output is added to that of earlier runs, so lastPrint may answer with a line from a previous
    // script when this one prints nothing.
    out_ += out.str();
    err_ += err.str();
    return code;
}

plat::World& Session::world() { return game_->world(); }

const std::vector<std::string>& Session::warnings() const { return game_->log().warnings(); }

nlohmann::json Session::lastPrint() const {
    std::istringstream in(out_);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{') last = line;
    return last.empty() ? nlohmann::json() : nlohmann::json::parse(last);
}

PlayResult play(const std::string& script, const PlayOptions& o) {
    PlayResult r;
    app::Options opts;
    opts.headless = true;
    opts.assetsDir = o.assetsDir;
    opts.settingsFile = o.settingsFile;
    opts.liveWeb = o.liveWeb;
    opts.dataDir = o.dataDir.empty() ? freshDir("data") : o.dataDir;
    opts.scene = o.scene;
    opts.ads = o.ads;
    opts.windowW = o.windowW;
    opts.windowH = o.windowH;
    opts.oneSwitch = o.oneSwitch;
    opts.flourishes = o.flourishes;
    opts.language = o.language;
    r.dataDir = opts.dataDir;
    opts.extraComponents = [recorder = o.withRecorder, extra = o.extraComponents](plat::Registry& reg) {
        if (recorder) registerRecorder(reg);
        if (extra) extra(reg);
    };
    app::Game game(opts);
    std::string error;
    if (!game.start(error)) {
        r.code = 1;
        r.err = error;
        r.warnings = game.log().warnings();
        return r;
    }
    std::ostringstream out, err;
    r.code = app::runScript(game, script, out, err);
    game.quit();
    r.out = out.str();
    r.err = err.str();
    // Taken after quit but before game goes out of scope, so this is the state of a game that has
    // already quit.
    r.state = game.dumpState();
    r.warnings = game.log().warnings();
    return r;
}

}  // namespace testing_support

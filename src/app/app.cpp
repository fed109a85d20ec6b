#include "app/app.h"
#include "app/autoplay.h"
#include "app/back_end.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/components.h"
#include "app/frame_stats.h"
#include "platform/data/json_file.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/house_ads.h"
#include "platform/sdk/local_ads.h"
#ifdef __EMSCRIPTEN__
#include "platform/backend/web/web_back_end.h"
#else
#include "platform/services/curl_web_client.h"
#include "platform/services/espeak_speech.h"
#endif
#include "platform/services/data_dir_lock.h"
#include "platform/services/desktop_device.h"
#include "platform/services/file_prefs.h"
#include "platform/services/headless_device.h"
#include "platform/services/paths.h"
#include "platform/services/silent_audio.h"
#include "platform/services/speech_clips.h"
#include "platform/services/stand_in_web_client.h"
#include "platform/view/front_end.h"
#include "platform/view/headless_front_end.h"
#include "shell/content/clips.h"
#include "shell/keepers/switch_play.h"
#include "shell/screens/level_cards.h"
#include "state/game_manager.h"
#include "state/language.h"

namespace app {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr size_t kMaxScriptBytes = 16u << 20;

bool parseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoi(s);
    return true;
}

// "1280x720": two whole numbers of pixels, from 1 to 16384.
bool parseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    if (x == std::string::npos || !parseInt(s.substr(0, x), w) || !parseInt(s.substr(x + 1), h)) return false;
    return w >= 1 && h >= 1 && w <= 16384 && h <= 16384;
}

constexpr const char* kHelp =
    "Airport Trip " AT_VERSION ": a gentle game for children of 3 to 6.\n"
    "\n"
    "usage: airport-trip [OPTION]...\n"
    "\n"
    "  --window WxH       the window's size in pixels (default 1280x720)\n"
    "  --data-dir DIR     where the open levels and the parent's choices are kept (default\n"
    "                     $XDG_DATA_HOME/airport-trip, else ~/.local/share/airport-trip)\n"
    "  --headless         play without a window, in frames of exactly 1/60 s (tests, QA)\n"
    "  --script FILE|-    play the lines of a script (- reads standard input)\n"
    "  --scene N|NAME     start in scene N (or the scene of that name) instead of the menu\n"
    "  --autoplay         the game plays itself: a demo in the window, headless to the end\n"
    "                     (after a --script, from where the script stopped)\n"
    "  --one-switch       one-switch play (kept for the next start): a light goes round the moves;\n"
    "                     space, Enter, a mouse button, a tap or a controller's A plays the lit one\n"
    "  --dump-state       print the game's state as one JSON line at the end\n"
    "  --offscreen        run the window's loop off screen (start-up measurements)\n"
    "  --assets DIR       play another assets folder\n"
    "  --settings FILE    another deployment settings file\n"
    "  --ads none|house   no ads, or the game's own house ads (default: none headless, else the settings')\n"
    "  --no-flourishes    leave out the drawn-only flourishes (lift, rings, ripples, cross-fades)\n"
    "  --frame-stats FILE a window run writes frames per second and the median, 99th percentile and\n"
    "                     worst frame of each scene to FILE (JSON) as it ends\n"
    "  --live-web         headless with the real web client (tests serve it from this machine)\n"
    "  --language CODE    show the words of this language (fr, pt_BR, ...) for this run, over the\n"
    "                     parent's choice and the desktop's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG)\n"
    "  --help, -h         this text\n"
    "  --version          the version\n"
    "\n"
    "Script lines (# starts a comment; X, Y in world units, y from -3 at the bottom to 3 at the top):\n"
    "  wait SECONDS | wait-scene N [TIMEOUT]\n"
    "  tap X Y | press X Y | move X Y [SECONDS] | release | drag X1 Y1 X2 Y2 [SECONDS]\n"
    "  tap-object NAME | drag-object NAME X Y [SECONDS] | key back|backspace|enter|switch | type TEXT\n"
    "  pad a|up|down|left|right | pause | resume\n"
    "  clock SECONDS (the wall clock moves on; the play-time limit counts it)\n"
    "  expect-scene N | expect-pref KEY VALUE | expect-log TEXT\n"
    "  print NAME | screenshot FILE\n"
    "  close-ads (from here on a parent closes each full-screen ad as soon as its close button shows)\n"
    "\n"
    "Exit codes: 0 fine, 1 an expect failed or the game could not start, 2 a bad option or script line.\n";

constexpr const char* kSeeHelp = " (airport-trip --help lists the options)";

// The installed game finds its assets beside itself (bin/../share/airport-trip), a build
// tree finds the source's assets folder.
std::string defaultAssets() {
    if (const char* env = std::getenv("AIRPORT_TRIP_ASSETS"); env && *env) return env;
    if (const std::string bin = plat::programDir(); !bin.empty()) {
        const std::string installed = bin + "/../share/airport-trip";
        if (std::ifstream(installed + "/scenes/index.json")) return installed;
    }
    return AT_ASSETS_DIR;
}

// The catalogues: the installed game's in the desktop's locale folder beside its share
// folder (bin/../share/locale), a build tree's in the build tree.
std::string defaultLocaleDir() {
    if (const char* env = std::getenv("AIRPORT_TRIP_LOCALE"); env && *env) return env;
    if (const std::string bin = plat::programDir(); !bin.empty()) {
        if (std::ifstream(bin + "/../share/airport-trip/scenes/index.json")) return bin + "/../share/locale";
    }
    return AT_LOCALE_DIR;
}

nlohmann::json gameStateJson() {
    auto& g = game::GameManager::Instance();
    return nlohmann::json{{"SelectionJ", g.SelectionJ},
                          {"ObjectsCounter2", g.ObjectsCounter2},
                          {"itemsCounter2", g.itemsCounter2},
                          {"ItemssCount2", g.ItemssCount2},
                          {"itemsCounter22", g.itemsCounter22},
                          {"BagsCounter", g.BagsCounter},
                          {"ItemsCount", g.ItemsCount},
                          {"ItemssCount", g.ItemssCount},
                          {"p1", g.p1},
                          {"p2", g.p2},
                          {"concatName", g.concatName},
                          {"solvep", g.solvep},
                          {"CounterK", g.CounterK},
                          {"Customer_Name", g.Customer_Name},
                          {"PassportNo", g.PassportNo},
                          {"SeatNo", g.SeatNo},
                          {"CusName", g.CusName},
                          {"TravelTo", g.TravelTo},
                          {"Weight", g.Weight},
                          {"Price", g.Price}};
}

}  // namespace

bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& v) {
            // A value is never empty and never the next option: "--data-dir --headless" is a slip.
            if (i + 1 >= argc || argv[i + 1][0] == '\0' || std::string_view(argv[i + 1]).starts_with("--")) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
            return true;
        }
        if (a == "--version") {
            o.version = true;
            return true;
        }
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--one-switch") {
            o.oneSwitch = true;
        } else if (a == "--no-flourishes") {
            o.flourishes = false;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--dump-state") {
            o.dumpState = true;
        } else if (a == "--data-dir") {
            if (!next(o.dataDir)) return false;
        } else if (a == "--scene") {
            if (!next(v)) return false;
            // A number is an index of assets/scenes/index.json; anything else a scene's name.
            if (!parseInt(v, o.scene)) {
                o.scene = -1;
                o.sceneName = v;
            }
        } else if (a == "--script") {
            if (!next(o.script)) return false;
            o.hasScript = true;
        } else if (a == "--assets") {
            if (!next(o.assetsDir)) return false;
        } else if (a == "--ads") {
            if (!next(o.ads)) return false;
            if (o.ads != "none" && o.ads != "house") {
                error = "--ads takes none or house, not \"" + o.ads + "\"";
                return false;
            }
        } else if (a == "--settings") {
            if (!next(o.settingsFile)) return false;
        } else if (a == "--frame-stats") {
            if (!next(o.frameStats)) return false;
        } else if (a == "--live-web") {
            o.liveWeb = true;
        } else if (a == "--language") {
            if (!next(v)) return false;
            o.language = plat::normalizedLanguage(v);
            if (o.language.empty()) {
                error = "--language takes a language code such as fr or pt_BR, not " + plat::quote(v, 40);
                return false;
            }
        } else if (a == "--window") {
            if (!next(v)) return false;
            if (!parseSize(v, o.windowW, o.windowH)) {
                error = "--window takes WIDTHxHEIGHT in pixels (e.g. 1280x720), not \"" + v + "\"";
                return false;
            }
        } else {
            error = "unknown option " + plat::quote(a, 40);
            return false;
        }
    }
    if (!o.frameStats.empty() && o.headless) {
        error = "--frame-stats measures the window's frames; a --headless run has none";
        return false;
    }
    return true;
}

const char* helpText() { return kHelp; }

Game::Game(Options o) : opts_(std::move(o)) {}

Game::~Game() {
    // The networks' and the analytics' threads end first: nothing answers a world that is gone.
    if (ads_) ads_->stop();
    if (analytics_) analytics_->finishChecks();
    world_.reset();  // components stop their sounds while the audio output still exists
    if (analytics_ && plat::AnalyticsSink::defaultInstance() == analytics_.get()) plat::AnalyticsSink::setDefaultInstance(nullptr);
    web_.reset();    // its worker stops before the queue it posts to goes
    screen_.reset();
}

bool Game::start(std::string& error) {
    // A new launch: the process-wide game state starts afresh.
    game::GameManager::ResetForNewLaunch();
    game::registerGameSounds();  // before a sound device opens
    if (opts_.assetsDir.empty()) opts_.assetsDir = defaultAssets();
    const bool defaultDataDir = opts_.dataDir.empty();
    if (defaultDataDir) opts_.dataDir = plat::userDataDir("airport-trip");
    // A family's progress is nobody else's business: a data dir the game makes is private.
    // One it cannot make is said once, here, and the game plays on keeping progress in memory.
    std::string why;
    const bool usable = plat::makePrivateDirs(opts_.dataDir, why);
    if (!usable)
        log_.warning("the data dir " + (opts_.dataDir.empty() ? std::string("(no home folder)") : opts_.dataDir) +
                     " cannot be used (" + why + "); progress is kept only until the game ends");

    // One game per data dir: a second one would overwrite the first one's unlocks.
    lock_ = std::make_unique<plat::DataDirLock>();
    if (usable) {
        const plat::DataDirLock::Result locked = lock_->acquire(opts_.dataDir);
        if (locked == plat::DataDirLock::Result::Busy) {
            error = lock_->message();
            return false;
        }
        if (locked == plat::DataDirLock::Result::Unavailable) log_.warning(lock_->message());
        else if (!lock_->warning().empty()) log_.warning(lock_->warning());
        if (defaultDataDir) adoptOldProgress();
    }

    if (usable) {
        auto prefs = std::make_unique<plat::FilePrefs>(opts_.dataDir);
        if (!prefs->loadError().empty()) log_.warning(prefs->loadError());
        // Progress that cannot be written stays in memory for the run; said once, not every time.
        prefs->onWriteFailed = [this](const std::string& why) {
            log_.warning(why + "; the game keeps it until it can be saved");
        };
#ifdef __EMSCRIPTEN__
        prefs_ = plat::web::keptInBrowser(std::move(prefs));
#else
        filePrefs_ = prefs.get();
        prefs_ = std::move(prefs);
#endif
    } else {
        prefs_ = std::make_unique<plat::MemoryPrefs>();
    }

    // The words: chosen before anything is built, so the first scene already shows them.
    const std::string locales = defaultLocaleDir();
    const std::string language = game::chosenLanguage(opts_.language, *prefs_, locales);
    if (!plat::setLanguage(language, locales, why)) log_.warning("the words stay English: " + why);
    if (!opts_.language.empty() && plat::language() != opts_.language && plat::language() == "en")
        log_.debug("language: there are no words for " + opts_.language + "; they stay English");

    // The settings come first: the web client is made by them.
    const std::string settings =
        opts_.settingsFile.empty() ? opts_.assetsDir + "/settings/deployment.json" : opts_.settingsFile;
    // Looked for, not opened: opening a FIFO would wait for a writer. What it is, is the
    // reader's to tell.
    if (!opts_.settingsFile.empty() && ::access(settings.c_str(), F_OK) != 0) {
        error = "cannot read the settings file " + settings;
        return false;
    }
    if (!game::loadDeployment(settings, deployment_, error)) return false;

    // The scenes are read while the SDL back end may still be loading (BackEndAhead): no
    // thread is started before the sound device below, as starting one waits for the loader.
    registerAllComponents(registry_);
    if (opts_.extraComponents) opts_.extraComponents(registry_);
    scenes_ = std::make_unique<plat::SceneLibrary>(opts_.assetsDir + "/scenes", registry_);
    if (!scenes_->open(error)) return false;
    if (!game::loadTrip(opts_.assetsDir + "/scenes/levels.json", *scenes_, trip_, error)) return false;
    game::layLevelSelection(*scenes_, trip_);

#ifdef __EMSCRIPTEN__
    // A page plays as without a network: the cross-promotion keeps its stand-ins, nothing is
    // fetched and nothing decoded.
    {
#else
    // What the picture libraries warn of is the log's, handed over on the main thread (the
    // decoder runs on the web client's workers).
    decoder_ = std::make_unique<BackEndPictureDecoder>([this](const std::string& line) {
        queue_.post(plat::MainQueue::kLasting, [this, line] { log_.debug("picture: " + line); });
    });
    if (opts_.headless && !opts_.liveWeb) {
#endif
        auto web = std::make_unique<plat::StandInWebClient>(queue_, decoder_.get());  // plays as without a network
        standInWeb_ = web.get();
        web_ = std::move(web);
    }
#ifndef __EMSCRIPTEN__
    else {
        plat::CurlWebClient::Limits limits;
        limits.allowLoopbackHttp = deployment_.web.testLoopbackHttp;
        limits.userAgent = std::string("AirportTrip/") + AT_VERSION + " (desktop)";
        web_ = std::make_unique<plat::CurlWebClient>(queue_, limits, decoder_.get());
    }
#endif
    if (opts_.headless) {
        auto d = std::make_unique<plat::HeadlessDevice>();
        headlessDevice_ = d.get();
        device_ = std::move(d);
        audio_ = std::make_unique<plat::SilentAudio>();
    } else {
#ifdef __EMSCRIPTEN__
        device_ = plat::web::makeDevice();
        // A page keeps no rendered clips: its files are memory.
        const std::string cache;
#else
        auto d = std::make_unique<plat::DesktopDevice>();
        desktopDevice_ = d.get();
        device_ = std::move(d);
        // No sound device is no fault: the game plays on silently and says so once.
        // The clips are kept rendered in the user's cache folder: the next launch plays at once.
        const std::string cache = plat::userCacheDir("airport-trip");
#endif
        const plat::sdl::BackEnd* backEnd = sdlBackEnd(error);
        if (!backEnd) return false;
        audio_ = backEnd->openAudio([](const std::string& line) { std::cerr << "airport-trip: " << line << "\n"; },
                                    cache.empty() ? cache : cache + "/clips");
    }
    // The voice: nothing is loaded or spoken until the ticket desk asks for its words.
    auto voiceSays = [this](const std::string& line) {
        queue_.post(plat::MainQueue::kLasting, [this, line] { log_.debug(line); });
    };
    if (opts_.headless && opts_.speechEngine) {
        speech_ = std::make_unique<plat::SpeechClips>(opts_.speechEngine(), usable ? opts_.dataDir + "/speech" : "",
                                                      audio_->outputRate(), audio_->outputChannels(), voiceSays);
    }
#ifndef __EMSCRIPTEN__
    // (A web page has no voice: eSpeak NG is a library of the desktop's.)
    else if (!opts_.headless) {
        const std::string cache = plat::userCacheDir("airport-trip");
        speech_ = std::make_unique<plat::SpeechClips>(std::make_unique<plat::EspeakSpeech>(), cache.empty() ? cache : cache + "/speech",
                                                      audio_->outputRate(), audio_->outputChannels(), voiceSays);
    }
#endif

#ifndef __EMSCRIPTEN__
    // The frame never waits on the disk: the file is flushed and put in place behind it.
    if (filePrefs_) filePrefs_->writeBehind();
#endif

    world_ = std::make_unique<plat::World>(
        plat::Services{&log_, prefs_.get(), device_.get(), audio_.get(), &queue_, web_.get(), speech_.get()});
    world_->random().seed(opts_.seed);
    world_->setViewportSize(opts_.windowW, opts_.windowH);
    world_->setFlourishes(opts_.flourishes);
    world_->setSceneSource(scenes_.get());
    world_->provide(&deployment_);
    world_->provide(&trip_);
    if (!startAds(error)) return false;
    if (opts_.oneSwitch) game::setOneSwitch(*world_, true);
    launchStartUp(*world_);
    int first = opts_.scene >= 0 ? opts_.scene : 0;
    if (!opts_.sceneName.empty() && (first = scenes_->sceneIndex(opts_.sceneName)) < 0) {
        error = "there is no scene named " + plat::quote(opts_.sceneName, 40) + " in " + opts_.assetsDir + "/scenes/index.json";
        badOption_ = true;
        return false;
    }
    if (first >= scenes_->sceneCount()) {
        error = "there is no scene " + std::to_string(first) + " (the game has " +
                std::to_string(scenes_->sceneCount()) + ")";
        badOption_ = true;
        return false;
    }
    return world_->loadSceneNow(first, &error);
}

// Before the data dir was the user's data folder, progress was kept in AirportTrip/AirportTrip
// under it; a family that upgrades keeps its open levels.
void Game::adoptOldProgress() {
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) base = std::string(x) + "/";
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.local/share/";
    else return;
    const std::string old = base + "AirportTrip/AirportTrip";
    std::string why;
    switch (plat::moveFileOnce(old + "/prefs.json", opts_.dataDir + "/prefs.json", why)) {
        case plat::MoveResult::Nothing: return;
        case plat::MoveResult::Failed:
            log_.warning("the progress kept in " + old + " could not be moved to " + opts_.dataDir + ": " + why);
            return;
        case plat::MoveResult::Moved:
            log_.debug("the progress kept in " + old + " moved to " + opts_.dataDir);
            // The old folders go too, once nothing else is in them.
            ::rmdir(old.c_str());
            ::rmdir((base + "AirportTrip").c_str());
            return;
    }
}

bool Game::startAds(std::string& /*error*/) {
    // The analytics of this launch: JSON lines in the data dir.
    analytics_ = std::make_unique<plat::JsonLinesAnalytics>(opts_.dataDir + "/analytics.jsonl");
    analytics_->onWriteFailed = [this](const std::string& why) { log_.debug("analytics not written: " + why); };
    plat::AnalyticsSink::setDefaultInstance(analytics_.get());

    const game::AdSettings& a = deployment_.ads;
    adsName_ = !opts_.ads.empty() ? opts_.ads : opts_.headless ? "none" : a.network;
    if (!a.standIn.fill) adsName_ = "none";
    // Headless frames are exact: the networks' answers then come at the same frame every run.
    const bool settle = opts_.headless;
    if (adsName_ == "house") {
        // Broken cards cost the ads, never the game: it plays on without them and says why.
        auto house = std::make_unique<plat::ads::HouseAds>(settle, a.standIn.loadDelay);
        std::string why;
        if (house->open(opts_.assetsDir + "/ads/house.json", *world_, why)) {
            house->attach(*world_);
            ads_ = std::move(house);
        } else {
            log_.warning("the house ads are off: " + why);
            adsName_ = "none";
        }
    }
    if (!ads_) {
        ads_ = std::make_unique<plat::ads::NoAds>(settle, a.standIn.loadDelay);
    }
    networks_.primary = ads_.get();
    networks_.second = ads_.get();
    networks_.name = adsName_;
    world_->provide(&networks_);
    return true;
}

void Game::frame(double dt, const plat::InputEvents& in) {
    if (filePrefs_) filePrefs_->poll();
    if (ads_) ads_->advance(dt);
    world_->frame(dt, in);
    if (watcher_) watcher_();
}

bool Game::screenshot(const std::string& path, std::string& error) {
    if (!screen_)
        screen_ = std::make_unique<plat::HeadlessFrontEnd>(
            world_->viewportWidth(), world_->viewportHeight(),
            [this](int w, int h, std::string& why) -> std::unique_ptr<plat::FrontEnd> {
                const plat::sdl::BackEnd* backEnd = sdlBackEnd(why);
                return backEnd ? backEnd->openOffscreen(w, h, &log_, why) : nullptr;
            });
    plat::DrawList list;
    world_->collectDrawList(list);
    return screen_->screenshot(list, path, &error);
}

void Game::quit() {
    if (quitDone_ || !world_) return;
    quitDone_ = true;
    auto handlers = world_->onQuit;
    for (auto& f : handlers)
        if (f) f();
}

void Game::leaveToProcessEnd() {
    if (scenes_) scenes_->leaveToProcessEnd();
}

bool Game::quitRequested() const { return device_ && device_->quitRequested(); }

nlohmann::json Game::analyticsJson() const {
    nlohmann::json events = nlohmann::json::array();
    if (analytics_)
        for (const plat::AnalyticsEvent& e : analytics_->sent()) events.push_back(nlohmann::json::parse(plat::JsonLinesAnalytics::lineOf(e)));
    return events;
}

nlohmann::json Game::adsJson() const {
    nlohmann::json j{{"network", adsName_}, {"requested", nlohmann::json::array()}, {"shown", nlohmann::json::array()}};
    if (ads_) {
        j["requested"] = ads_->journal().requested;
        j["shown"] = ads_->journal().shown;
    }
    return j;
}

// The move the switch's light is on: what it is, the thing's place and where it goes.
nlohmann::json Game::litJson() const {
    const game::Offer* o = game::litMove(*world_);
    if (!o) return nullptr;
    auto at = [](plat::Vec3 p) { return nlohmann::json::array({p.x, p.y}); };
    nlohmann::json j{{"what", o->what}, {"from", at(o->from)}};
    if (o->kind == game::Offer::Drag) j["to"] = at(o->to);
    return j;
}

nlohmann::json Game::dumpState() const {
    nlohmann::json prefs = nlohmann::json::object();
    for (auto& [k, v] : prefs_->all()) prefs[k] = v;
    return nlohmann::json{{"scene", world_->sceneIndex()},
                          {"sceneName", world_->sceneName()},
                          {"time", world_->time()},
                          {"game", gameStateJson()},
                          {"prefs", prefs},
                          {"log", log_.lines()},
                          {"logDropped", log_.dropped()},
                          {"analytics", analyticsJson()},
                          {"ads", adsJson()},
                          {"lit", litJson()}};
}

// The window's loop, one frame at a time: a desktop runs it in a loop of its own, a web page
// once for each frame the browser shows. Everything it keeps lives here, on the heap.
struct Game::WindowLoop {
    struct Finished {
        int scene = -1;
        std::string name;
        double work = 0;
        bool shown = false;
    };
    Game& game;
    std::unique_ptr<plat::FrontEnd> window;
    struct Attached {
        plat::DesktopDevice* device = nullptr;
        ~Attached() {
            if (device) device->onFullScreen = device->onCursorVisible = nullptr;
        }
    } attached;
    long exitAfter = 0;
    long drawn = 0;
    FrameStats stats;
    bool measuring = false;
    Finished finished;  // the frame before, whose length shows when the next one starts
    plat::InputEvents input;
    plat::DrawList list;
    std::unique_ptr<Autoplay> bot;
    double period = 1.0 / 60.0;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double spent = 0;  // the last frame's work, in seconds
    bool playedAhead = false;  // the first frame was played before the window opened

    // One frame; false when the game is over.
    bool step() {
        plat::FrontEnd& screen = *window;
        plat::World& world = *game.world_;
        if (game.quitRequested()) return false;
        input.clear();
        screen.poll(input);
        for (auto& e : input)
            if (e.kind == plat::InputKind::Quit) return false;
        auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (measuring && finished.scene >= 0)
            stats.frame(finished.scene, finished.name, dt, finished.work, finished.shown);
        // A stall never makes the choreography jump.
        if (dt > 1.0 / 30.0) dt = 1.0 / 30.0;
        if (dt <= 0) dt = kFrame;
        // The frame played before the window opened is shown as it is, when nothing but the
        // window's opening came in meanwhile (a driver hides and shows it once) and its pixels
        // are the size that frame was played at.
        const bool ahead = playedAhead && !bot && onlyOpening() && world.viewportWidth() == screen.width() &&
                           world.viewportHeight() == screen.height();
        playedAhead = false;
        world.setViewportSize(screen.width(), screen.height());
        if (!ahead) {
            if (bot && !world.paused()) {
                bot->next(world, dt, input);
                if (bot->stuck()) {
                    game.log_.warning("autoplay stopped: " + bot->why());
                    bot.reset();
                }
            }
            game.frame(dt, input);
        }
        world.collectDrawList(list);
        const bool shown = screen.show(list);
        spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
        finished.scene = world.sceneIndex();
        finished.name = world.sceneName();  // the same text most frames: no new allocation
        finished.work = spent;
        finished.shown = shown;
        if (exitAfter > 0 && ++drawn >= exitAfter) {
            // Whoever timed the start (the start-up benchmark) hears the moment the frames were on
            // the screen, and the processor time spent to then, before the tidy exit.
            rusage used{};
            getrusage(RUSAGE_SELF, &used);
            const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
            std::printf("frames shown cpu_ms=%.1f\n", ms(used.ru_utime) + ms(used.ru_stime));
            std::fflush(stdout);
            return false;
        }
        return true;
    }

    bool onlyOpening() const {
        for (const plat::InputEvent& e : input)
            if (e.kind != plat::InputKind::Pause && e.kind != plat::InputKind::Resume) return false;
        return input.empty() || input.back().kind == plat::InputKind::Resume;
    }

    // After the last frame: the quitting event, and the statistics written. The exit code.
    int finish() {
        game.quit();
        if (!measuring) return 0;
        if (finished.scene >= 0) {
            const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - last).count();
            stats.frame(finished.scene, finished.name, dt, finished.work, finished.shown);
        }
        std::string error;
        if (!stats.write(game.opts_.frameStats, error)) {
            std::cerr << "airport-trip: " << plat::printable(error) << "\n";
            return 1;
        }
        return 0;
    }
};

int Game::runWindow() {
    plat::WindowOptions wo;
    wo.log = &log_;
    wo.width = opts_.windowW;
    wo.height = opts_.windowH;
    wo.offscreenOk = opts_.offscreen;
#ifndef __EMSCRIPTEN__
    // The menu's pictures, drawn once and kept: the next launch uploads them as they are.
    if (const std::string cache = plat::userCacheDir("airport-trip"); !cache.empty()) wo.pictureCache = cache + "/pictures";
#endif
    std::string error;
    // The first frame is played before the window opens: the pictures drawn while it opens
    // are then the very ones that frame shows (a button's pulse, the traveller's shadow).
    frame(kFrame, {});
    plat::DrawList first;
    world_->collectDrawList(first);
    const std::unique_ptr<WindowLoop> loop(new WindowLoop{.game = *this});
    loop->playedAhead = true;
    const plat::sdl::BackEnd* backEnd = sdlBackEnd(error);
    loop->window = backEnd ? backEnd->openWindow(wo, error, &first) : nullptr;
    if (!loop->window) {
        std::cerr << "airport-trip: " << error << "\n";
        return 1;
    }
    plat::FrontEnd& screen = *loop->window;
    first.items.clear();
    // Full screen and the cursor go to the window while it is open.
    if (desktopDevice_) {
        loop->attached.device = desktopDevice_;
        desktopDevice_->onFullScreen = [&screen](bool on) { screen.setFullScreen(on); };
        desktopDevice_->onCursorVisible = [&screen](bool on) { screen.setCursorVisible(on); };
    }
    // AIRPORT_TRIP_EXIT_AFTER_FRAMES=N stops after N drawn frames (start-up measurements).
    if (const char* n = std::getenv("AIRPORT_TRIP_EXIT_AFTER_FRAMES"); n && *n) loop->exitAfter = std::strtol(n, nullptr, 10);
    // The frame statistics' file is made now, so a path that cannot be written is told at once.
    loop->measuring = !opts_.frameStats.empty();
    if (loop->measuring && !std::ofstream(opts_.frameStats, std::ios::trunc)) {
        std::cerr << "airport-trip: cannot write the frame statistics to " << plat::printable(opts_.frameStats) << ": "
                  << std::strerror(errno) << "\n";
        return 1;
    }
    if (opts_.autoplay) loop->bot = std::make_unique<Autoplay>();
    loop->period = 1.0 / screen.refreshRate();
#ifdef __EMSCRIPTEN__
    // The browser paces the frames; the loop and the game stay until the page goes.
    showToPage(*this);
    plat::web::runMainLoop([loop = loop.get(), told = false]() mutable {
        const bool going = loop->step();
        if (!told) plat::web::firstFrameShown();
        told = true;
        if (!going) loop->finish();
        return going;
    });
#else
    // Frames never come faster than the display shows them: when present() does not wait
    // (no vsync, or a driver that ignores it, or a frame like the last one not shown again)
    // the loop sleeps out the rest of the frame.
    while (loop->step()) {
        if (world_->paused()) screen.sleep(0.05);  // left alone: a still picture needs no hurry
        else if (loop->spent < 0.75 * loop->period) screen.sleep(loop->period - loop->spent);
    }
    return loop->finish();
#endif
}

int autoplayUntil(Game& game, const std::function<bool(plat::World&)>& done, std::string& why) {
    plat::World& w = game.world();
    Autoplay bot;
    plat::InputEvents in;
    if (w.pointerHeld()) {
        const plat::Vec2 at = w.pointerScreen();
        in.push_back(plat::InputEvent{plat::InputKind::PointerUp, at.x, at.y});
        game.frame(kFrame, in);
    }
    // Half an hour of play at the most: the whole trip takes a few minutes.
    for (long i = 0; i < 30L * 60 * 60 && !game.quitRequested(); ++i) {
        if (done(w)) return 0;
        in.clear();
        bot.next(w, kFrame, in);
        if (bot.stuck()) {
            why = bot.why();
            return 1;
        }
        game.frame(kFrame, in);
    }
    if (done(w)) return 0;
    why = "scene " + std::to_string(w.sceneIndex()) + " (" + w.sceneName() + "): not done within half an hour" +
          (bot.lastMove().empty() ? "" : ", the last move \"" + bot.lastMove() + "\"");
    return 1;
}

int autoplayToTheEnd(Game& game, std::string& why) {
    plat::World& w = game.world();
    const int finalScene = w.sceneSource() ? w.sceneSource()->sceneIndex("FinalScene") : -1;
    return autoplayUntil(game, [finalScene](plat::World& world) { return world.sceneIndex() == finalScene; }, why);
}

int runFromCommandLine(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseArgs(argc, argv, o, error)) {
        std::cerr << "airport-trip: " << plat::printable(error) << kSeeHelp << "\n";
        return 2;
    }
    if (o.help) {
        std::cout << kHelp;
        return 0;
    }
    if (o.version) {
        std::cout << "airport-trip " AT_VERSION "\n";
        return 0;
    }
#ifndef __EMSCRIPTEN__
    // A game with a window or a sound device needs the SDL back end: it loads (the shared
    // libraries behind it, linked) while the game below is built.
    std::optional<BackEndAhead> ahead;
    if (!o.headless) ahead.emplace();
#endif
    std::string script;
    if (o.hasScript && o.script != "-") {
        switch (plat::readRegularFile(o.script, kMaxScriptBytes, script, error)) {
            case plat::FileRead::Ok: break;
            case plat::FileRead::Missing:
                std::cerr << "airport-trip: cannot read the script " << plat::printable(o.script) << "\n";
                return 2;
            case plat::FileRead::Failed:
                std::cerr << "airport-trip: the script " << plat::printable(error)
                          << (error.find("not a regular file") != std::string::npos ? " (--script - reads a stream)" : "")
                          << "\n";
                return 2;
        }
    }
    // A window needs a display: said before anything starts (sound, the data dir).
    if (!o.headless && !o.offscreen) {
        const plat::sdl::BackEnd* backEnd = sdlBackEnd(error);
        if (!backEnd || !backEnd->displayAvailable(error)) {
            std::cerr << "airport-trip: " << error << "\n";
            return 1;
        }
    }
    // On the heap: a web page's loop outlives this call's stack.
    const auto kept = std::make_unique<Game>(o);
    Game& game = *kept;
    game.log().echo = [](const std::string& kind, const std::string& line) {
        if (kind != "log") std::cerr << kind << ": " << line << "\n";
    };
    if (!game.start(error)) {
        std::cerr << "airport-trip: " << plat::printable(error) << "\n";
        return game.badOption() ? 2 : 1;
    }
    int code = 0;
    if (o.hasScript) {
        code = o.script == "-" ? runScriptStream(game, STDIN_FILENO, std::cout, std::cerr)
                               : runScript(game, script, std::cout, std::cerr);
        // With --autoplay the bot takes over where the script stopped and plays to the end.
        if (code == 0 && o.autoplay) {
            std::string why;
            code = autoplayToTheEnd(game, why);
            if (code != 0) std::cerr << "airport-trip: autoplay gave up after the script: " << why << "\n";
        }
        game.quit();
    } else if (o.headless && o.autoplay) {
        std::string why;
        code = autoplayToTheEnd(game, why);
        if (code != 0) std::cerr << "airport-trip: autoplay gave up: " << why << "\n";
        game.quit();
    } else if (o.headless) {
        // Without a script the headless game runs until it quits, ten minutes at most.
        for (int i = 0; i < 36000 && !game.quitRequested(); ++i) game.frame(kFrame, {});
        game.quit();
    } else {
        code = game.runWindow();
    }
    if (o.dumpState)
        std::cout << game.dumpState().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    game.leaveToProcessEnd();
    return code;
}

}  // namespace app

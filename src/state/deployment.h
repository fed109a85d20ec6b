#pragma once
// What differs between one release of the game and another, read once at launch from
// assets/settings/deployment.json: the store's addresses, the ad networks' ids and the
// cross-promotion list. Scenes read the typed fields (`deployment(world()).store.rateUs`).
#include <array>
#include <string>
#include <vector>

#include "platform/scene/world.h"

namespace game {

struct StoreSettings {
    std::string page;    // the game's page in the store (the menu's rate button)
    std::string rateUs;  // where a parent leaves a review (the level end's rate button)
};

enum class BannerSize { Banner, SmartBanner };  // standard size; adaptive width
enum class ScreenPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdSettings {
    bool testMode = true;                        // the networks' published test ads
    std::array<std::string, 3> interstitialIds;  // the three interstitial slots, in order
    std::array<std::string, 2> bannerIds;        // banner 1 and banner 2
    std::string bigBannerId;                     // the medium rectangle
    std::string rewardedId;
    std::string secondNetworkGameId;
    BannerSize bannerType = BannerSize::Banner;
    std::array<ScreenPosition, 2> bannerPositions{ScreenPosition::Top, ScreenPosition::Bottom};
    bool twoBanners = false;  // also show banner 2
    // Which networks serve the ads on this machine: "house" (the studio's own cards, in
    // assets/ads/) or "none" (as a device without a network: every load fails).
    std::string network = "house";
    struct StandIn {          // the stand-in network of desktop builds and tests
        double loadDelay = 0.5;  // seconds until an ad has loaded
        bool fill = true;        // false: every load fails, as without a network
    } standIn;
};

struct PromotedGame {
    std::string name;
    std::string imageUrl;   // its picture
    std::string textUrl;    // a text holding the address its button opens
    std::string statusUrl;  // a status text
};

struct WebSettings {
    // Plain http to this machine (127.0.0.1, ::1, localhost) is fetched too: only for tests
    // that serve the promoted games from a server of their own. Everything else is https.
    bool testLoopbackHttp = false;
};

struct Deployment {
    std::string packageId;
    StoreSettings store;
    AdSettings ads;
    std::vector<PromotedGame> crossPromotion;  // in button order
    WebSettings web;
    // A grown-up passes a small card before anything opens outside the game (store pages,
    // other games' pages). Only a build for grown-ups would switch it off.
    bool grownUpGate = true;
};

// Reads the settings from JSON text. False with a message naming `file` and the place
// ("deployment.json: line 3, column 5: syntax error", "deployment.json: store > page: expected
// a text"); `out` is left as it was.
bool parseDeployment(const std::string& text, const std::string& file, Deployment& out, std::string& error);
// The file, or the defaults when there is none (a test's assets folder may have no settings).
bool loadDeployment(const std::string& path, Deployment& out, std::string& error);

// The settings the launch provided to the world; the defaults when it provided none.
const Deployment& deployment(const plat::World& world);

}  // namespace game

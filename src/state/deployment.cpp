/*
 * Turns the deployment settings file into a typed Deployment. loadDeployment fetches the text and
 * hands it to parseDeployment, which runs read over the parsed JSON; read describes the file as
 * nested tables of key and lambda, and the reader calls the lambda of each key it meets. A
 * complaint anywhere inside is thrown and comes back as false with a message. Scenes then get the
 * result through deployment(world).
 */
#include "state/deployment.h"

#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"
#include "state/file_reader.h"

namespace game {
namespace {

using json = nlohmann::json;
using Reader = FileReader;

// Far more than a deployment's few dozen settings.
constexpr size_t kMaxFileBytes = 1u << 20;

// This order is also the order in which a refused value's message lists the choices.
const std::vector<std::pair<const char*, ScreenPosition>> kPositions = {
    {"Top", ScreenPosition::Top},         {"Bottom", ScreenPosition::Bottom},
    {"TopLeft", ScreenPosition::TopLeft}, {"TopRight", ScreenPosition::TopRight},
    {"BottomLeft", ScreenPosition::BottomLeft}, {"BottomRight", ScreenPosition::BottomRight},
    {"Center", ScreenPosition::Center}};

// Starts from the defaults, so a key left out of the file keeps its default, while an unknown key
// ends the read.
Deployment read(const json& root) {
    Deployment d;
    Reader r;
    AdSettings& a = d.ads;
    r.object(root, {
        {"packageId", [&](const json& v) { d.packageId = r.text(v); }},
        {"store", [&](const json& v) {
             r.object(v, {{"page", [&](const json& x) { d.store.page = r.text(x); }},
                          {"rateUs", [&](const json& x) { d.store.rateUs = r.text(x); }}});
         }},
        {"ads", [&](const json& v) {
             // The id and position lists need an exact length, checked before the first entry is
             // read, so i always fits the fixed arrays.
             r.object(v, {
                 {"testMode", [&](const json& x) { a.testMode = r.flag(x); }},
                 {"interstitialIds", [&](const json& x) { r.each(x, 3, [&](const json& e, size_t i) { a.interstitialIds[i] = r.text(e); }); }},
                 {"bannerIds", [&](const json& x) { r.each(x, 2, [&](const json& e, size_t i) { a.bannerIds[i] = r.text(e); }); }},
                 {"bigBannerId", [&](const json& x) { a.bigBannerId = r.text(x); }},
                 {"rewardedId", [&](const json& x) { a.rewardedId = r.text(x); }},
                 {"secondNetworkGameId", [&](const json& x) { a.secondNetworkGameId = r.text(x); }},
                 {"bannerType", [&](const json& x) {
                      // BannerSize is spelled out because a braced list gives the template nothing
                      // to deduce it from; kPositions below has a type that does.
                      a.bannerType = r.choice<BannerSize>(x, {{"Banner", BannerSize::Banner}, {"SmartBanner", BannerSize::SmartBanner}});
                  }},
                 {"bannerPositions", [&](const json& x) {
                      r.each(x, 2, [&](const json& e, size_t i) { a.bannerPositions[i] = r.choice(e, kPositions); });
                  }},
                 {"twoBanners", [&](const json& x) { a.twoBanners = r.flag(x); }},
                 {"network", [&](const json& x) {
                      a.network = r.text(x);
                      // Kept as text, so the allowed names are checked by hand. Failing inside the
                      // key's lambda makes the message begin with "ads > network".
                      if (a.network != "house" && a.network != "none") r.fail("\"" + a.network + "\" is none of house, none");
                  }},
                 {"standIn", [&](const json& x) {
                      r.object(x, {{"loadDelay", [&](const json& y) { a.standIn.loadDelay = r.number(y, 0, 60); }},
                                   {"fill", [&](const json& y) { a.standIn.fill = r.flag(y); }}});
                  }},
             });
         }},
        {"grownUpGate", [&](const json& v) { d.grownUpGate = r.flag(v); }},
        {"web", [&](const json& v) {
             r.object(v, {{"testLoopbackHttp", [&](const json& x) { d.web.testLoopbackHttp = r.flag(x); }}});
         }},
        {"crossPromotion", [&](const json& v) {
             // 0 accepts a list of any length, even an empty one. Each entry fills a new g, so a
             // field it leaves out stays empty rather than repeating the previous game's.
             r.each(v, 0, [&](const json& e, size_t) {
                 PromotedGame g;
                 r.object(e, {{"name", [&](const json& x) { g.name = r.text(x); }},
                              {"imageUrl", [&](const json& x) { g.imageUrl = r.text(x); }},
                              {"textUrl", [&](const json& x) { g.textUrl = r.text(x); }},
                              {"statusUrl", [&](const json& x) { g.statusUrl = r.text(x); }}});
                 d.crossPromotion.push_back(std::move(g));
             });
         }},
    });
    return d;
}

}  // namespace

bool parseDeployment(const std::string& text, const std::string& file, Deployment& out, std::string& error) {
    // read builds a separate Deployment that is assigned to out only once it is complete, which is
    // why a failure leaves out untouched.
    return readSettingsText(text, file, out, error, [](const json& root) { return read(root); });
}

bool loadDeployment(const std::string& path, Deployment& out, std::string& error) {
    // The path doubles as the file name in messages. A missing file counts as success and resets
    // out to the defaults; one that can't be read gives false.
    return loadSettingsFile(path, kMaxFileBytes, out, error, parseDeployment);
}

const Deployment& deployment(const plat::World& world) { return providedOrNone<Deployment>(world); }

}  // namespace game

#include "state/deployment.h"

#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"

namespace game {
namespace {

using json = nlohmann::json;

// Far more than a deployment's few dozen settings.
constexpr size_t kMaxFileBytes = 1u << 20;

// A value as the message shows it: short, and escaped.
std::string shown(const json& v) { return plat::printable(v.dump(-1, ' ', false, json::error_handler_t::replace), 40); }

struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Walks the file's objects, naming the place ("ads > bannerIds > [1]") in every complaint.
class Reader {
public:
    [[noreturn]] void fail(const std::string& what) const {
        std::string at;
        for (const std::string& p : path_) at += (at.empty() ? "" : " > ") + p;
        throw Bad(at.empty() ? what : at + ": " + what);
    }

    // Each key of the object must be one of `fields`; each reads its value.
    void object(const json& v, const std::map<std::string, std::function<void(const json&)>>& fields) {
        if (!v.is_object()) fail("expected an object of settings");
        for (auto& [key, value] : v.items()) {
            auto it = fields.find(key);
            if (it == fields.end()) {
                std::string known;
                for (auto& [k, f] : fields) known += (known.empty() ? "" : ", ") + k;
                fail(plat::quote(key) + " is not a setting here (" + known + ")");
            }
            path_.push_back(key);
            it->second(value);
            path_.pop_back();
        }
    }
    template <class F>
    void each(const json& v, size_t exactly, F&& f) {
        if (!v.is_array()) fail("expected a list");
        if (exactly && v.size() != exactly) fail("expected a list of " + std::to_string(exactly));
        for (size_t i = 0; i < v.size(); ++i) {
            path_.push_back("[" + std::to_string(i) + "]");
            f(v[i], i);
            path_.pop_back();
        }
    }
    std::string text(const json& v) const {
        if (!v.is_string()) fail("expected a text, not " + shown(v));
        return v.get<std::string>();
    }
    bool flag(const json& v) const {
        if (!v.is_boolean()) fail("expected true or false, not " + shown(v));
        return v.get<bool>();
    }
    double number(const json& v, double lo, double hi) const {
        if (!v.is_number()) fail("expected a number, not " + shown(v));
        double d = v.get<double>();
        if (d < lo || d > hi) {
            std::ostringstream range;
            range << "expected a number from " << lo << " to " << hi;
            fail(range.str());
        }
        return d;
    }
    template <class E>
    E choice(const json& v, const std::vector<std::pair<const char*, E>>& names) const {
        std::string s = text(v), known;
        for (auto& [n, e] : names) {
            if (s == n) return e;
            known += (known.empty() ? "" : ", ") + std::string(n);
        }
        fail(plat::quote(s) + " is none of " + known);
    }

private:
    std::vector<std::string> path_;
};

const std::vector<std::pair<const char*, ScreenPosition>> kPositions = {
    {"Top", ScreenPosition::Top},         {"Bottom", ScreenPosition::Bottom},
    {"TopLeft", ScreenPosition::TopLeft}, {"TopRight", ScreenPosition::TopRight},
    {"BottomLeft", ScreenPosition::BottomLeft}, {"BottomRight", ScreenPosition::BottomRight},
    {"Center", ScreenPosition::Center}};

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
             r.object(v, {
                 {"testMode", [&](const json& x) { a.testMode = r.flag(x); }},
                 {"interstitialIds", [&](const json& x) { r.each(x, 3, [&](const json& e, size_t i) { a.interstitialIds[i] = r.text(e); }); }},
                 {"bannerIds", [&](const json& x) { r.each(x, 2, [&](const json& e, size_t i) { a.bannerIds[i] = r.text(e); }); }},
                 {"bigBannerId", [&](const json& x) { a.bigBannerId = r.text(x); }},
                 {"rewardedId", [&](const json& x) { a.rewardedId = r.text(x); }},
                 {"secondNetworkGameId", [&](const json& x) { a.secondNetworkGameId = r.text(x); }},
                 {"bannerType", [&](const json& x) {
                      a.bannerType = r.choice<BannerSize>(x, {{"Banner", BannerSize::Banner}, {"SmartBanner", BannerSize::SmartBanner}});
                  }},
                 {"bannerPositions", [&](const json& x) {
                      r.each(x, 2, [&](const json& e, size_t i) { a.bannerPositions[i] = r.choice(e, kPositions); });
                  }},
                 {"twoBanners", [&](const json& x) { a.twoBanners = r.flag(x); }},
                 {"network", [&](const json& x) {
                      a.network = r.text(x);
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
    json root;
    plat::JsonFault fault;
    if (!plat::parseJson(text, root, fault)) {
        error = file + ": " + fault.place() + ": " + fault.what;
        return false;
    }
    try {
        out = read(root);
    } catch (const Bad& e) {
        error = plat::printable(file + ": " + e.what());
        return false;
    } catch (const json::exception& e) {  // a value of a type the reader did not expect: still the file's fault
        error = file + ": a value could not be read (" + plat::printable(e.what(), 200) + ")";
        return false;
    }
    return true;
}

bool loadDeployment(const std::string& path, Deployment& out, std::string& error) {
    std::string text;
    switch (plat::readRegularFile(path, kMaxFileBytes, text, error)) {
        case plat::FileRead::Ok: return parseDeployment(text, path, out, error);
        case plat::FileRead::Missing: out = Deployment{}; return true;
        case plat::FileRead::Failed: return false;
    }
    return false;
}

const Deployment& deployment(const plat::World& world) {
    static const Deployment none;
    const Deployment* d = world.provided<Deployment>();
    return d ? *d : none;
}

}  // namespace game

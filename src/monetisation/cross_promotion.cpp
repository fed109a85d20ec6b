/*
 * Downloads the promoted games' statuses, pictures and links and shows them on buttons. The keeper
 * fills _links from the deployment settings and runs three chains of requests over it; a LoadCp
 * button finds its entry by CpID, uses a picture already there or fetches picture and link itself,
 * and writes what it gets back into the shared entry. Answers arrive later, so each callback finds
 * its component again through a handle and its entry by index. The panel classes at the end only
 * switch objects on and off.
 */
#include "monetisation/cross_promotion.h"

#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "interaction/grown_up_gate.h"
#include "platform/data/registry.h"
#include "platform/services/prefs.h"
#include "platform/services/web_address.h"
#include "platform/view/ui.h"
#include "state/deployment.h"

namespace game {
namespace {

// One debug line per failed request, naming the address and the reason.
void logFailure(plat::World& w, const plat::WebReply& r) {
    w.log().debug("cross-promotion: " + plat::loggableAddress(r.url) + ": " + r.error);
}

// The link text as an entry keeps it: only an https address of valid UTF-8 and at most 2 KiB;
// anything else is logged (capped and escaped, like everything from outside) and the entry
// keeps no link.
bool acceptLink(plat::World& w, const plat::WebReply& r, std::string& out) {
    // Trimmed first, because a text file usually ends in a line break, which would otherwise be
    // judged as part of the address.
    std::string text = trimmedText(r.text);
    if (const std::string why = plat::whyNotALink(text); !why.empty()) {
        w.log().debug("cross-promotion: " + plat::loggableAddress(r.url) + ": a link " + why + ": \"" +
                      plat::loggableAddress(text) + "\"");
        return false;
    }
    w.log().debug(plat::loggableAddress(text));
    // Written only on success, so a refused text leaves whatever link the entry already had.
    out = std::move(text);
    return true;
}

}  // namespace

// Narrows the half-open range [a, b) from both ends. For " ab\n" a stops at 1 and b at 3, which
// gives "ab"; a text of blanks alone ends with a == b and gives an empty string.
std::string trimmedText(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t a = 0, b = text.size();
    while (a < b && blank(text[a])) ++a;
    while (b > a && blank(text[b - 1])) --b;
    return text.substr(a, b - a);
}

// --- the keeper ----------------------------------------------------------------------------

void cpManager::onKept() {
    // The list is complete before the first request goes out. Its order is that of the settings,
    // and a button's CpID is a position in it, so reordering the settings changes which game a
    // button shows.
    _links.clear();
    for (const PromotedGame& g : deployment(world()).crossPromotion)
        _links.push_back({g.name, g.textUrl, g.statusUrl, g.imageUrl, {}, {}, {}});
    for (Walk walk : {Walk::Status, Walk::Picture, Walk::Link}) fetchNext(walk, 0);
}

// One step of a walk: requests one part of one entry, and the answer starts the step for index +
// 1. The walk ends when the index passes the end of the list, which also covers an empty list.
void cpManager::fetchNext(Walk walk, size_t index) {
    if (index >= _links.size()) return;
    const Links& e = _links[index];
    plat::ComponentHandle self = handle();
    auto next = [self, walk, index](const plat::WebReply& r) {
        auto* m = self.as<cpManager>();
        // The entry is looked up again by index instead of keeping a reference across the request,
        // and the bound is tested again in case the list has changed meanwhile.
        if (!m || index >= m->_links.size()) return;
        plat::World& w = m->world();
        Links& entry = m->_links[index];
        if (!r.done()) {
            logFailure(w, r);
        } else if (walk == Walk::Status) {
            entry.shouldShow = trimmedText(r.text);
            w.log().debug(plat::loggableAddress(entry.shouldShow));  // a text from outside: no control characters
        } else if (walk == Walk::Picture) {
            entry.CpTexture = r.pixels;
        } else {
            acceptLink(w, r, entry.Link);
        }
        // Reached after a failed request as well, so one bad address does not stop the walk for
        // the games behind it.
        m->fetchNext(walk, index + 1);
    };
    plat::WebClient& web = world().web();
    // The keeper outlives every scene: its answers are lasting.
    switch (walk) {
        case Walk::Status: web.fetchText(e.statusUrl, plat::MainQueue::kLasting, next); break;
        case Walk::Picture: web.fetchPicture(e.ImageUrl, plat::MainQueue::kLasting, next); break;
        case Walk::Link: web.fetchText(e.TextUrl, plat::MainQueue::kLasting, next); break;
    }
}

void cpManager::loadScene(const std::string& sceneToLoad) { world().loadScene(sceneToLoad); }

// --- a button ------------------------------------------------------------------------------

const plat::StepTableBase* LoadCp::steps() const {
    static const plat::StepTable<LoadCp> table{AT_STEP(OpenLink)};
    return &table;
}

void LoadCp::bind(plat::TypeBuilder<LoadCp>& t) {
    t.field("CpID", &LoadCp::CpID).field("YourRawImage", &LoadCp::YourRawImage);
}

// Null when there is no keeper or CpID lies outside the list; the negative test must come before
// the cast to size_t. The pointer goes into the keeper's vector, so fetch it anew for each use
// instead of storing it.
Links* LoadCp::entry() const {
    cpManager* m = cpManager::Instance();
    if (!m || CpID < 0 || static_cast<size_t>(CpID) >= m->_links.size()) return nullptr;
    return &m->_links[static_cast<size_t>(CpID)];
}

void LoadCp::showDecoration(bool on) {
    if (plat::GameObject* img = YourRawImage.get(); img && img->childCount() > 0) img->child(0)->setActive(on);
}

// Puts the button into its hidden state first and then decides where the picture comes from.
// Leaving early is therefore harmless to the display: until showPicture runs, the image is off,
// the button cannot be pressed and the decoration is hidden.
void LoadCp::Start() {
    plat::World& w = world();
    if (w.prefs().getInt("removeads") == 1) {
        gameObject().setActive(false);
        return;
    }
    plat::GameObject* img = YourRawImage.get();
    auto* raw = img ? img->getComponent<plat::RawImage>() : nullptr;
    if (!raw) {
        w.log().warning("LoadCp on \"" + gameObject().name() + "\": YourRawImage has no raw image");
        return;
    }
    // Remembered once, because showPicture replaces raw->picture with the fitted one; reading it
    // again after that would shrink the box to the last picture's size.
    if (!box_) box_ = raw->picture;
    raw->setEnabled(false);
    if (auto* b = img->getComponent<plat::UIButton>()) b->interactable = false;
    showDecoration(false);

    Links* e = entry();
    if (!e) {  // the settings promote fewer games than the scene has buttons: this one is not shown
        w.log().debug("cross-promotion: no promoted game " + std::to_string(CpID) + " in the settings");
        gameObject().setActive(false);
        return;
    }
    if (e->CpTexture) {
        showPicture(e->CpTexture);
        // The keeper's link walk may still be behind its picture walk, so this copy can be empty.
        // OpenLink reads the entry itself and so sees a link that arrives later.
        link = e->Link;
        return;
    }
    // Not there yet: fetch it for this button (the answers end with the scene).
    plat::ComponentHandle self = handle();
    const plat::MainQueue::Scope scene = w.mainQueue().scene();
    w.web().fetchPicture(e->ImageUrl, scene, [self](const plat::WebReply& r) {
        auto* c = self.as<LoadCp>();
        if (!c) return;
        if (!r.done()) {
            logFailure(c->world(), r);
            return;
        }
        // Stored in the shared entry too, so a button started later, in another scene for
        // instance, takes the picture from there without a request.
        if (Links* e = c->entry()) e->CpTexture = r.pixels;
        c->showPicture(r.pixels);
    });
    w.web().fetchText(e->TextUrl, scene, [self](const plat::WebReply& r) {
        auto* c = self.as<LoadCp>();
        if (!c) return;
        if (!r.done()) {
            logFailure(c->world(), r);
            return;
        }
        Links* e = c->entry();
        if (e && acceptLink(c->world(), r, e->Link)) c->link = e->Link;
    });
}

void LoadCp::showPicture(const std::shared_ptr<const plat::PixelGrid>& pixels) {
    plat::GameObject* img = YourRawImage.get();
    auto* raw = img ? img->getComponent<plat::RawImage>() : nullptr;
    if (!raw || !pixels || pixels->w <= 0 || pixels->h <= 0) return;
    // Fitted into the slot's box, its proportions kept.
    const float boxW = box_ ? box_->w : 1, boxH = box_ ? box_->h : 1;
    // The smaller ratio makes both sides fit. A 400 x 100 picture in a 2 x 1 box has the ratios
    // 0.005 and 0.01; with 0.005 it becomes 2 x 0.5. The size test above keeps the divisions away
    // from zero.
    const float s = std::min(boxW / float(pixels->w), boxH / float(pixels->h));
    auto pic = std::make_shared<plat::Picture>();
    pic->kind = plat::PictureKind::Pixels;
    pic->name = "promo:" + gameObject().name();
    pic->pixels = pixels;
    pic->w = float(pixels->w) * s;
    pic->h = float(pixels->h) * s;
    raw->picture = std::move(pic);
    raw->setEnabled(true);
    // Only now can the button be pressed, so a tap needs a visible picture.
    if (auto* b = img->getComponent<plat::UIButton>()) b->interactable = true;
    showDecoration(true);
}

void LoadCp::OpenLink() {
    Links* e = entry();
    // The entry comes first since it holds the newest link; the button's own copy serves only when
    // there is no entry to ask.
    const std::string target = e ? e->Link : link;
    world().log().debug("link is " + plat::loggableAddress(target));
    linkOut(world(), target);
}

// --- the panel -----------------------------------------------------------------------------

void DisableAdUi::Update() {
    plat::World& w = world();
    // The clock restarts on the first Update after OnEnable and whenever a frame was missed.
    // Frames 10 and 11 continue the count; 10 followed by 15 means the object was away, so frame
    // 15 counts as its new start.
    if (lastFrame_ == 0 || w.frameCount() != lastFrame_ + 1) since_ = w.sceneTime();
    lastFrame_ = w.frameCount();
    // The small tolerance lets a sum of frame times that rounds to just under 0.95 count as
    // reached, instead of waiting one more frame.
    if (w.sceneTime() - since_ >= kSeconds - 1e-6) gameObject().setActive(false);
}

const plat::StepTableBase* CrossPromotion::steps() const {
    static const plat::StepTable<CrossPromotion> table{AT_STEP(CallCrossPromoAd)};
    return &table;
}

void CrossPromotion::bind(plat::TypeBuilder<CrossPromotion>& t) {
    t.custom("AdsArray", [](CrossPromotion& c, const nlohmann::json& v, plat::LoadContext& ctx) {
        if (!v.is_array()) ctx.fail("expected a list of object names");
        c.AdsArray.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            // Adds the position, "[2]" for the third name, to the load context while that element
            // is read.
            plat::LoadContext::Place at(ctx, "[" + std::to_string(i) + "]");
            c.AdsArray.push_back(plat::readObject(v[i], ctx, "panel"));
        }
    });
}

void CrossPromotion::CallCrossPromoAd() {
    // An empty list, or a first object that no longer exists, leaves everything as it is.
    if (AdsArray.empty()) return;
    if (plat::GameObject* first = AdsArray.front().get()) first->setActive(true);
}

}  // namespace game

/*
 * Plays house cards as banners, interstitials and rewarded ads, answering the calls of two ad
 * networks. open() reads the cards from a JSON file and builds their pictures; attach() puts a
 * layer object into the world whose Update runs tick() and whose emit draws what is up. Loads and
 * callbacks go through `courier_`, so a caller hears of them later and, where the courier has a
 * thread, not on the main one. Full-screen ads of both networks share the single slot `show_`:
 * present() fills it, tick() moves its clock and finish() empties it. Until open() has succeeded
 * loads report no cards, and until attach() nothing can be presented.
 */
#include "platform/sdk/house_ads.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/data/scene_file.h"
#include "platform/input/collider.h"
#include "platform/services/language.h"
#include "platform/view/viewport.h"

namespace plat::ads {

namespace {

using json = nlohmann::json;

// A few dozen cards; far more than that is not the studio's file.
constexpr size_t kMaxFileBytes = 1u << 20;

// Carries a complaint about the card file up to open(), which catches it and turns it into the
// `error` text.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the cards' pictures as scene files write them, naming the place in every complaint.
class CardContext final : public LoadContext {
public:
    explicit CardContext(World& w) : LoadContext(w) {}
    // A card stands outside any scene, so names find neither objects nor shared pictures here: a
    // card's picture has to be written out in place.
    GameObject* object(std::string_view) const override { return nullptr; }
    PicturePtr picture(std::string_view) const override { return nullptr; }
    PicturePtr inlinePicture(const json& def) override { return parsePicture(def, where(), *this); }
    [[noreturn]] void fail(const std::string& what) const override { throw Bad(where() + ": " + what); }
    void enter(std::string part) override { path_.push_back(std::move(part)); }
    void leave() override { path_.pop_back(); }
    // Joins the places entered so far, outermost first. While the third card's picture is read
    // this gives "cards > [2] > picture".
    std::string where() const {
        std::string s;
        for (auto& p : path_) s += (s.empty() ? "" : " > ") + p;
        return s;
    }

private:
    // One entry for each enter() not yet matched by a leave(); the two must pair up or later
    // complaints name the wrong place.
    std::vector<std::string> path_;
};

PicturePtr shape(PictureKind kind, float w, float h, Color c, float radius = 0) {
    return shapePicture("house-ad-shape", kind, w, h, c, radius);
}

// Words `h` tall; longer than `fit` (when given), they are drawn smaller to fit it.
PicturePtr words(const std::string& text, float h, Color c, float fit = 0) {
    auto p = textPicture("house-ad-text:" + text, text, h, c);
    p->w = fit;
    return p;
}

PicturePart part(PicturePtr pic, Vec2 at, float scale = 1) { return {std::move(pic), at, 0, {scale, scale}}; }

// The card's picture scaled to fit a box of `box` units.
PicturePart fitted(const PicturePtr& pic, Vec2 at, float box) {
    // A picture without a width of its own is measured by its height alone. The longer side then
    // fills the box: a picture 2 by 1 in a box of 0.42 is scaled by 0.21 and comes out 0.42 by
    // 0.21.
    const float w = pic->w > 0 ? pic->w : pic->h, h = pic->h;
    return part(pic, at, box / std::max(w, h));
}

PicturePtr group(std::string name, float w, float h, std::vector<PicturePart> parts, bool backdrop = false) {
    auto p = groupPicture(std::move(name), std::move(parts), w, h);
    p->backdrop = backdrop;
    return p;
}

const Color kWhite{1, 1, 1, 1};
const Color kInk{0.17f, 0.18f, 0.26f, 1};
const Color kTag{1.0f, 0.82f, 0.25f, 1};
const Color kCurtain{0.10f, 0.12f, 0.23f, 0.94f};

// The "Ad" label every format carries, so a child and a parent can tell it from the game.
PicturePtr adTag(float h) {
    // Everything follows from `h`: at 0.2 the plate is 0.38 wide and the word is kept within 0.32,
    // which leaves a rim at both sides.
    return group("house-ad-tag", 1.9f * h, h,
                 {part(shape(PictureKind::RoundRect, 1.9f * h, h, kTag, h * 0.3f), {0, 0}), part(words(tr("Ad"), h * 0.7f, kInk, 1.6f * h), {0, 0})});
}

// Sizes in design units. wants() derives the strip from the banner's size and emit() stretches by
// its width, so the picture and its strip change together here.
constexpr float kBannerH = 0.5f, kBannerW = 3.2f;
constexpr float kSquareW = 1.8f, kSquareH = 1.5f;
constexpr float kFullW = 6.6f, kFullH = 4.2f;
constexpr float kMargin = 0.06f;

// Builds the three formats of one card once, when the file is read; drawing a frame then only
// picks one of them.
HouseAds::Card makeCard(const std::string& name, const PicturePtr& pic, const std::string& text, Color bg) {
    HouseAds::Card c;
    c.name = name;
    // A banner lives in its strip beside the scene, so it draws outside the design box.
    c.banner = group("house-ad-banner:" + name, kBannerW, kBannerH,
                     {part(shape(PictureKind::RoundRect, kBannerW, kBannerH, bg, 0.12f), {0, 0}), part(adTag(0.2f), {-1.36f, 0.1f}),
                      fitted(pic, {-0.92f, 0}, 0.42f), part(words(text, 0.16f, kWhite, 2.0f), {0.42f, 0})},
                     true);
    c.square = group("house-ad-square:" + name, kSquareW, kSquareH,
                     {part(shape(PictureKind::RoundRect, kSquareW, kSquareH, bg, 0.16f), {0, 0}), fitted(pic, {0, 0.2f}, 0.85f),
                      part(words(text, 0.13f, kWhite, 1.6f), {0, -0.5f}), part(adTag(0.2f), {-0.63f, 0.6f})});
    // No label in this one: HouseAds::emit() draws `adTag_` in the corner of the view while a
    // full-screen card is up.
    c.full = group("house-ad-full:" + name, kFullW, kFullH,
                   {part(shape(PictureKind::RoundRect, kFullW, kFullH, bg, 0.4f), {0, 0}), fitted(pic, {0, 0.45f}, 2.2f),
                    part(words(text, 0.36f, kWhite, 6.0f), {0, -1.35f})});
    return c;
}

// Gives the centre for a box of `size` held kMargin inside the edges, relative to the middle of
// the view, with y upwards. With half extents 5 and 3, a 1.8 by 1.5 card at TopRight lands at x =
// 5 - 0.9 - 0.06 = 4.04 and y = 3 - 0.75 - 0.06 = 2.19.
Vec2 placed(Position at, Vec2 size, float halfW, float halfH) {
    const float left = -halfW + size.x / 2 + kMargin, right = halfW - size.x / 2 - kMargin;
    const float top = halfH - size.y / 2 - kMargin, bottom = -halfH + size.y / 2 + kMargin;
    switch (at) {
        case Position::Top: return {0, top};
        case Position::Bottom: return {0, bottom};
        case Position::TopLeft: return {left, top};
        case Position::TopRight: return {right, top};
        case Position::BottomLeft: return {left, bottom};
        case Position::BottomRight: return {right, bottom};
        case Position::Center: return {0, 0};
    }
    return {0, 0};
}

}  // namespace

// --- the formats -------------------------------------------------------------------------

class HouseAds::View : public BannerView, public std::enable_shared_from_this<HouseAds::View> {
public:
    // The view enters itself in `views_` as a bare pointer and its destructor takes it out again,
    // so the list holds only living views. The HouseAds has to outlive them, as both ends reach
    // into it.
    View(HouseAds& ads, Size size, Position at, size_t card) : ads_(ads), size_(size), at_(at), card_(card) {
        ads_.views_.push_back(this);
    }
    ~View() override { std::erase(ads_.views_, this); }

    void load() override {
        if (gone_) return;
        // The answer may run on the courier's thread after the caller has let the view go. The
        // weak pointer neither keeps the view alive nor touches a dead one, and `loaded_` is
        // changed only from the main queue. weak_from_this() needs the view to be owned by a
        // shared_ptr, as createBanner() makes it. `onLoaded` is copied now, so a handler set after
        // load() is not heard for this load.
        std::weak_ptr<View> me = weak_from_this();
        MainQueue* q = ads_.queue_;
        ads_.courier_.after(ads_.delay_, [me, q, done = onLoaded] {
            // A loaded view shows itself (on the main thread); then the caller hears of it.
            if (q) q->post(MainQueue::kLasting, [me] {
                if (auto v = me.lock()) v->loaded_ = true;
            });
            if (done) done();
        });
    }
    void show() override { hidden_ = false; }
    void hide() override { hidden_ = true; }
    // Final: nothing clears `gone_`. The view stays in `views_` until its last owner lets go, but
    // it no longer draws, keeps a strip or loads.
    void destroy() override { gone_ = true; }

    bool showing() const { return loaded_ && !hidden_ && !gone_; }
    // A banner keeps its strip from when it is asked for, while it loads as well: a fresh one
    // that replaces it (every loading screen asks for one) finds the strip still there.
    bool keepsStrip() const { return strip() && !hidden_ && !gone_; }
    bool strip() const { return size_ != Size::MediumRectangle; }
    // A banner asked for at the centre takes the bottom strip: nothing is shown over the scene.
    bool atTop() const { return at_ == Position::Top || at_ == Position::TopLeft || at_ == Position::TopRight; }
    Strip wants() const {
        Strip s;
        s.h = kBannerH + 2 * kMargin;
        // A smart banner asks for no width of its own, since emit() stretches it to whatever strip
        // it is given. The others ask for 3.2 + 2 * 0.06 = 3.32 units.
        s.w = size_ == Size::SmartBanner ? 0 : kBannerW + 2 * kMargin;
        s.align = at_ == Position::TopLeft || at_ == Position::BottomLeft ? -1
                  : at_ == Position::TopRight || at_ == Position::BottomRight ? 1
                                                                              : 0;
        return s;
    }

    void emit(std::vector<Drawn>& out, const Viewport& vp, uint64_t seq) const {
        const Card& c = ads_.cards_[card_];
        Drawn d;
        d.seq = seq;
        if (!strip()) {  // the medium rectangle, in a corner of the scene
            d.order = kOrder;
            d.z = -200;
            d.item.picture = c.square;
            const Vec2 p = placed(at_, {c.square->w, c.square->h}, vp.boxHalf.x, vp.boxHalf.y);
            d.item.position = {vp.center.x + p.x, vp.center.y + p.y, -200};
            out.push_back(std::move(d));
            return;
        }
        // A banner fills its strip but for the margin, at the strip's own scale.
        const PixelRect& r = atTop() ? vp.top : vp.bottom;
        if (r.w <= 0 || r.h <= 0) return;  // its strip is not kept yet: it shows from the next frame
        const Vec2 mid = vp.screenToWorld({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
        // The strip may have another scale than the scene; `k` turns strip units into world units.
        // With 80 pixels a unit in the strip and 100 in the scene, k is 0.8.
        const float k = vp.stripPixelsPerUnit / vp.pixelsPerUnit;
        Vec2 scale{k, k};
        // Only the width stretches. For a strip 800 pixels wide at the scales above: 800 / 100 = 8
        // units, less 0.096 for the margins, over 3.2 gives 2.47. The floor of 0 keeps a strip
        // narrower than its margins from turning the picture around.
        if (size_ == Size::SmartBanner) scale.x = std::max(0.0f, r.w / vp.pixelsPerUnit - 2 * kMargin * k) / c.banner->w;
        d.order = kBannerOrder;
        d.z = -200;
        d.item.picture = c.banner;
        d.item.position = {mid.x, mid.y, -200};
        d.item.scale = scale;
        out.push_back(std::move(d));
    }
    const std::string& creative() const { return ads_.cards_[card_].name; }

private:
    HouseAds& ads_;
    Size size_;
    Position at_;
    size_t card_;
    bool loaded_ = false, hidden_ = false, gone_ = false;
};

// One interstitial or rewarded ad, good for a single showing: show() and destroy() both spend it,
// and a new one must be loaded after that.
class HouseAds::Full : public FullScreenAd, public std::enable_shared_from_this<HouseAds::Full> {
public:
    Full(HouseAds& ads, bool rewarded, size_t card) : ads_(ads), rewarded_(rewarded), card_(card) {}
    bool canShow() const override { return !used_ && !ads_.show_.up; }
    void show() override {
        // A refusal leaves `used_` as it is, so an ad turned away because another is up can be
        // shown later.
        if (!canShow()) return;
        used_ = true;
        Showing s;
        s.rewarded = rewarded_;
        s.card = card_;
        // The slot owns the ad while it is up, so its handlers are still there for tick() and
        // finish() even if the caller drops it meanwhile.
        s.ad = shared_from_this();
        ads_.present(std::move(s));
    }
    void destroy() override { used_ = true; }
    std::string responseInfo() const override { return "house card \"" + ads_.cards_[card_].name + "\""; }

private:
    HouseAds& ads_;
    bool rewarded_;
    size_t card_;
    bool used_ = false;
};

// The layer's object: draws the cards, moves the clock of the one up, and the close button.
namespace {

class HouseLayer : public Behaviour<HouseLayer> {
public:
    static constexpr const char* kType = "HouseAdLayer";
    HouseAds* ads = nullptr;
    void Update() override {
        // Runs every update, also with no ad up, because tick() keeps the banners' strips as well.
        if (ads) ads->tick(world().deltaTime());
    }
    void emit(std::vector<Drawn>& out) const override {
        if (ads) ads->emit(out);
    }
};

// Only takes the click. The button's picture is drawn by HouseAds::emit(), which looks at whether
// this object is active and where it stands.
class HouseClose : public Behaviour<HouseClose> {
public:
    static constexpr const char* kType = "HouseAdClose";
    HouseAds* ads = nullptr;
    void OnClick() override {
        if (ads) ads->closePressed();
    }
    bool sortingOrderOf(int& order) const override {
        // Above the curtain, card, label and button picture, which use kOrder + 1 to kOrder + 4.
        order = HouseAds::kOrder + 10;
        return true;
    }
};

}  // namespace

// --- the network -------------------------------------------------------------------------

HouseAds::HouseAds(bool settle, double delay) : LocalAds(settle, delay) {
    closeButton_ = group("house-ad-close", 0.8f, 0.8f,
                         {part(shape(PictureKind::Ellipse, 0.8f, 0.8f, kWhite), {0, 0}), part(words("X", 0.42f, kInk), {0, 0})});
    // The label is translated here, once, in the language chosen when the network is built.
    adTag_ = adTag(0.34f);
    auto curtain = shapePicture("house-ad-shape", PictureKind::Rect, 40, 40, kCurtain);
    curtain->backdrop = true;  // to the window's edges, whatever its shape
    curtain_ = curtain;
    // The picture for the number i sits at index i - 1; emit() clamps its number to 1 to 5 to
    // match.
    for (int i = 1; i <= 5; ++i)
        countdown_.push_back(group("house-ad-countdown", 0.9f, 0.9f,
                                   {part(shape(PictureKind::Ellipse, 0.9f, 0.9f, kTag), {0, 0}),
                                    part(words(std::to_string(i), 0.5f, kInk), {0, 0})}));
}

// stop() is called while the members of this class still exist: the job queued by Initialize()
// holds a bare `this`.
HouseAds::~HouseAds() { stop(); }

// Returns false with the reason in `error`. Reading stops at the first complaint, and one bad card
// refuses the whole file.
bool HouseAds::open(const std::string& file, World& world, std::string& error) {
    json doc;
    switch (readJsonFile(file, kMaxFileBytes, doc, error)) {
        case FileRead::Ok: break;
        case FileRead::Missing: error = file + ": cannot be read (there is no such file)"; return false;
        case FileRead::Failed: return false;
    }
    CardContext ctx(world);
    std::vector<Card> cards;
    try {
        if (!doc.is_object() || !doc.contains("cards") || !doc["cards"].is_array() || doc["cards"].empty())
            throw Bad("expected {\"cards\": [ {\"name\", \"picture\", \"text\", \"color\"}, ... ]}");
        const json& list = doc["cards"];
        for (size_t i = 0; i < list.size(); ++i) {
            // Names the card for every complaint made in this round of the loop, counting from 0.
            LoadContext::Place at(ctx, "cards > [" + std::to_string(i) + "]");
            const json& c = list[i];
            if (!c.is_object()) ctx.fail("a card is {\"name\", \"picture\", \"text\", \"color\"}");
            // Unknown keys are refused rather than passed over, so a misspelt one is reported by
            // its own name before the check for missing keys runs.
            for (auto& [k, v] : c.items())
                if (k != "name" && k != "picture" && k != "text" && k != "color")
                    ctx.fail(quote(k) + " is not part of a card (name, picture, text, color)");
            for (const char* k : {"name", "picture", "text", "color"})
                if (!c.contains(k)) ctx.fail(std::string("a card needs \"") + k + "\"");
            const std::string name = readString(c["name"], ctx, "name");
            const std::string words = readString(c["text"], ctx, "text");
            // The limit is on the text as the file has it. tr() may return a longer line, which
            // the fit widths in makeCard() then draw smaller.
            if (words.empty() || words.size() > 40) ctx.fail("text: a short line, 1 to 40 characters");
            PicturePtr pic;
            {
                LoadContext::Place p(ctx, "picture");
                if (!c["picture"].is_object()) ctx.fail("expected a picture such as {\"glyph\": \"...\", \"size\": 1}");
                pic = ctx.inlinePicture(c["picture"]);
            }
            cards.push_back(makeCard(name, pic, tr(words), readColor(c["color"], ctx, "color")));  // shown in the chosen language
        }
    } catch (const Bad& e) {
        error = printable(file + ": " + e.what());
        return false;
    } catch (const json::exception& e) {  // a value of a type the reader did not expect: still the file's fault
        error = file + ": a value could not be read (" + printable(e.what(), 200) + ")";
        return false;
    }
    // Reached only when every card has passed, so a failed open() leaves the earlier cards in
    // place.
    cards_ = std::move(cards);
    return true;
}

void HouseAds::attach(World& world) {
    world_ = &world;
    queue_ = &world.mainQueue();
    GameObject& layer = world.create("HouseAds");
    layer.addComponent<HouseLayer>()->ads = this;
    GameObject& close = world.create("AdClose", &layer);
    close.addComponent<HouseClose>()->ads = this;
    auto* box = close.addComponent<BoxCollider2D>();
    // A little larger than the 0.8 units of the drawn button, so a press just beside it still
    // counts.
    box->setSize({0.9f, 0.9f});
    // Stays off until tick() finds that the ad may be closed.
    close.setActive(false);
    close_ = close.handle();
    world.placeAbove(layer);
}

// Hands out the cards in turn, one round shared by all formats: three cards give 0, 1, 2, 0.
// Without cards the divisor is 1, which avoids a division by zero; the 0 returned then names no
// card.
size_t HouseAds::nextCard() {
    const size_t n = cards_.empty() ? 1 : cards_.size();
    return next_++ % n;
}

// An empty `done` needs no check here, as Courier::after() drops empty jobs.
void HouseAds::initialize(std::function<void()> done) { courier_.after(delay_, std::move(done)); }

void HouseAds::loadInterstitial(const std::string& unitId, LoadDone done) {
    journal_.request("interstitial " + unitId);
    // The card is picked at the request, not at the answer, so cards follow the order of the
    // requests. The job owns the ad until `done` has been given it; a null ad comes with the
    // reason.
    std::shared_ptr<Full> ad = cards_.empty() ? nullptr : std::make_shared<Full>(*this, false, nextCard());
    courier_.after(delay_, [ad, done = std::move(done)] { done(ad, ad ? "" : "the house has no cards"); });
}

void HouseAds::loadRewarded(const std::string& unitId, LoadDone done) {
    journal_.request("rewarded " + unitId);
    std::shared_ptr<Full> ad = cards_.empty() ? nullptr : std::make_shared<Full>(*this, true, nextCard());
    courier_.after(delay_, [ad, done = std::move(done)] { done(ad, ad ? "" : "the house has no cards"); });
}

// Hands back the view at once. It holds its strip from now on but draws nothing until load() has
// been answered, and it keeps the card picked here for life.
BannerViewPtr HouseAds::createBanner(const std::string& unitId, Size size, Position at) {
    journal_.request((size == Size::MediumRectangle ? "mrec " : "banner ") + unitId);
    if (cards_.empty()) return std::make_shared<View>(*this, size, at, 0);  // never loads: nothing to show
    return std::make_shared<View>(*this, size, at, nextCard());
}

void HouseAds::Initialize(const std::string&, bool, ListenerPtr listener) {
    courier_.after(delay_, [this, listener] {
        // Set before the listener is told, so one that acts on the news at once finds the network
        // ready.
        secondReady_.store(true, std::memory_order_release);
        if (listener) listener->OnInitializationComplete();
    });
}

void HouseAds::Load(const std::string& placement, ListenerPtr listener) {
    journal_.request("second " + placement);
    // Nothing is stored for the placement; Show() picks the card when its turn comes.
    courier_.after(delay_, [listener, placement] {
        if (listener) listener->OnAdLoaded(placement);
    });
}

void HouseAds::Show(const std::string& placement, ListenerPtr listener) {
    Showing s;
    s.placement = placement;
    s.listener = listener;
    // The second network's rewarded placements are named so ("Rewarded_Android").
    s.rewarded = placement.rfind("Rewarded", 0) == 0;
    // Taken before the checks below, so a refused Show() also moves the round on by one card.
    s.card = nextCard();
    // The empty list must be ruled out before present(), which looks up the card's name by index.
    if (cards_.empty() || !isInitialized() || !present(s)) {
        courier_.after(delay_, [listener, placement] {
            if (listener) listener->OnShowFailure(placement, "nothing to show");
        });
        return;
    }
    // Sent through the courier so that the listener is not called from inside Show(). It is queued
    // before any tick or click can end the ad, so OnShowStart comes ahead of OnShowComplete.
    courier_.after(0, [listener, placement] {
        if (listener) listener->OnShowStart(placement);
    });
}

// Takes the slot for one ad and returns false, changing nothing, when another is up or there is no
// world yet.
bool HouseAds::present(Showing s) {
    if (show_.up || !world_) return false;
    show_ = std::move(s);
    show_.up = true;
    show_.t = 0;
    show_.rewardGiven = false;
    // Below zero means no end is set: the ad then stays until the close button is pressed.
    show_.endAt = -1;
    // A rewarded ad may be closed at once (then it gives nothing); an interstitial after a moment.
    show_.closeAt = show_.rewarded ? 0 : kCloseAfter;
    // An empty placement marks an ad of the first network, as Full::show() sets none. The entry
    // reads "rewarded <card>" there and "second <placement> <card>" for the other.
    journal_.show((show_.placement.empty() ? (show_.rewarded ? "rewarded " : "interstitial ") : "second " + show_.placement + " ") +
                             cards_[show_.card].name);
    // Paired with releaseScene() in finish(), which each way of ending an ad goes through.
    world_->holdScene();
    // Brings up a rewarded ad's close button at once, since its `closeAt` is 0, instead of one
    // frame later.
    tick(0);
    return true;
}

void HouseAds::keepStrips() {
    if (!world_) return;
    // The window keeps a strip for each edge a banner is up at; none while none is.
    Strip top, bottom;
    // Each tick works the strips out afresh. Where several views want the same edge, the one
    // created first decides its shape; once that is hidden or destroyed, the next takes over in
    // the same pass, so the scene does not jump between two banners.
    for (const View* v : views_) {
        if (!v->keepsStrip()) continue;
        Strip& s = v->atTop() ? top : bottom;
        if (!s.any()) s = v->wants();
    }
    CameraView& cam = world_->camera();
    cam.top = top;
    cam.bottom = bottom;
}

void HouseAds::tick(double dt) {
    keepStrips();
    if (!show_.up) return;
    show_.t += dt;
    // Being inactive is part of the test, so the button is placed and switched on just once for
    // each ad.
    if (GameObject* close = close_.get(); close && !close->activeSelf() && show_.t >= show_.closeAt) {
        // The close button sits in the view's top-right corner.
        const Viewport vp = computeViewport(world_->camera(), world_->viewportWidth(), world_->viewportHeight());
        const Vec2 c = vp.center;
        close->setPosition({c.x + vp.boxHalf.x - 0.6f, c.y + vp.boxHalf.y - 0.55f, -300});
        close->setActive(true);
    }
    // `rewardGiven` lets this happen once per ad. It also sets the end, so a rewarded ad left
    // alone closes itself kThanksFor seconds later.
    if (show_.rewarded && !show_.rewardGiven && show_.t >= kRewardAfter) {
        show_.rewardGiven = true;
        show_.endAt = show_.t + kThanksFor;
        // Only the first network has a handler for the reward itself; the second learns of it from
        // the completion that finish() reports.
        if (show_.ad) courier_.after(0, [f = show_.ad->onReward] {
            if (f) f();
        });
    }
    if (show_.endAt >= 0 && show_.t >= show_.endAt) finish();
}

void HouseAds::closePressed() {
    // Checks the time itself, so a click that comes early or after the ad has ended does nothing.
    if (show_.up && show_.t >= show_.closeAt) finish();
}

void HouseAds::finish() {
    Showing s = std::move(show_);
    // Moving from `show_` leaves plain fields such as `up` as they were, so it has to be reset by
    // hand or the slot would stay taken. `s` keeps the ad or the listener alive for the rest of
    // this method.
    show_ = Showing{};
    if (GameObject* close = close_.get()) close->setActive(false);
    if (world_) world_->releaseScene();
    if (s.ad) {
        courier_.after(0, [f = s.ad->onClosed] {
            if (f) f();
        });
    } else if (s.listener) {
        // Only a rewarded ad closed before its reward counts as Skipped. One closed during the
        // thanks is Completed, as is every interstitial.
        const ShowCompletion how = !s.rewarded || s.rewardGiven ? ShowCompletion::Completed : ShowCompletion::Skipped;
        courier_.after(0, [l = s.listener, p = s.placement, how] { l->OnShowComplete(p, how); });
    }
}

int HouseAds::bannersShowing() const {
    int n = 0;
    // Counts medium rectangles too, and a loaded banner whose strip has no pixels yet.
    for (const View* v : views_) n += v->showing();
    return n;
}

void HouseAds::emit(std::vector<Drawn>& out) const {
    if (!world_) return;
    const Viewport vp = computeViewport(world_->camera(), world_->viewportWidth(), world_->viewportHeight());
    const Vec2 c = vp.center;
    const float halfW = vp.boxHalf.x, halfH = vp.boxHalf.y;
    uint64_t seq = 0;
    for (const View* v : views_)
        if (v->showing()) v->emit(out, vp, ++seq);
    if (!show_.up) return;
    // Takes x and y from the middle of the view and adds the centre itself; each picture gets the
    // next `seq`.
    auto put = [&](const PicturePtr& pic, float x, float y, float z, int order) {
        Drawn d;
        d.order = order;
        d.z = z;
        d.seq = ++seq;
        d.item.picture = pic;
        d.item.position = {c.x + x, c.y + y, z};
        out.push_back(std::move(d));
    };
    // A curtain over the whole window, the card, its label, the countdown and the close button.
    Drawn curtain;
    curtain.order = kOrder + 1;
    curtain.z = -250;
    curtain.seq = ++seq;
    curtain.item.picture = curtain_;
    curtain.item.position = {c.x, c.y, -250};
    out.push_back(std::move(curtain));
    put(cards_[show_.card].full, 0, -0.1f, -260, kOrder + 2);
    put(adTag_, -halfW + 0.55f, halfH - 0.4f, -270, kOrder + 3);
    if (show_.rewarded && !show_.rewardGiven) {
        // Rounds up, so 2.3 seconds left show "3" and the last part of a second shows "1", not
        // "0". The clamp keeps the index within the five pictures.
        const int left = std::clamp(static_cast<int>(std::ceil(kRewardAfter - show_.t)), 1, 5);
        put(countdown_[static_cast<size_t>(left - 1)], halfW - 0.65f, -halfH + 0.6f, -270, kOrder + 3);
    }
    if (GameObject* close = close_.get(); close && close->activeSelf()) {
        const Vec3 p = close->position();
        // The position comes from the object that takes the click, so picture and button stay
        // together. The centre is taken off because put() adds it again.
        put(closeButton_, p.x - c.x, p.y - c.y, -280, kOrder + 4);
    }
}

}  // namespace plat::ads

#pragma once
// The house network: the studio's own cards (its other games, "drink some water", "wash your
// hands"), read from assets/ads/house.json, served on this machine with no tracking and
// nothing from anyone else. A banner has a strip of the window to itself, at the top or the
// bottom edge: the window keeps the strip clear of the scene while the banner is up (beside
// the design box where there is room, else the box gives way), and the banner is drawn under
// every card that shades the scene, so a pop-up, the grown-up gate or a full-screen ad dims
// it. The medium rectangle sits bottom left; full-screen ads cover the game with a close button ("AdClose") that shows
// after a moment, and a rewarded ad counts down 5 s before it grants the reward (none when
// closed early). Everything is labelled "Ad". While a full-screen ad is up the scene is held:
// its time and music stand still and it gets no touch.
//
// The cards are drawn by a layer above every scene; the layer's object lives in the world
// (attach), so scripts can tap "AdClose" like any button. The reports still come from the
// courier's worker, as a real network's would.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/sdk/local_ads.h"
#include "platform/view/picture.h"

namespace plat::ads {

class HouseAds : public LocalAds {
public:
    static constexpr double kCloseAfter = 2.0;   // an interstitial's close button shows after this
    static constexpr double kRewardAfter = 5.0;  // a rewarded ad's countdown
    static constexpr double kThanksFor = 0.6;    // the rewarded ad closes itself this long after
    static constexpr int kOrder = 32000;         // above every scene and the idle hint
    static constexpr int kBannerOrder = 290;     // over the scene's backdrop, under the shades of its cards (300 up)

    struct Card {
        std::string name;
        PicturePtr banner, square, full;
    };

    HouseAds(bool settle, double delay);
    ~HouseAds() override;

    // Reads the cards; false with a message naming the file and the place.
    bool open(const std::string& file, World& world, std::string& error);
    // Puts the layer ("HouseAds", with its "AdClose") into the world, above every scene.
    void attach(World& world);

    void initialize(std::function<void()> done) override;
    void loadInterstitial(const std::string& unitId, LoadDone done) override;
    void loadRewarded(const std::string& unitId, LoadDone done) override;
    BannerViewPtr createBanner(const std::string& unitId, Size size, Position at) override;

    void Initialize(const std::string& gameId, bool testMode, ListenerPtr listener) override;
    void Load(const std::string& placement, ListenerPtr listener) override;
    void Show(const std::string& placement, ListenerPtr listener) override;

    const std::vector<Card>& cards() const { return cards_; }
    // What shows now (main thread): a full-screen ad, and how many banner views are up.
    bool fullScreenUp() const { return show_.up; }
    int bannersShowing() const;

    // The layer's part, on the main thread.
    void tick(double dt);
    void closePressed();
    void emit(std::vector<Drawn>& out) const;

    class View;
    class Full;

private:
    friend class View;
    friend class Full;
    struct Showing {
        bool up = false;
        bool rewarded = false;
        bool rewardGiven = false;
        double t = 0, closeAt = 0, endAt = -1;
        size_t card = 0;
        std::shared_ptr<Full> ad;  // a primary network's ad, or
        std::string placement;     // a second network's placement
        ListenerPtr listener;
    };
    size_t nextCard();
    void keepStrips();
    bool present(Showing s);
    void finish();

    std::vector<Card> cards_;
    size_t next_ = 0;
    World* world_ = nullptr;
    MainQueue* queue_ = nullptr;
    ObjectHandle close_;
    std::vector<View*> views_;  // live banner views (main thread)
    Showing show_;
    PicturePtr closeButton_, adTag_, curtain_;
    std::vector<PicturePtr> countdown_;  // "1" .. "5"
};

}  // namespace plat::ads

#pragma once
// Buttons that advertise our other games. Their pictures and links are not built in: the
// deployment settings list the promoted games, each with three addresses (a picture, a text
// holding the link, a status text), and the keeper `cpManager` downloads them once per launch.
// A `LoadCp` button shows its game's picture once it is there and, pressed, opens its link
// behind the grown-up gate. With "removeads" at 1 every button hides itself.
//
//   {"name": "cpManager", "components": ["cpManager"]}                    (in the first scene)
//   {"name": "Promo1", "rawimage": {"picture": "promoSlot", "order": 520}, "collider": [2.2, 1.4],
//    "uibutton": {"target": "Promo1", "step": "OpenLink", "interactable": false},
//    "components": [{"type": "LoadCp", "CpID": 0, "YourRawImage": "Promo1"}],
//    "children": [{"name": "Promo1Frame", "active": false, ...}]}
//
// The raw image's picture is the box the downloaded picture is fitted into (its proportions
// kept); the image's first child is the button's decoration, shown with the picture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/keeper.h"
#include "platform/scene/world.h"
#include "platform/services/web_client.h"
#include "platform/view/picture.h"

namespace game {

// One promoted game.
struct Links {
    std::string name;
    std::string TextUrl;    // a text that holds the link target
    std::string statusUrl;  // a status text
    std::string ImageUrl;   // the picture
    std::string Link;       // the link target, once its text has arrived
    std::string shouldShow;  // the status text, once it has arrived
    std::shared_ptr<const plat::PixelGrid> CpTexture;  // the picture, once it has arrived
};

// The list keeper: made in the first scene, kept across scene loads, one per launch. When it
// starts it walks the list three times side by side (statuses, pictures, links), one request
// at a time in each walk, in list order. A failed request leaves its entry without that part.
class cpManager : public plat::Keeper<cpManager> {
public:
    static constexpr const char* kType = "cpManager";

    std::vector<Links> _links;

    // Loads a scene by its name.
    void loadScene(const std::string& sceneToLoad);

protected:
    void onKept() override;

private:
    enum class Walk { Status, Picture, Link };
    void fetchNext(Walk walk, size_t index);
};

// A cross-promotion button.
class LoadCp : public plat::Behaviour<LoadCp> {
public:
    static constexpr const char* kType = "LoadCp";

    int CpID = 0;                     // its entry in the keeper's list
    plat::ObjectHandle YourRawImage;  // the picture; it carries the button and the decoration
    std::string link;                 // a copy of the entry's link

    void Start() override;
    // Writes "link is " and the entry's link to the debug log, then opens it behind the gate.
    void OpenLink();

    static void bind(plat::TypeBuilder<LoadCp>& t);
    const plat::StepTableBase* steps() const override;

private:
    Links* entry() const;
    void showPicture(const std::shared_ptr<const plat::PixelGrid>& pixels);
    void showDecoration(bool on);
    plat::PicturePtr box_;  // the raw image's own picture: where the download is fitted
};

// Deactivates its object again 0.95 s after it became active (the shield that keeps the tap
// which opened a panel from pressing what appears under the finger). Becoming active counts
// however it happens: the object itself, or the panel it sits in.
class DisableAdUi : public plat::Behaviour<DisableAdUi> {
public:
    static constexpr const char* kType = "DisableAdUi";
    static constexpr double kSeconds = 0.95;

    void OnEnable() override { lastFrame_ = 0; }
    void Update() override;

private:
    uint64_t lastFrame_ = 0;  // the frame of the last Update; a gap means it was away
    double since_ = 0;        // scene time it became active
};

// Opens a cross-promotion panel: the first object of `AdsArray`.
class CrossPromotion : public plat::Behaviour<CrossPromotion> {
public:
    static constexpr const char* kType = "CrossPromotion";

    std::vector<plat::ObjectHandle> AdsArray;

    void CallCrossPromoAd();

    static void bind(plat::TypeBuilder<CrossPromotion>& t);
    const plat::StepTableBase* steps() const override;
};

// A text from the web as a link or a status: the surrounding blanks and line ends let go.
std::string trimmedText(const std::string& text);

}  // namespace game

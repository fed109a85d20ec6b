#include "shell/screens/parent_corner.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interaction/card_pieces.h"
#include "platform/services/language.h"
#include "platform/services/prefs.h"
#include "platform/view/sprite.h"
#include "shell/keepers/play_time.h"
#include "state/language.h"
#include "shell/keepers/switch_play.h"

namespace game {
namespace {

using plat::GameObject;
using plat::PictureKind;
using card::rgb;

constexpr int kOrder = 850;  // over the menu and its pop-ups, under the grown-up gate
constexpr const char* kLevelKeys[] = {"L2", "L3", "L4", "L5", "L6"};

const plat::Color kCocoa = rgb(0x5A3A22), kWhite = rgb(0xFFFFFF);

// The card's plan, world units from the centre of the view: the title bar (start again, the
// title, close), then the rows down two columns, every touch area inside the reach of a finger.
constexpr float kCardW = 10.5f, kCardH = 5.9f;
constexpr float kBarY = 2.3f;
constexpr float kColumnX = 2.62f;
constexpr float kFirstRowY = 1.14f, kRowPitch = 1.16f;
constexpr plat::Vec2 kPill{1.75f, 1.0f}, kPillTouch{1.85f, 1.12f};

// The row's button, one frame per value.
plat::PicturePtr pill(const CornerValue& v) {
    return card::group({{card::shape(PictureKind::RoundRect, kPill.x, kPill.y, v.on ? rgb(0x2EC27E) : rgb(0x8C94AD), 0.45f, kWhite, 0.08f)},
                        {card::words(plat::tr("switch", v.shown), 0.38f, kWhite, kPill.x - 0.3f)}});
}

ParentCorner* corner(const plat::World& w) {
    thread_local const plat::NameWatch card("ParentCorner");  // asked every frame
    GameObject* o = card.find(w);
    return o && !o->destroyed() ? o->getComponent<ParentCorner>() : nullptr;
}

bool off(plat::World& w, const char* key) { return w.prefs().getInt(key, 0) == 1; }

void showChoice(plat::World& w, const CornerRow& row) {
    if (GameObject* o = w.find(row.button))
        if (auto* s = o->getComponent<plat::SpriteRenderer>()) s->setFrame(row.values[cornerChoice(w, row)].shown, false);
}

// Runs a step of the corner on the card, if it is still there when the button is tapped.
std::function<void()> call(plat::ObjectHandle self, void (ParentCorner::*step)()) {
    return [self, step] {
        if (GameObject* o = self.get())
            if (auto* c = o->getComponent<ParentCorner>()) (c->*step)();
    };
}

// One row: the icon and the label at the left of its column, the button at the right.
void addRow(plat::World& w, GameObject& root, plat::ObjectHandle self, size_t i, size_t perColumn) {
    const CornerRow& row = cornerRows()[i];
    const float x = i < perColumn ? -kColumnX : kColumnX;
    const float y = kFirstRowY - kRowPitch * float(i % perColumn);
    const std::string name = row.button;
    card::piece(w, root, name + "Icon", {x - 2.2f, y}, card::glyph(row.icon, 0.55f), kOrder + 2);
    card::piece(w, root, name + "Label", {x - 0.6f, y}, card::words(plat::tr(row.label), 0.36f, kCocoa, 2.3f), kOrder + 2);
    GameObject& b = w.create(row.button, &root);
    b.setLocalPosition({x + 1.5f, y, 0});
    auto* s = b.addComponent<plat::SpriteRenderer>();
    for (const CornerValue& v : row.values) s->frames.emplace_back(v.shown, pill(v));
    s->sortingOrder = kOrder + 3;
    s->setFrame(row.values[cornerChoice(w, row)].shown, false);
    card::button(b, kPillTouch, [self, i] {
        if (GameObject* o = self.get())
            if (auto* c = o->getComponent<ParentCorner>()) c->step(i);
    });
}

}  // namespace

// The card's pieces on its root: the title bar and a button for every row.
void fillCorner(plat::World& w, GameObject& root);

// The languages with words in the folder the game reads them from, each named in its own;
// the game's own English first.
std::vector<CornerValue> languageValues() {
    static std::vector<std::pair<int, std::string>> named;
    named.clear();
    std::vector<std::string> codes = plat::availableLanguages(plat::localeDir());
    std::stable_partition(codes.begin(), codes.end(), [](const std::string& c) { return c == "en"; });
    for (const std::string& code : codes)
        named.emplace_back(plat::packLanguage(code), plat::trIn(code, "language", AT_NC_("language", "English")));
    std::vector<CornerValue> values;
    for (const auto& [packed, name] : named) values.push_back({packed, name.c_str(), true});
    return values;
}

int currentLanguage(const plat::World&) { return plat::packLanguage(plat::language()); }

// A language chosen in the corner: its button names it in its own words at once, the menu
// and the corner speak it once the corner closes. At launch the game has already chosen
// (--language may be over the choice), so only a choice made in the corner is put to work.
void applyLanguageChoice(plat::World& w) {
    if (!parentCornerOpen(w)) return;
    std::string why;
    const std::string code = plat::matchLanguage({storedLanguage(w.prefs())}, plat::localeDir());
    if (!plat::setLanguage(code, plat::localeDir(), why)) w.log().warning("the words stay English: " + why);
}

// A choice is one row here; its words are marked for the catalogues (AT_N_) and shown in the
// chosen language. The languages' row is named when the corner first needs it: naming each
// language in its own words reads every catalogue, which the start of the game does not need.
namespace {

std::vector<CornerRow>& rowTable() {
    static std::vector<CornerRow> rows = {
        {"CornerMusic", "\xF0\x9F\x8E\xB5", AT_N_("Music"), kMusicOff, {{0, AT_NC_("switch", "On"), true}, {1, AT_NC_("switch", "Off")}}, applySoundChoices},
        {"CornerSounds", "\xF0\x9F\x94\x8A", AT_N_("Sounds"), kSoundsOff, {{0, AT_NC_("switch", "On"), true}, {1, AT_NC_("switch", "Off")}}, applySoundChoices},
        // The ticket desk reads the key tapped aloud; it asks again each time it speaks.
        {"CornerVoice", "\xF0\x9F\x97\xA3\xEF\xB8\x8F", AT_N_("Voice"), kVoiceOff, {{0, AT_NC_("switch", "On"), true}, {1, AT_NC_("switch", "Off")}}},
        {"CornerOneSwitch", "\xF0\x9F\x94\x98", AT_N_("One switch"), kOneSwitch, {{0, AT_NC_("switch", "Off")}, {1, AT_NC_("switch", "On"), true}}},
        {"CornerSwitchTime", "\xE2\x8F\xB1\xEF\xB8\x8F", AT_N_("Switch time"), kOneSwitchMs,
         {{1500, "1.5 s", true}, {2500, "2.5 s", true}, {1000, "1 s", true}}},
        {"CornerCalm", "\xF0\x9F\x8C\x99", AT_N_("Calm"), kCalm, {{0, AT_NC_("switch", "Off")}, {1, AT_NC_("switch", "On"), true}}, applyCalm},
        {"CornerPlay", "\xE2\x8F\xB0", AT_N_("Play time"), kPlayMinutes,
         {{0, AT_NC_("switch", "Off")}, {10, "10 min", true}, {20, "20 min", true}, {30, "30 min", true}}},
        {"CornerLanguage", "\xF0\x9F\x8C\x90", AT_N_("Language"), kLanguagePref, {}, applyLanguageChoice, currentLanguage},
    };
    return rows;
}

}  // namespace

const std::vector<CornerRow>& cornerRows() {
    std::vector<CornerRow>& rows = rowTable();
    // The languages are the catalogues the game found: asked again when it reads another folder.
    static std::optional<std::string> languagesOf;
    if (languagesOf != plat::localeDir()) {
        languagesOf = plat::localeDir();
        rows.back().values = languageValues();
    }
    return rows;
}

size_t cornerChoice(const plat::World& w, const CornerRow& row) {
    const int stored = row.current ? row.current(w) : w.prefs().getInt(row.key, 0);
    for (size_t i = 0; i < row.values.size(); ++i)
        if (row.values[i].stored == stored) return i;
    return 0;
}

void applySoundChoices(plat::World& w) {
    w.setSoundOn(plat::SoundGroup::Music, !off(w, kMusicOff));
    w.setSoundOn(plat::SoundGroup::Sounds, !off(w, kSoundsOff));
}

void applyCalm(plat::World& w) { w.setCalm(w.prefs().getInt(kCalm, 0) == 1); }

void applyCornerChoices(plat::World& w) {
    std::vector<void (*)(plat::World&)> done;
    for (const CornerRow& row : rowTable())
        if (row.apply && std::find(done.begin(), done.end(), row.apply) == done.end()) {
            row.apply(w);
            done.push_back(row.apply);
        }
}

void ParentCorner::step(size_t i) {
    plat::World& w = world();
    const CornerRow& row = cornerRows().at(i);
    const CornerValue& next = row.values[(cornerChoice(w, row) + 1) % row.values.size()];
    w.prefs().setInt(row.key, next.stored);
    if (row.apply) row.apply(w);
    showChoice(w, row);
}

void ParentCorner::askReset() {
    plat::World& w = world();
    if (w.find("CornerConfirm")) return;
    GameObject& ask = w.create("CornerConfirm", &gameObject());
    card::button(card::piece(w, ask, "CornerConfirmShade", {0, 0}, card::shape(PictureKind::Rect, 40, 24, rgb(0x1B263B, 0.35f)),
                             kOrder + 10),
                 {40, 24}, [] {});
    card::piece(w, ask, "CornerConfirmCard", {0, 0},
                card::shape(PictureKind::RoundRect, 6.4f, 3.8f, kWhite, 0.45f, rgb(0xFF9F1C), 0.1f), kOrder + 11);
    card::piece(w, ask, "CornerConfirmText", {0, 1.0f}, card::words(plat::tr("Start the trip again?"), 0.42f, kCocoa, 6.0f), kOrder + 12);
    card::piece(w, ask, "CornerConfirmNote", {0, 0.35f}, card::words(plat::tr("Levels 2 to 6 close again."), 0.3f, kCocoa, 6.0f),
                kOrder + 12);
    const plat::ObjectHandle self = gameObject().handle();
    card::button(card::piece(w, ask, "CornerConfirmYes", {-1.4f, -0.85f}, card::yesButton(), kOrder + 13), {1.3f, 1.3f},
                 call(self, &ParentCorner::reset));
    card::button(card::piece(w, ask, "CornerConfirmNo", {1.4f, -0.85f}, card::noButton(), kOrder + 13), {1.3f, 1.3f},
                 call(self, &ParentCorner::keepLevels));
}

void ParentCorner::reset() {
    plat::World& w = world();
    // One write for all five: a trip is either started again or not, never half.
    std::vector<std::pair<std::string, int>> closed;
    for (const char* key : kLevelKeys)
        if (w.prefs().getInt(key, 0) != 0) closed.emplace_back(key, 0);
    if (!closed.empty()) w.prefs().setInts(closed);
    w.log().debug("the trip starts again: levels 2 to 6 are closed");
    keepLevels();
}

void ParentCorner::keepLevels() {
    if (GameObject* ask = world().find("CornerConfirm")) world().destroy(*ask);
}

void ParentCorner::close() {
    plat::World& w = world();
    w.destroy(gameObject());
    if (sceneWords_ != plat::languageGeneration()) w.loadScene(w.sceneIndex());
}

bool openParentCorner(plat::World& w) {
    if (corner(w)) return false;
    GameObject& root = w.create("ParentCorner");
    const plat::Vec2 c = w.camera().center;
    root.setPosition({c.x, c.y, 0});
    root.addComponent<ParentCorner>()->sceneWords_ = plat::languageGeneration();
    fillCorner(w, root);
    return true;
}

void fillCorner(plat::World& w, GameObject& root) {
    const plat::ObjectHandle self = root.handle();

    card::button(card::piece(w, root, "CornerShade", {0, 0}, card::shape(PictureKind::Rect, 40, 24, rgb(0x1B263B, 0.55f)), kOrder),
                 {40, 24}, [] {});
    card::piece(w, root, "CornerCard", {0, 0},
                card::shape(PictureKind::RoundRect, kCardW, kCardH, rgb(0xFFF6E5), 0.45f, rgb(0xF2A65A), 0.08f), kOrder + 1);
    card::piece(w, root, "CornerTitle", {0.7f, kBarY}, card::words(plat::tr("For grown-ups"), 0.42f, kCocoa, 4.4f), kOrder + 2);
    card::button(card::piece(w, root, "CornerReset", {-3.2f, kBarY},
                             card::group({{card::shape(PictureKind::RoundRect, 3.6f, 1.0f, rgb(0xFF9F1C), 0.45f, kWhite, 0.08f)},
                                          {card::glyph("\xF0\x9F\x94\x81", 0.5f), {-1.35f, 0}},
                                          {card::words(plat::tr("Start the trip again"), 0.3f, kWhite, 2.6f), {0.3f, 0}}}),
                             kOrder + 3),
                 {3.7f, 1.15f}, call(self, &ParentCorner::askReset));
    card::button(card::piece(w, root, "CornerClose", {4.6f, kBarY}, card::noButton(1.05f), kOrder + 3), {1.15f, 1.15f},
                 call(self, &ParentCorner::close));

    const size_t rows = std::min(cornerRows().size(), kCornerRowsMost);
    const size_t perColumn = (rows + 1) / 2;
    for (size_t i = 0; i < rows; ++i) addRow(w, root, self, i, perColumn);
}

bool parentCornerOpen(const plat::World& w) { return corner(w) != nullptr; }

}  // namespace game

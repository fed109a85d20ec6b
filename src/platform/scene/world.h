#pragma once
// The runtime: every live object, the name index, the frame loop, tweens, timers, timed
// sequences, the pointer, the camera and the services. No hidden globals: a test can make
// as many worlds as it likes.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/choreo/sequence.h"
#include "platform/choreo/tween.h"
#include "platform/core/log.h"
#include "platform/core/main_queue.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/input/input_event.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/steps.h"
#include "platform/view/drawlist.h"

namespace plat {

class Prefs;
class Device;

// The two switches of the game's sound.
enum class SoundGroup { Music, Sounds };
class BoxCollider2D;
class AudioOutput;
class WebClient;
class SpeechClips;

struct Services {
    Log* log = nullptr;
    Prefs* prefs = nullptr;
    Device* device = nullptr;
    AudioOutput* audio = nullptr;
    // Work other threads hand to the main thread; none: the world keeps a queue of its own.
    MainQueue* queue = nullptr;
    // Answers through `queue`; none: a stand-in without a network.
    WebClient* web = nullptr;
    // Spoken words made ahead; none: the game has no voice (the headless player).
    SpeechClips* speech = nullptr;
};

// Where scenes come from: the data layer builds a scene's objects into the world.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int sceneCount() const = 0;
    virtual std::string sceneName(int index) const = 0;
    virtual int sceneIndex(std::string_view name) const = 0;  // -1 when unknown
    // Builds the scene; false with a message naming the file and the place when it is bad.
    virtual bool build(World& world, int index, std::string& error) = 0;
    // The pictures a scene will show and their scales, read ahead of its load; false when
    // the source cannot tell.
    virtual bool prepare(int index, std::vector<std::pair<PicturePtr, float>>& out) {
        (void)index;
        out.clear();
        return false;
    }
};

// Sees each frame's input before the scene does and may change it: a way of playing that
// turns presses into something else, or plays a finger of its own, sits here. It runs on
// every frame that is not paused, with that frame's length.
class InputFilter {
public:
    virtual ~InputFilter() = default;
    virtual void filter(InputEvents& events, double dt) = 0;
};

class World {
public:
    explicit World(Services services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects -------------------------------------------------------------------------
    GameObject& create(std::string name, GameObject* parent = nullptr);
    // Destroyed at the end of the frame, with its children and components.
    void destroy(GameObject& obj);
    // A copy with the same name, parent, transform and (copyable) components.
    GameObject& instantiate(const GameObject& original);
    // Exact, case-sensitive; an active object wins over an inactive one of the same name.
    GameObject* find(std::string_view name) const;
    // The same, telling whether the answer holds until the names change (see namesStamp):
    // true unless several objects share the name, when which is active decides.
    GameObject* find(std::string_view name, bool& settled) const;
    // Changes whenever an object with a name comes or goes or is renamed; never the same in
    // two worlds, so a stamp taken in one world is never current in another.
    uint64_t namesStamp() const { return namesStamp_; }
    GameObject* findWithTag(std::string_view tag) const;
    void keepAcrossLoads(GameObject& obj);
    size_t objectCount() const { return liveCount_; }
    // Every live object in creation order (slots may hold gaps: skip nulls).
    template <class F>
    void forEachObject(F&& f) const {
        for (auto& s : slots_)
            if (s.obj && !s.obj->destroyed()) f(*s.obj);
    }

    // --- steps ---------------------------------------------------------------------------
    // Calls a step by name on the target; an empty name does nothing, a name nobody answers
    // writes a warning (a fault of the scene set-up) and does nothing else.
    void callStep(ObjectHandle target, std::string_view step);
    void callStep(GameObject& target, std::string_view step) { callStep(target.handle(), step); }
    void callStep(ObjectHandle target, std::string_view step, int arg);

    // --- choreography --------------------------------------------------------------------
    TweenEngine& tweens() { return tweens_; }
    void tween(GameObject& target, TweenCommand cmd) { tweens_.add(target, std::move(cmd)); }
    // Run `step` on `target` after `seconds` of scene time. Never cancelled; a load drops it.
    void runAfter(GameObject& target, std::string step, double seconds);
    void startSequence(Component& owner, Sequence seq);
    size_t timerCount() const { return timers_.size(); }
    size_t sequenceCount() const { return sequences_.size(); }

    // --- the frame -----------------------------------------------------------------------
    // One frame, always in this order:
    //   1. pointer and key events,
    //   2. the main-thread queue: work other threads have handed over (see mainQueue()),
    //   3. Start of new components, then Update of every component,
    //   4. timers and timed sequences,
    //   5. tweens (and their completion steps),
    //   6. trigger contacts,
    //   7. end of frame: destruction, then a requested scene load.
    // A Pause or Resume event among the input is taken first; a paused frame does nothing else.
    // While the scene is held (see holdScene) a frame runs only 1 (for objects above the
    // scene), 2, 3 (for objects above the scene) and 7.
    void frame(double dt, const InputEvents& input);
    double time() const { return time_; }            // since launch
    double sceneTime() const { return time_ - sceneStart_; }
    float deltaTime() const { return dt_; }
    uint64_t frameCount() const { return frames_; }

    // --- leaving the game and coming back ----------------------------------------------
    // Paused, frames do nothing: scene time, updates, timers, timed sequences, tweens and sound
    // stop where they are, and input is ignored. A finger held at the pause is let go, as if
    // lifted (without a tap). Resuming goes on exactly from there.
    void pause();
    void resume();
    bool paused() const { return paused_; }

    // --- holding the scene -----------------------------------------------------------------
    // Something above every scene (a full-screen ad) holds it: scene time, timers, tweens,
    // triggers and the scene's own updates stand still, its sounds pause, and the pointer
    // reaches only objects above the scene (placeAbove). Holds count: each hold is released once.
    void placeAbove(GameObject& obj);  // its root, with every child, kept across loads too
    void holdScene();
    void releaseScene();
    bool sceneHeld() const { return holds_ > 0; }

    // --- sound switches --------------------------------------------------------------------
    // Music and sounds are switched off and on apart (a parent's choice). A source of a group
    // that is off plays in the game's eyes (isPlaying, the clip's time) but is never heard; at
    // the switch a playing source falls silent, or a loop is heard again from its start.
    void setSoundOn(SoundGroup g, bool on);
    bool soundOn(SoundGroup g) const { return soundOn_[g == SoundGroup::Music ? 0 : 1]; }

    // --- calm play -----------------------------------------------------------------------
    // Calm (a parent's choice): no bursts of joy, no cross-fades or squashes, the music
    // quieter and fewer, softer sounds. Drawn and heard only, like the flourishes: nothing a
    // script, a step or the saved state sees depends on it. At the switch a loop that is
    // heard starts again at its new loudness.
    void setCalm(bool on);
    bool calm() const { return calm_; }
    // How loud a sound starting now plays, as a share of its own volume: 1; in calm play the
    // music kCalmMusic and sounds kCalmSounds, and a lively extra or a second sound started in
    // the same frame not at all (0).
    static constexpr float kCalmMusic = 0.45f, kCalmSounds = 0.6f;
    float startLoudness(SoundGroup g, bool lively);

    // --- scenes --------------------------------------------------------------------------
    void setSceneSource(SceneSource* s) { scenes_ = s; }
    SceneSource* sceneSource() const { return scenes_; }
    void loadScene(int index);                 // at the end of this frame
    // The scene that comes next is known (the loading screen's level, the next kitchen): its
    // pictures are read now and the drawing gets them ready in the frames before it loads.
    void prepareScene(int index);
    void prepareScene(std::string_view name) { prepareScene(sceneIndexOf(name)); }
    void loadScene(std::string_view name);
    // The index of the scene of that name; -1 when there is none.
    int sceneIndexOf(std::string_view name) const { return scenes_ ? scenes_->sceneIndex(name) : -1; }
    // Loads at once (start-up, tests). False with the message on a bad scene.
    bool loadSceneNow(int index, std::string* error = nullptr);
    int sceneIndex() const { return sceneIndex_; }
    const std::string& sceneName() const { return sceneName_; }
    const std::string& loadError() const { return loadError_; }

    // --- pointer and keys ----------------------------------------------------------------
    void setViewportSize(int w, int h) { viewW_ = w; viewH_ = h; }
    int viewportWidth() const { return viewW_; }
    int viewportHeight() const { return viewH_; }
    Vec3 screenToWorld(Vec2 px) const;
    Vec2 worldToScreen(Vec3 w) const;
    bool pointerHeld() const { return pointerHeld_; }
    Vec2 pointerScreen() const { return pointer_; }
    bool backReleased() const { return backReleased_; }
    // What a hardware keyboard typed this frame, in order (empty on most frames).
    const std::vector<TypedKey>& typed() const { return typed_; }
    // The object the finger pressed and still holds (null when none).
    GameObject* pressedObject() const { return pointerHeld_ ? pressed_.get() : nullptr; }
    GameObject* objectUnder(Vec3 worldPoint) const;
    // One filter at a time (null: none); its owner takes it away before it goes.
    void setInputFilter(InputFilter* f) { inputFilter_ = f; }
    InputFilter* inputFilter() const { return inputFilter_; }
    // Whether a world point lies in the scene's design box, the only part that can be
    // touched (see Viewport).
    bool inDesignBox(Vec3 worldPoint) const;

    // --- camera and drawing --------------------------------------------------------------
    CameraView& camera() { return camera_; }
    const CameraView& camera() const { return camera_; }
    void collectDrawList(DrawList& out) const;
    // What collectDrawList gives, in drawing order, each item with its order and the object
    // that drew it: what a test looks at to see what covers what.
    void collectDrawn(std::vector<Drawn>& out) const;
    // The drawn-only flourishes (touch feedback, breathing, ambient motion): on unless the
    // player turns them off. Nothing a script, a step or the saved state sees depends on it.
    void setFlourishes(bool on) { flourishes_ = on; }
    bool flourishes() const { return flourishes_; }
    void addDrawPass(const DrawPass* pass);
    void removeDrawPass(const DrawPass* pass);

    // --- services ------------------------------------------------------------------------
    Log& log() const { return *services_.log; }
    Prefs& prefs() const { return *services_.prefs; }
    Device& device() const { return *services_.device; }
    AudioOutput& audio() const { return *services_.audio; }
    Random& random() { return random_; }
    // Other threads post here; the frame runs it after the pointer events (step 2 above).
    MainQueue& mainQueue() const { return services_.queue ? *services_.queue : ownQueue_; }
    WebClient& web() const { return *services_.web; }
    SpeechClips* speech() const { return services_.speech; }
    // The game's own data that its components read through the world (the deployment
    // settings): one object per type, owned by whoever provides it and outliving the world.
    template <class T>
    void provide(const T* data) {
        for (auto& [key, p] : provided_)
            if (key == typeKey<T>()) {
                p = data;
                return;
            }
        provided_.emplace_back(typeKey<T>(), data);
    }
    template <class T>
    const T* provided() const {
        for (auto& [key, p] : provided_)
            if (key == typeKey<T>()) return static_cast<const T*>(p);
        return nullptr;
    }
    // Runs when the application quits (the quitting event).
    std::vector<std::function<void()>> onQuit;

    // internal, for handles
    GameObject* slotObject(uint32_t slot, uint32_t gen) const {
        return slot < slots_.size() && slots_[slot].gen == gen ? slots_[slot].obj.get() : nullptr;
    }
    uint64_t nextSerial() { return ++serial_; }
    void componentAdded(Component& c);
    // Something was switched on or off, moved under another parent or above the scene: a
    // component waiting for its start may start now.
    void activityChanged() { ++activity_; }
    // Switched on or moved under another parent: the object and everything under it that is
    // now active goes back on the list of objects that update.
    void wakeTree(GameObject& obj);

private:
    struct Slot {
        std::unique_ptr<GameObject> obj;
        uint32_t gen = 1;
        bool awake = false;  // in awake_: some component of it may do something each frame
    };
    struct Timer {
        ObjectHandle target;
        std::string step;
        double due;
        uint64_t frame;
    };
    struct Running {
        ComponentHandle owner;
        Sequence seq;
        double wake;
        uint64_t frame;
    };
    struct StrHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameIndex = std::unordered_map<std::string, std::vector<GameObject*>, StrHash, std::equal_to<>>;

    friend class GameObject;
    friend class BoxCollider2D;
    void indexName(GameObject& obj);
    void unindexName(GameObject& obj);
    void markDestroyed(GameObject& obj);
    void dispatchInput(const InputEvents& input);
    void addTyped(const char* utf8);
    void letGoOfThePointer(bool asTap);
    void runStartsAndUpdates(bool onlyAbove);
    void wake(uint32_t slot);
    void runTimersAndSequences();
    void runTriggers();
    // The touch areas of the object and of everything under it are to be worked out again.
    void staleBelow(const GameObject& obj);
    // From the touch areas: its box changed; a trigger was switched; it jumped; and what it
    // had of its last contact test (for a copy of it).
    void areaChanged(uint32_t place) {
        areaStates_[place].stale = true;
        stillBroken_ = true;
    }
    void areaSwitched() { areasLookedAt_ = 0; }
    void areaJumped(uint32_t place) {
        areaStates_[place].swept = false;
        stillBroken_ = true;
    }
    void areaSwept(uint32_t place, Rect& rect, bool& swept) const {
        rect = areaStates_[place].rect;
        swept = areaStates_[place].swept;
    }
    void endOfFrame();
    void clearSceneObjects();
    bool buildScene(int index, std::string* error);

    Services services_;
    Random random_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    size_t liveCount_ = 0;
    NameIndex names_;
    uint64_t namesStamp_;
    std::vector<ComponentHandle> pendingStart_;
    std::vector<ComponentHandle> startNow_, startWaiting_;  // scratch of the starts, reused every frame
    // The waiting starts were last looked at when activity_ had this value (and with onlyAbove
    // as then): while nothing was switched on since, none of them can start.
    uint64_t activity_ = 1, startsLookedAt_ = 0;
    bool startsOnlyAbove_ = false;
    // The slots whose objects update, in slot order: an object all of whose components do
    // nothing each frame leaves the list, and a component added to it brings it back. Slots
    // woken while the updates run join after them.
    std::vector<uint32_t> awake_, wokenMeanwhile_;
    bool updating_ = false;
    bool destroyPending_ = false;
    TweenEngine tweens_{*this};
    std::vector<Timer> timers_;
    std::vector<Running> sequences_;
    uint64_t serial_ = 0;

    double time_ = 0, sceneStart_ = 0;
    float dt_ = 0;
    uint64_t frames_ = 0;

    SceneSource* scenes_ = nullptr;
    int sceneIndex_ = -1;
    std::string sceneName_;
    int requestedScene_ = -1;
    int holds_ = 0;
    std::string loadError_;

    template <class T>
    static const void* typeKey() {
        static const char key = 0;
        return &key;
    }
    std::vector<std::pair<const void*, const void*>> provided_;
    mutable MainQueue ownQueue_;
    std::unique_ptr<WebClient> ownWeb_;  // when the services bring none
    CameraView camera_;
    int viewW_ = 1280, viewH_ = 720;
    Vec2 pointer_{};
    bool pointerHeld_ = false;
    bool backReleased_ = false;
    std::vector<TypedKey> typed_;
    InputFilter* inputFilter_ = nullptr;
    InputEvents filtered_;  // the filter's copy of a frame's input, reused every frame
    bool paused_ = false;
    bool soundOn_[2] = {true, true};
    bool calm_ = false;
    uint64_t calmSoundFrame_ = ~uint64_t{0};  // the frame in which calm play last let a sound be heard
    ObjectHandle pressed_;
    // Each touch area as the contact test last saw it, in one array beside colliders_: a
    // frame reads these instead of every area and its object, and works out again only the
    // rectangles of areas that were moved or changed.
    struct AreaState {
        Rect rect{};          // what it covers, as last worked out; when swept, as of the last test
        uint32_t object = 0;  // its object's slot
        bool stale = true;    // it, its object or something above it changed since
        bool live = false;    // on, on an active object, not going
        bool trigger = false;
        bool swept = false;   // tested last time and since then neither off nor jumped
    };
    struct Span {
        float x0, x1, y0, y1;
        uint32_t object;  // the slot of the area's object
        bool trigger;
        bool live;   // tested this frame
        bool moved;  // not where it was at the last test: that is in scratchWas_
        // Somewhere the numbers reach: one beyond them meets every other area.
        bool finite() const { return std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1); }
    };
    struct Ranked {
        float key;          // the left edge of what it covered (an area that is off keeps its last)
        uint32_t collider;  // its place in colliders_
    };
    using Contact = std::pair<uint64_t, uint64_t>;
    std::vector<Contact> contacts_;          // trigger pairs touching at the end of last frame
    bool areasFollowed_ = false;             // a trigger was live last frame: the areas were tested
    std::vector<BoxCollider2D*> colliders_;  // every live touch area, in creation order
    std::vector<AreaState> areaStates_;      // the same areas as the test last saw them
    std::vector<uint64_t> areaSerials_;      // the same areas' serials: a contact is named by them
    // Counts the times the areas were brought up to date: an object moved again before the
    // next time has nothing more to say (see GameObject::moved).
    uint32_t areasWorkedOut_ = 1;
    // By slot: the count above when an object with touch areas, or something it hangs under,
    // last moved; its areas are worked out again at the next test if that was since the last.
    std::vector<uint32_t> movedAt_;
    // activity_ when the areas' live flags were last worked out (0: work them out again), and
    // how many live triggers there were then.
    uint64_t areasLookedAt_ = 0;
    size_t liveTriggers_ = 0;
    std::vector<Ranked> sweepOrder_;         // the same areas from left to right, as of the last test
    size_t sweepNew_ = 0;                    // areas added since the last test
    // Most areas of a scene keep still while a trigger or two moves about. Once no area but
    // the triggers has changed for a few tests, the still ones are set aside, looked up by
    // where they are, and each test goes over the rest only, until one of them changes.
    struct Still {
        float x0, x1, y0, y1;  // what it covers, a hair wider, as in the sweep
        uint32_t place;
        uint32_t object;  // its object's slot
    };
    struct StillBand {  // still areas of about one width, by their left edges
        int scale;
        double widest;
        std::vector<Still> byLeft;
    };
    std::vector<StillBand> stillBands_;
    std::vector<uint32_t> stillActive_;  // by place, the areas each test goes over meanwhile
    std::vector<Ranked> stillOrder_;     // the same, left to right
    std::vector<uint8_t> stillSlot_;     // by slot: the object has a still area
    std::vector<uint32_t> stillHint_;    // by trigger and band: where its look-up began last time
    bool stillIndexed_ = false;
    bool stillBroken_ = true;  // something changed that the set-aside areas may not have
    unsigned quietTests_ = 0;  // tests in a row in which only triggers changed
    // The pairs of areas that may have touched this frame (trigger first, by their places in
    // colliders_), found by a sweep over what each of those in ranked covered (scratchSpans_).
    void sweepCandidates(std::vector<std::pair<uint32_t, uint32_t>>& pairs, std::vector<Ranked>& ranked);
    // The still areas, once they have kept still a while, and what the test goes over then.
    void indexStillAreas();
    void dropStillIndex();
    void meetStillAreas(std::vector<std::pair<uint32_t, uint32_t>>& pairs);
    // Reused every frame by the contact test: no allocation per frame.
    std::vector<Rect> scratchWas_;  // where a moved area was at the last test, by its place
    std::vector<Contact> scratchContacts_;
    std::vector<std::pair<uint32_t, uint32_t>> scratchPairs_;  // (trigger, other) met in the sweep
    std::vector<std::pair<uint32_t, uint32_t>> scratchNear_, scratchMerged_;  // and near still areas
    std::vector<uint32_t> scratchOpen_[2];                      // the sweep's open areas: others, triggers
    std::vector<Span> scratchSpans_;                            // what each area covered this frame
    std::vector<std::pair<ObjectHandle, ObjectHandle>> scratchEnters_;
    mutable std::vector<uint32_t> underScratch_;  // the objects whose areas hold a point
    mutable std::vector<Drawn> drawScratch_;  // reused every frame: no allocation per draw
    mutable std::vector<uint32_t> drawOrder_;  // the drawing order of drawScratch_, reused too
    std::vector<std::pair<PicturePtr, float>> upcoming_;  // the next scene's pictures, read ahead
    bool flourishes_ = true;
    std::vector<const DrawPass*> drawPasses_;
};

// An object something asks after every frame (a keeper's pop-up, another keeper), found by
// its name once and again only when the world's names have changed since. Keep one per asker:
// a member, or a thread_local in a function that more than one world may call.
class NameWatch {
public:
    explicit NameWatch(std::string name) : name_(std::move(name)) {}
    // What world.find(name) answers now.
    GameObject* find(const World& w) const {
        if (stamp_ == w.namesStamp()) return found_;
        bool settled = false;
        found_ = w.find(name_, settled);
        stamp_ = settled ? w.namesStamp() : 0;
        return found_;
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    mutable uint64_t stamp_ = 0;  // 0: look again
    mutable GameObject* found_ = nullptr;
};

// A component class with its type name and copy for object duplication:
//   class Packing : public plat::Behaviour<Packing> { public: static constexpr auto kType = "Packing"; };
template <class T>
class Behaviour : public Component {
public:
    std::string_view typeName() const override { return T::kType; }
    Component* cloneFor(GameObject&) const override {
        if constexpr (std::is_copy_constructible_v<T>) return new T(static_cast<const T&>(*this));
        else return nullptr;
    }

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component() { (void)o; }
};

}  // namespace plat

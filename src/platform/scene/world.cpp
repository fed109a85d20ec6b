#include "platform/scene/world.h"

#include "platform/services/stand_in_web_client.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/input/collider.h"
#include "platform/services/audio.h"
#include "platform/services/audio_source.h"
#include "platform/services/device.h"
#include "platform/view/viewport.h"

namespace plat {
namespace {
constexpr double kDueEpsilon = 1e-9;

// Stamps of the worlds' names, from one count for every world.
uint64_t freshStamp() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

World::World(Services services) : services_(services), namesStamp_(freshStamp()) {
    slots_.emplace_back();  // slot 0 is never used: a zero handle is always empty
    movedAt_.push_back(0);
    typed_.reserve(16);
    if (!services_.web) {
        ownWeb_ = std::make_unique<StandInWebClient>(mainQueue());
        services_.web = ownWeb_.get();
    }
}

World::~World() {
    // Components may look at the world while they go: end them before the containers.
    tweens_.clear();
    sequences_.clear();
    for (auto& s : slots_)
        if (s.obj)
            for (auto& c : s.obj->components_) c->destroyed_ = true;
    // Everything goes: let each component let go of what it holds (sounds, singletons).
    for (auto& s : slots_)
        if (s.obj)
            for (auto& c : s.obj->components_) c->OnDestroy();
    for (auto& s : slots_) s.obj.reset();
}

// --- objects -----------------------------------------------------------------------------

GameObject& World::create(std::string name, GameObject* parent) {
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        movedAt_.push_back(0);
    }
    slots_[slot].obj.reset(new GameObject(*this, std::move(name)));
    wake(slot);
    GameObject& obj = *slots_[slot].obj;
    obj.slot_ = slot;
    ++liveCount_;
    indexName(obj);
    if (parent) obj.setParent(parent, false);
    return obj;
}

void World::markDestroyed(GameObject& obj) {
    if (obj.destroyed_) return;
    obj.destroyed_ = true;
    for (auto& c : obj.components_) c->destroyed_ = true;
    for (GameObject* ch : obj.children_) markDestroyed(*ch);
}

void World::destroy(GameObject& obj) {
    markDestroyed(obj);
    destroyPending_ = true;
}

GameObject& World::instantiate(const GameObject& original) {
    GameObject& copy = create(original.name(), original.parent());
    copy.tag = original.tag;
    copy.localPos_ = original.localPos_;
    copy.localRot_ = original.localRot_;
    copy.localScale_ = original.localScale_;
    copy.moved();
    copy.active_ = original.active_;
    for (auto& c : original.components_) {
        if (c->destroyed()) continue;
        if (Component* cl = c->cloneFor(copy)) {
            cl->enabled_ = c->enabled_;
            copy.attach(std::unique_ptr<Component>(cl));
        }
    }
    for (GameObject* ch : original.children_) {
        if (ch->destroyed()) continue;
        GameObject& cc = instantiate(*ch);
        cc.setParent(&copy, false);
    }
    return copy;
}

void World::indexName(GameObject& obj) {
    names_[obj.name_].push_back(&obj);
    namesStamp_ = freshStamp();
}

void World::unindexName(GameObject& obj) {
    namesStamp_ = freshStamp();
    auto it = names_.find(obj.name_);
    if (it == names_.end()) return;
    std::erase(it->second, &obj);
    if (it->second.empty()) names_.erase(it);
}

GameObject* World::find(std::string_view name) const {
    bool settled;
    return find(name, settled);
}

GameObject* World::find(std::string_view name, bool& settled) const {
    auto it = names_.find(name);
    settled = it == names_.end() || it->second.size() == 1;
    if (it == names_.end()) return nullptr;
    GameObject* fallback = nullptr;
    for (GameObject* o : it->second) {
        if (o->activeInHierarchy()) return o;
        if (!fallback) fallback = o;
    }
    return fallback;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (auto& s : slots_)
        if (s.obj && !s.obj->destroyed() && s.obj->tag == tag && s.obj->activeInHierarchy()) return s.obj.get();
    return nullptr;
}

void World::keepAcrossLoads(GameObject& obj) {
    GameObject* root = &obj;
    while (root->parent_) root = root->parent_;
    root->survives_ = true;
}

void World::placeAbove(GameObject& obj) {
    GameObject* root = &obj;
    while (root->parent_) root = root->parent_;
    root->survives_ = true;
    root->above_ = true;
    activityChanged();
}

void World::holdScene() {
    if (holds_++ > 0) return;
    letGoOfThePointer(false);  // a held item goes home, as if let go
    if (services_.audio) services_.audio->setPaused(true);
}

void World::releaseScene() {
    if (holds_ == 0) return;
    // Left while the ad is up, the game stays silent until it comes back.
    if (--holds_ == 0 && !paused_ && services_.audio) services_.audio->setPaused(false);
}

void World::componentAdded(Component& c) {
    pendingStart_.push_back(c.handle());
    activityChanged();
    wake(c.gameObject().slot_);
    // Touch areas are kept in a list of their own: the pointer and the triggers look only there.
    if (auto* b = dynamic_cast<BoxCollider2D*>(&c)) {
        b->place_ = static_cast<uint32_t>(colliders_.size());
        sweepOrder_.push_back(Ranked{0, b->place_});
        colliders_.push_back(b);
        AreaState st;
        st.object = c.gameObject().slot_;
        st.rect = b->copiedSwept_;  // a copy goes on from where its original was
        st.swept = b->copiedHasSwept_;
        areaStates_.push_back(st);
        areaSerials_.push_back(b->serial());
        if (c.gameObject().areas_ < UINT16_MAX) ++c.gameObject().areas_;
        ++sweepNew_;
        stillBroken_ = true;
    }
}

// --- steps -------------------------------------------------------------------------------

void World::callStep(ObjectHandle target, std::string_view step) {
    if (step.empty()) return;
    GameObject* obj = target.get();
    if (!obj || obj->destroyed()) return;  // gone, or going at the end of this frame: nothing to call
    if (!obj->sendStep(step))
        log().warning("no component of \"" + obj->name() + "\" has the step \"" + std::string(step) + "\"");
}

void World::callStep(ObjectHandle target, std::string_view step, int arg) {
    if (step.empty()) return;
    GameObject* obj = target.get();
    if (!obj || obj->destroyed()) return;
    if (!obj->sendStep(step, arg))
        log().warning("no component of \"" + obj->name() + "\" has the step \"" + std::string(step) +
                      "\" taking a number");
}

void World::runAfter(GameObject& target, std::string step, double seconds) {
    timers_.push_back(Timer{target.handle(), std::move(step), time_ + seconds, frames_});
}

void World::startSequence(Component& owner, Sequence seq) {
    if (!seq.valid()) return;
    double wait = seq.resume();
    if (seq.done()) return;
    sequences_.push_back(Running{owner.handle(), std::move(seq), time_ + wait, frames_});
}

// --- the frame ---------------------------------------------------------------------------

void World::frame(double dt, const InputEvents& input) {
    for (const InputEvent& e : input) {
        if (e.kind == InputKind::Pause) pause();
        else if (e.kind == InputKind::Resume) resume();
    }
    if (paused_) {
        backReleased_ = false;
        return;
    }
    ++frames_;
    dt_ = static_cast<float>(dt);
    const InputEvents* in = &input;
    if (inputFilter_) {
        filtered_.assign(input.begin(), input.end());
        inputFilter_->filter(filtered_, dt);
        in = &filtered_;
    }
    if (sceneHeld()) {
        dispatchInput(*in);
        mainQueue().run();
        runStartsAndUpdates(true);
        endOfFrame();
        return;
    }
    time_ += dt;
    dispatchInput(*in);
    mainQueue().run();
    runStartsAndUpdates(false);
    runTimersAndSequences();
    tweens_.advance(dt);
    runTriggers();
    endOfFrame();
}

namespace {
template <class Member>
void send(GameObject* obj, Member member) {
    if (!obj || obj->destroyed() || !obj->activeInHierarchy()) return;
    // Only the components there when the event came: one added by a handler waits for its Start.
    const size_t n = obj->components().size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = obj->components()[i].get();
        if (!c->destroyed() && c->enabled()) (c->*member)();
    }
}
}  // namespace

void World::pause() {
    if (paused_) return;
    letGoOfThePointer(false);
    paused_ = true;
    if (services_.audio) services_.audio->setPaused(true);
}

void World::resume() {
    if (!paused_) return;
    paused_ = false;
    if (services_.audio && !sceneHeld()) services_.audio->setPaused(false);
}

void World::setSoundOn(SoundGroup g, bool on) {
    bool& now = soundOn_[g == SoundGroup::Music ? 0 : 1];
    if (now == on) return;
    now = on;
    forEachObject([&](GameObject& o) {
        for (auto& c : o.components())
            if (auto* a = dynamic_cast<AudioSource*>(c.get()); a && !a->destroyed() && a->music == (g == SoundGroup::Music))
                a->groupSwitched(on);
    });
}

void World::setCalm(bool on) {
    if (calm_ == on) return;
    calm_ = on;
    forEachObject([&](GameObject& o) {
        for (auto& c : o.components())
            if (auto* a = dynamic_cast<AudioSource*>(c.get()); a && !a->destroyed() && a->loop &&
                                                               soundOn(a->music ? SoundGroup::Music : SoundGroup::Sounds)) {
                a->groupSwitched(false);
                a->groupSwitched(true);
            }
    });
}

float World::startLoudness(SoundGroup g, bool lively) {
    if (!calm_) return 1;
    if (g == SoundGroup::Music) return kCalmMusic;
    if (lively || calmSoundFrame_ == frames_) return 0;
    calmSoundFrame_ = frames_;
    return kCalmSounds;
}

void World::letGoOfThePointer(bool asTap) {
    if (!pointerHeld_) return;
    pointerHeld_ = false;
    GameObject* was = pressed_.get();
    pressed_ = {};
    if (!was) return;
    send(was, &Component::OnPointerUp);
    if (asTap && objectUnder(screenToWorld(pointer_)) == was) send(was, &Component::OnClick);
}

void World::dispatchInput(const InputEvents& input) {
    backReleased_ = false;
    typed_.clear();
    bool pressedThisFrame = false, releasedThisFrame = false;
    // Only the design box can be touched; a finger that leaves it drags along its edge.
    // (Most frames bring no events: the box is worked out only for those that do.)
    if (input.empty()) {
        if (pointerHeld_) send(pressed_.get(), &Component::OnPointerDrag);
        return;
    }
    const Viewport vp = computeViewport(camera_, viewW_, viewH_);
    auto inside = [&vp](const InputEvent& e) { return vp.worldToScreen(vp.clampToBox(vp.screenToWorld({e.x, e.y}))); };
    for (const InputEvent& e : input) {
        switch (e.kind) {
            case InputKind::PointerDown: {
                pointer_ = {e.x, e.y};
                if (!vp.inBox(vp.screenToWorld(pointer_))) break;  // beside the box: nothing there
                pointerHeld_ = true;
                pressedThisFrame = true;
                GameObject* hit = objectUnder(screenToWorld(pointer_));
                pressed_ = hit ? hit->handle() : ObjectHandle{};
                send(hit, &Component::OnPointerDown);
                break;
            }
            case InputKind::PointerMove:
                pointer_ = pointerHeld_ ? inside(e) : Vec2{e.x, e.y};
                break;
            case InputKind::PointerUp: {
                if (!pointerHeld_) {  // the press was beside the box
                    pointer_ = {e.x, e.y};
                    break;
                }
                pointer_ = inside(e);
                releasedThisFrame = true;
                letGoOfThePointer(true);
                break;
            }
            case InputKind::BackKey:
                backReleased_ = true;
                break;
            case InputKind::Text:
                addTyped(e.text);
                break;
            case InputKind::KeyDown:
                if (e.key != Key::None) typed_.push_back({e.key, 0});
                break;
            case InputKind::Quit:
            case InputKind::Pause:
            case InputKind::Resume:
            case InputKind::Switch:
            case InputKind::Pad:
                break;
        }
    }
    // While held the pressed object follows the finger, every frame.
    if (pointerHeld_ && !pressedThisFrame && !releasedThisFrame) send(pressed_.get(), &Component::OnPointerDrag);
}

// Splits typed text into characters; a broken byte sequence is dropped, not guessed at.
void World::addTyped(const char* utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = p;
    while (end < p + sizeof(InputEvent::text) && *end) ++end;
    while (p < end) {
        int extra = *p < 0x80 ? 0 : (*p >> 5) == 0x6 ? 1 : (*p >> 4) == 0xE ? 2 : (*p >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || end - p <= extra) {
            ++p;
            continue;
        }
        char32_t cp = extra == 0 ? *p : (*p & (0x3F >> extra));
        bool ok = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i] & 0x3F);
        }
        p += ok ? extra + 1 : 1;
        if (ok && cp >= 0x20 && cp != 0x7F) typed_.push_back({Key::None, cp});
    }
}

void World::wake(uint32_t slot) {
    Slot& s = slots_[slot];
    if (s.awake) return;
    s.awake = true;
    if (updating_) wokenMeanwhile_.push_back(slot);
    else awake_.insert(std::lower_bound(awake_.begin(), awake_.end(), slot), slot);
}

void World::wakeTree(GameObject& obj) {
    if (obj.destroyed_ || !obj.activeInHierarchy()) return;
    wake(obj.slot_);
    for (GameObject* ch : obj.children_) wakeTree(*ch);
}

void World::runStartsAndUpdates(bool onlyAbove) {
    // A component waits to start until it and its object are on; while nothing has been
    // switched on since the waiting ones were last looked at, none of them can start.
    if (!pendingStart_.empty() && (startsLookedAt_ != activity_ || startsOnlyAbove_ != onlyAbove)) {
        startsLookedAt_ = activity_;
        startsOnlyAbove_ = onlyAbove;
        // The two lists are kept from frame to frame: a scene whose hidden parts wait to
        // start (a panel shown later) allocates nothing while they wait.
        std::vector<ComponentHandle>& now = startNow_;
        std::vector<ComponentHandle>& waiting = startWaiting_;
        now.clear();
        waiting.clear();
        now.swap(pendingStart_);
        for (auto& h : now) {
            Component* c = h.get();
            if (!c) continue;
            if (!c->enabled() || !c->gameObject().activeInHierarchy() || (onlyAbove && !c->gameObject().aboveScene())) {
                waiting.push_back(h);  // starts once it is active
                continue;
            }
            c->started_ = true;
            c->Start();
        }
        pendingStart_.insert(pendingStart_.end(), waiting.begin(), waiting.end());
    }
    // Most objects only show something: once each of their components has said it does
    // nothing each frame, the object leaves the list of those that update, in slot order.
    updating_ = true;
    size_t kept = 0;
    for (size_t at = 0; at < awake_.size(); ++at) {
        const uint32_t i = awake_[at];
        GameObject* obj = slots_[i].obj.get();
        if (!obj) {  // gone: its slot wakes again when it is used
            slots_[i].awake = false;
            continue;
        }
        awake_[kept++] = i;
        if (obj->destroyed()) continue;
        if (!obj->activeInHierarchy()) {  // off: it wakes when it or what it is under is switched on
            slots_[i].awake = false;
            --kept;
            continue;
        }
        if (onlyAbove && !obj->aboveScene()) continue;
        bool idle = true;
        for (size_t k = 0; k < obj->components_.size(); ++k) {
            Component* c = obj->components_[k].get();
            if (c->started_ && !c->idle_ && c->enabled() && !c->destroyed()) c->Update();
            idle = idle && c->idle_;
        }
        // A component added meanwhile has not said so yet, and keeps the object in the list.
        if (idle) {
            slots_[i].awake = false;
            --kept;
        }
    }
    awake_.resize(kept);
    updating_ = false;
    if (!wokenMeanwhile_.empty()) {
        for (uint32_t i : wokenMeanwhile_) awake_.insert(std::lower_bound(awake_.begin(), awake_.end(), i), i);
        wokenMeanwhile_.clear();
    }
}

void World::runTimersAndSequences() {
    if (!timers_.empty()) {
        std::vector<Timer> due;
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->frame < frames_ && time_ >= it->due - kDueEpsilon) {
                due.push_back(std::move(*it));
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
        std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
        for (auto& t : due) callStep(t.target, t.step);
    }
    if (!sequences_.empty()) {
        const size_t n = sequences_.size();
        for (size_t i = 0; i < n; ++i) {
            Running& r = sequences_[i];
            Component* owner = r.owner.get();
            if (!owner) {
                r.seq = Sequence{};
                continue;
            }
            if (!owner->gameObject().activeInHierarchy() || r.frame >= frames_ || time_ < r.wake - kDueEpsilon) continue;
            Sequence seq = std::move(r.seq);  // the step may start further sequences
            double wait = seq.resume();
            Running& again = sequences_[i];
            again.seq = std::move(seq);
            again.wake = time_ + wait;
            again.frame = frames_;
        }
        std::erase_if(sequences_, [](const Running& r) { return r.seq.done(); });
    }
}

void World::staleBelow(const GameObject& obj) {
    // Marked by the object's slot, read by each of its areas at the next test: a moving
    // object's components are not looked at.
    if (obj.areas_) {
        movedAt_[obj.slot_] = areasWorkedOut_;
        // An object made since the still areas were set aside has none of them.
        if (stillIndexed_ && obj.slot_ < stillSlot_.size() && stillSlot_[obj.slot_]) stillBroken_ = true;
    }
    for (const GameObject* ch : obj.children_) staleBelow(*ch);
}

void World::runTriggers() {
    // Whether anything changed since the last test that the still areas set aside may not have.
    if (stillBroken_) {
        stillBroken_ = false;
        dropStillIndex();
    }
    // Whether each area is live changes only as things are switched on or off, moved under
    // another parent, added or destroyed: then every area is looked at again.
    if (areasLookedAt_ != activity_ || destroyPending_) {
        dropStillIndex();
        areasLookedAt_ = activity_;
        liveTriggers_ = 0;
        for (size_t c = 0; c < colliders_.size(); ++c) {
            const BoxCollider2D* b = colliders_[c];
            AreaState& st = areaStates_[c];
            st.live = !b->destroyed() && b->enabled() && b->gameObject().activeInHierarchy();
            st.trigger = b->trigger_;
            if (st.live && st.trigger) ++liveTriggers_;
        }
    }
    // Most scenes have no trigger live most of the time: then nothing is tested and the areas
    // are not followed, and in the first frame with a trigger each starts from where it is.
    if (liveTriggers_ == 0) {
        if (areasFollowed_) {
            for (AreaState& st : areaStates_) st.swept = false;
        }
        areasFollowed_ = false;
        contacts_.clear();
        dropStillIndex();
        return;
    }
    areasFollowed_ = true;
    // What every area covered over the frame, by its place in colliders_; where an area was at
    // the last test is kept aside only when that differs from where it is now.
    std::vector<Span>& spans = scratchSpans_;
    spans.resize(colliders_.size());
    scratchWas_.resize(colliders_.size());
    constexpr float kSlack = 1e-3f;
    // What moves from here on is worked out at the next test. Once in a couple of years of
    // frames the count comes round again: every object starts afresh then, and what moved
    // since the last test is kept on its areas.
    const uint32_t movedMark = areasWorkedOut_;
    if (++areasWorkedOut_ == 0) {
        for (AreaState& st : areaStates_)
            if (movedAt_[st.object] == movedMark) st.stale = true;
        std::fill(movedAt_.begin(), movedAt_.end(), 0);
        for (auto& sl : slots_)
            if (sl.obj) sl.obj->movedSince_ = 0;
        areasWorkedOut_ = 1;
    }
    bool othersMoved = false;  // an area that is no trigger moved
    auto workOut = [&](uint32_t c) {
        AreaState& st = areaStates_[c];
        if (!st.live) {
            st.swept = false;  // switched back on later, it starts from where it is then
            if (movedAt_[st.object] == movedMark) st.stale = true;  // and from where it is now
            spans[c].live = false;
            return;
        }
        const Rect now = st.stale || movedAt_[st.object] == movedMark ? colliders_[c]->worldRect() : st.rect;
        const Rect was = st.swept ? st.rect : now;
        // To the bit: a sign of nought tells in the test of a pass over another area.
        const bool moved = std::memcmp(&was, &now, sizeof(Rect)) != 0;
        if (moved) {
            scratchWas_[c] = was;
            othersMoved = othersMoved || !st.trigger;
        }
        // What it covered over the frame, a hair wider so that rounding never loses a touch.
        spans[c] = Span{std::min(was.x, now.x) - kSlack, std::max(was.x + was.w, now.x + now.w) + kSlack,
                        std::min(was.y, now.y) - kSlack, std::max(was.y + was.h, now.y + now.h) + kSlack, st.object,
                        st.trigger, true, moved};
        st.rect = now;
        st.stale = false;
        st.swept = true;
    };
    // The pairs that may touch: a sweep from left to right over what each area covered this
    // frame, meeting only areas whose spans overlap, so the cost follows the areas and their
    // neighbours instead of every area against every trigger. With the still areas set
    // aside, the sweep goes over the others, and each trigger looks up the still ones near it.
    std::vector<std::pair<uint32_t, uint32_t>>& pairs = scratchPairs_;
    pairs.clear();
    // They are tested in the order of the areas' creation, trigger first: the order of the enters.
    if (stillIndexed_) {
        for (uint32_t c : stillActive_) workOut(c);
        sweepCandidates(pairs, stillOrder_);
        std::sort(pairs.begin(), pairs.end());
        // The still areas' pairs come in that order already: the two lists are merged.
        std::vector<std::pair<uint32_t, uint32_t>>& near = scratchNear_;
        near.clear();
        meetStillAreas(near);
        std::vector<std::pair<uint32_t, uint32_t>>& both = scratchMerged_;
        both.resize(pairs.size() + near.size());
        std::merge(pairs.begin(), pairs.end(), near.begin(), near.end(), both.begin());
        pairs.swap(both);
    } else {
        for (uint32_t c = 0; c < colliders_.size(); ++c) workOut(c);
        sweepCandidates(pairs, sweepOrder_);
        std::sort(pairs.begin(), pairs.end());
        // Set aside now, before anything that follows can move an area.
        constexpr unsigned kQuietTests = 8;
        quietTests_ = othersMoved ? 0 : quietTests_ + 1;
        if (quietTests_ >= kQuietTests) indexStillAreas();
    }
    // A pair enters when it was apart at the end of last frame and touched at any moment of
    // this one, even if it is apart again by now (a fast pass right over an area).
    std::vector<Contact>& touching = scratchContacts_;
    std::vector<std::pair<ObjectHandle, ObjectHandle>>& enters = scratchEnters_;
    touching.clear();
    enters.clear();
    auto wasOf = [&](uint32_t c) -> const Rect& { return spans[c].moved ? scratchWas_[c] : areaStates_[c].rect; };
    for (auto [ti, oi] : pairs) {
        const Rect& tNow = areaStates_[ti].rect;
        const Rect& oNow = areaStates_[oi].rect;
        const bool endsIn = tNow.overlaps(oNow);
        if (!endsIn && !sweptOverlap(wasOf(ti), tNow, wasOf(oi), oNow)) continue;
        const uint64_t ts = areaSerials_[ti], os = areaSerials_[oi];
        const Contact key{std::min(ts, os), std::max(ts, os)};
        if (endsIn) touching.push_back(key);
        if (!std::binary_search(contacts_.begin(), contacts_.end(), key))
            enters.emplace_back(colliders_[ti]->gameObject().handle(), colliders_[oi]->gameObject().handle());
    }
    std::sort(touching.begin(), touching.end());
    contacts_.swap(touching);
    for (auto& [a, b] : enters) {
        GameObject* ga = a.get();
        GameObject* gb = b.get();
        if (!ga || !gb) continue;
        for (size_t i = 0; i < ga->components_.size(); ++i)
            if (!ga->components_[i]->destroyed() && ga->components_[i]->enabled()) ga->components_[i]->OnTriggerEnter(*gb);
        if (!(gb = b.get()) || !(ga = a.get())) continue;
        for (size_t i = 0; i < gb->components_.size(); ++i)
            if (!gb->components_[i]->destroyed() && gb->components_[i]->enabled()) gb->components_[i]->OnTriggerEnter(*ga);
    }
}

void World::sweepCandidates(std::vector<std::pair<uint32_t, uint32_t>>& pairs, std::vector<Ranked>& ranked) {
    const std::vector<Span>& spans = scratchSpans_;  // what each area covered this frame
    // The pair as the test takes it: the trigger first; of two triggers the older one.
    // The areas are in the order they were made, so the older of two is the one first here.
    auto add = [&](uint32_t i, uint32_t j) {
        const bool ta = spans[i].trigger, tb = spans[j].trigger;
        if (!ta && !tb) return;
        if (spans[i].object == spans[j].object) return;
        const bool aFirst = ta && (!tb || i < j);
        pairs.emplace_back(aFirst ? i : j, aFirst ? j : i);
    };
    // An area somewhere beyond the numbers (a broken position) meets every other one.
    std::vector<uint32_t>& wild = scratchOpen_[0];
    wild.clear();
    // Each area with the left edge of what it covered; one that is off keeps its last place.
    // The order and the keys live in one array of their own, away from the areas' objects:
    // this pass over every area then reads nothing scattered over the heap.
    for (Ranked& r : ranked) {
        const Span& s = spans[r.collider];
        if (!s.live) continue;
        const bool finite = s.finite();
        r.key = finite ? s.x0 : std::numeric_limits<float>::infinity();
        if (!finite) wild.push_back(r.collider);
    }
    for (uint32_t w : wild)
        for (uint32_t j = 0; j < spans.size(); ++j)
            if (spans[j].live && j != w && (w < j || std::find(wild.begin(), wild.end(), j) == wild.end())) add(w, j);
    // Left to right. Areas move little from one frame to the next, so last frame's order is
    // nearly right and an insertion sort mends it in about one pass; many new areas at once
    // (a scene coming in) are sorted outright.
    auto byKey = [](const Ranked& a, const Ranked& b) { return a.key < b.key; };
    if (&ranked == &sweepOrder_ && sweepNew_ > 16 && sweepNew_ * 8 > ranked.size()) {
        std::stable_sort(ranked.begin(), ranked.end(), byKey);
    } else {
        for (size_t i = 1; i < ranked.size(); ++i) {
            const Ranked r = ranked[i];
            size_t k = i;
            for (; k > 0 && byKey(r, ranked[k - 1]); --k) ranked[k] = ranked[k - 1];
            ranked[k] = r;
        }
    }
    if (&ranked == &sweepOrder_) sweepNew_ = 0;
    // The areas still open as the sweep goes right, kept apart: the others meet only triggers.
    std::vector<uint32_t>& others = scratchOpen_[0];
    std::vector<uint32_t>& triggers = scratchOpen_[1];
    others.clear();
    triggers.clear();
    for (const Ranked& r : ranked) {
        const uint32_t i = r.collider;
        const Span& s = spans[i];
        if (!s.live || std::isinf(r.key)) continue;
        auto meet = [&](std::vector<uint32_t>& open) {
            for (size_t k = 0; k < open.size();) {
                const Span& o = spans[open[k]];
                if (o.x1 < s.x0) {  // ends left of here: closed for good
                    open[k] = open.back();
                    open.pop_back();
                    continue;
                }
                if (o.y0 <= s.y1 && s.y0 <= o.y1) add(open[k], i);
                ++k;
            }
        };
        meet(triggers);
        if (s.trigger) meet(others);
        (s.trigger ? triggers : others).push_back(i);
    }
}

void World::indexStillAreas() {
    const std::vector<Span>& spans = scratchSpans_;
    for (StillBand& b : stillBands_) {
        b.byLeft.clear();
        b.widest = 0;
    }
    stillActive_.clear();
    stillOrder_.clear();
    stillSlot_.assign(slots_.size(), 0);
    for (uint32_t c = 0; c < colliders_.size(); ++c) {
        const Span& s = spans[c];
        const bool finite = s.finite();
        if (!s.live || s.trigger || s.moved || !finite) {
            stillActive_.push_back(c);
            stillOrder_.push_back(Ranked{finite ? s.x0 : 0, c});
            continue;
        }
        // Banded by width to within a factor of two, each band knows how far left of a
        // trigger one of its areas may begin and still reach it.
        const double width = static_cast<double>(s.x1) - static_cast<double>(s.x0);
        int scale = 0;
        std::frexp(width, &scale);
        auto band = std::find_if(stillBands_.begin(), stillBands_.end(), [&](const StillBand& b) { return b.scale == scale; });
        if (band == stillBands_.end()) band = stillBands_.insert(stillBands_.end(), StillBand{scale, 0, {}});
        band->byLeft.push_back(Still{s.x0, s.x1, s.y0, s.y1, c, s.object});
        band->widest = std::max(band->widest, width);
        stillSlot_[s.object] = 1;
    }
    std::erase_if(stillBands_, [](const StillBand& b) { return b.byLeft.empty(); });
    for (StillBand& b : stillBands_)
        std::sort(b.byLeft.begin(), b.byLeft.end(), [](const Still& a, const Still& b) { return a.x0 < b.x0; });
    std::stable_sort(stillOrder_.begin(), stillOrder_.end(), [](const Ranked& a, const Ranked& b) { return a.key < b.key; });
    stillHint_.assign(colliders_.size() * stillBands_.size(), UINT32_MAX);
    stillIndexed_ = true;
}

void World::dropStillIndex() {
    quietTests_ = 0;  // the areas keep still a while again before they are set aside
    if (!stillIndexed_) return;
    stillIndexed_ = false;
    sweepNew_ = sweepOrder_.size();  // the moving areas' order there is old: sorted afresh
}

void World::meetStillAreas(std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    const std::vector<Span>& spans = scratchSpans_;
    for (const uint32_t c : stillActive_) {  // by place: the pairs come in order
        const Span& t = spans[c];
        // A trigger somewhere beyond the numbers has met every area already.
        if (!t.live || !t.trigger || !t.finite()) continue;
        const size_t first = pairs.size();
        for (size_t k = 0; k < stillBands_.size(); ++k) {
            const std::vector<Still>& byLeft = stillBands_[k].byLeft;
            const double widest = stillBands_[k].widest;
            // Left of this none reaches the trigger, with room for the rounding.
            const double from = static_cast<double>(t.x0) - widest - (std::fabs(static_cast<double>(t.x0)) + widest) * 1e-6;
            auto leftOfFrom = [&](size_t i) { return static_cast<double>(byLeft[i].x0) < from; };
            // A trigger moves a little each frame: the first one it may reach is found by
            // stepping on from where it was last time.
            uint32_t& hint = stillHint_[c * stillBands_.size() + k];
            size_t i = hint;
            if (i > byLeft.size()) {
                i = static_cast<size_t>(std::lower_bound(byLeft.begin(), byLeft.end(), from,
                                                         [](const Still& s, double x) { return static_cast<double>(s.x0) < x; }) -
                                        byLeft.begin());
            } else {
                while (i < byLeft.size() && leftOfFrom(i)) ++i;
                while (i > 0 && !leftOfFrom(i - 1)) --i;
            }
            hint = static_cast<uint32_t>(i);
            for (; i < byLeft.size() && byLeft[i].x0 <= t.x1; ++i) {
                const Still& o = byLeft[i];
                if (t.x0 <= o.x1 && o.y0 <= t.y1 && t.y0 <= o.y1 && o.object != t.object) pairs.emplace_back(c, o.place);
            }
        }
        std::sort(pairs.begin() + static_cast<std::ptrdiff_t>(first), pairs.end());
    }
}

void World::endOfFrame() {
    if (destroyPending_) {
        destroyPending_ = false;
        // While the destroyed components still exist, take them off the list of touch areas.
        // The sweep's order names areas by their place in the list: renumbered as it closes up.
        std::vector<uint32_t>& placeNow = scratchOpen_[0];
        placeNow.assign(colliders_.size(), 0);
        size_t kept = 0;
        for (size_t c = 0; c < colliders_.size(); ++c) {
            BoxCollider2D* b = colliders_[c];
            if (b->destroyed()) {
                placeNow[c] = UINT32_MAX;
                b->place_ = BoxCollider2D::kNoPlace;
                if (b->gameObject().areas_ < UINT16_MAX) --b->gameObject().areas_;
                continue;
            }
            placeNow[c] = static_cast<uint32_t>(kept);
            b->place_ = static_cast<uint32_t>(kept);
            colliders_[kept] = b;
            areaStates_[kept] = areaStates_[c];
            areaSerials_[kept] = areaSerials_[c];
            ++kept;
        }
        colliders_.resize(kept);
        areaStates_.resize(kept);
        areaSerials_.resize(kept);
        dropStillIndex();
        std::erase_if(sweepOrder_, [&](Ranked& r) {
            r.collider = placeNow[r.collider];
            return r.collider == UINT32_MAX;
        });
        // Components first, then whole objects (children before parents).
        for (auto& s : slots_) {
            GameObject* o = s.obj.get();
            if (!o) continue;
            auto& cs = o->components_;
            for (auto& c : cs)
                if (c->destroyed_) c->OnDestroy();
            if (!o->destroyed_) std::erase_if(cs, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
        }
        std::vector<uint32_t> gone;
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].obj && slots_[i].obj->destroyed_) gone.push_back(i);
        for (uint32_t i : gone) {
            GameObject* o = slots_[i].obj.get();
            if (o->parent_ && !o->parent_->destroyed_) std::erase(o->parent_->children_, o);
            unindexName(*o);
        }
        for (uint32_t i : gone) {
            slots_[i].obj.reset();
            ++slots_[i].gen;
            freeSlots_.push_back(i);
            --liveCount_;
        }
        if (!gone.empty()) tweens_.dropDead();
    }
    if (requestedScene_ >= 0) {
        int idx = requestedScene_;
        requestedScene_ = -1;
        std::string err;
        if (!buildScene(idx, &err)) {
            // A broken scene must not leave the child on an empty screen: back to the first one.
            log().error(err);
            if (idx != 0) {
                std::string again;
                if (!buildScene(0, &again)) log().error(again);
            }
        }
    }
}

// --- scenes ------------------------------------------------------------------------------

void World::loadScene(int index) { requestedScene_ = index; }

void World::prepareScene(int index) {
    upcoming_.clear();
    if (scenes_ && index != sceneIndex_ && !scenes_->prepare(index, upcoming_)) upcoming_.clear();
}

void World::loadScene(std::string_view name) {
    int idx = sceneIndexOf(name);
    if (idx < 0) {
        log().warning("there is no scene named \"" + std::string(name) + "\"");
        return;
    }
    requestedScene_ = idx;
}

void World::clearSceneObjects() {
    for (auto& s : slots_) {
        GameObject* o = s.obj.get();
        if (!o || o->parent_) continue;
        if (!o->survives_) markDestroyed(*o);
    }
    destroyPending_ = true;
    requestedScene_ = -1;
    endOfFrame();
    // Timers and sequences of the old scene end with it.
    std::erase_if(timers_, [](const Timer& t) { return !t.target.get(); });
    std::erase_if(sequences_, [](const Running& r) { return !r.owner.get(); });
    std::erase_if(pendingStart_, [](const ComponentHandle& h) { return !h.get(); });
    tweens_.dropDead();
    contacts_.clear();
    pressed_ = {};
    pointerHeld_ = false;
}

bool World::buildScene(int index, std::string* error) {
    if (!scenes_ || index < 0 || index >= scenes_->sceneCount()) {
        std::string msg = "there is no scene with index " + std::to_string(index);
        loadError_ = msg;
        if (error) *error = msg;
        return false;
    }
    clearSceneObjects();
    mainQueue().beginScene();
    upcoming_.clear();  // its pictures are the scene's own from now on
    camera_ = CameraView{.top = camera_.top, .bottom = camera_.bottom};  // the window's strips stay
    sceneIndex_ = index;
    sceneName_ = scenes_->sceneName(index);
    sceneStart_ = time_;
    std::string err;
    const size_t before = pendingStart_.size();
    if (!scenes_->build(*this, index, err)) {
        loadError_ = err;
        if (error) *error = err;
        return false;
    }
    loadError_.clear();
    // What the scene just built brought along wakes before its first frame is drawn.
    const size_t built = pendingStart_.size();
    for (size_t i = before; i < built; ++i)
        if (Component* c = pendingStart_[i].get(); c && c->enabled() && c->gameObject().activeInHierarchy()) c->Awake();
    return true;
}

bool World::loadSceneNow(int index, std::string* error) { return buildScene(index, error); }

// --- pointer -----------------------------------------------------------------------------

Vec3 World::screenToWorld(Vec2 px) const {
    Viewport vp = computeViewport(camera_, viewW_, viewH_);
    Vec2 w = vp.screenToWorld(px);
    return {w.x, w.y, 0};
}

Vec2 World::worldToScreen(Vec3 w) const {
    Viewport vp = computeViewport(camera_, viewW_, viewH_);
    return vp.worldToScreen(Vec2{w.x, w.y});
}

bool World::inDesignBox(Vec3 p) const { return computeViewport(camera_, viewW_, viewH_).inBox({p.x, p.y}); }

GameObject* World::objectUnder(Vec3 p) const {
    // Only an object with a touch area can be under the finger: the areas that hold the point
    // name the objects, which are then weighed in slot order.
    std::vector<uint32_t>& hits = underScratch_;
    hits.clear();
    for (BoxCollider2D* b : colliders_) {
        if (b->destroyed() || !b->enabled()) continue;
        const GameObject& o = b->gameObject();
        if (o.destroyed() || !o.activeInHierarchy() || (sceneHeld() && !o.aboveScene())) continue;
        if (b->worldRect().contains(p.x, p.y)) hits.push_back(o.slot_);
    }
    if (hits.empty()) return nullptr;
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    GameObject* best = nullptr;
    int bestOrder = 0;
    float bestZ = 0;
    for (uint32_t slot : hits) {
        GameObject* o = slots_[slot].obj.get();
        int order = 0;
        for (auto& c : o->components_)
            if (!c->destroyed() && c->sortingOrderOf(order)) break;
        float z = o->position().z;
        if (!best || order > bestOrder || (order == bestOrder && z <= bestZ)) {
            best = o;
            bestOrder = order;
            bestZ = z;
        }
    }
    return best;
}

// --- drawing -----------------------------------------------------------------------------

void World::collectDrawList(DrawList& out) const {
    out.camera = camera_;
    out.upcoming = upcoming_.empty() ? nullptr : &upcoming_;
    std::vector<Drawn>& scratch = drawScratch_;
    scratch.clear();
    for (auto& s : slots_) {
        GameObject* o = s.obj.get();
        if (!o || o->destroyed() || !o->activeInHierarchy()) continue;
        const size_t first = scratch.size();
        for (auto& c : o->components_)
            if (!c->destroyed() && c->enabled()) c->emit(scratch);
        for (size_t i = first; i < scratch.size(); ++i) scratch[i].source = o;
        if (!flourishes_) continue;
        for (auto& c : o->components_)
            if (!c->destroyed() && c->enabled()) c->decorate(scratch, first);
        for (size_t i = first; i < scratch.size(); ++i)
            if (!scratch[i].source) scratch[i].source = o;
    }
    if (flourishes_)
        for (const DrawPass* p : drawPasses_) p->decorate(scratch);
    // Sorted in place by their places in the list, the last word between equals: as steady as
    // a stable sort, without the buffer one takes every frame.
    std::vector<uint32_t>& order = drawOrder_;
    order.resize(scratch.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&scratch](uint32_t ia, uint32_t ib) {
        const Drawn& a = scratch[ia];
        const Drawn& b = scratch[ib];
        if (a.order != b.order) return a.order < b.order;
        // Farther first; a z that is not a number counts as 0, so the order stays an order.
        const float za = a.z == a.z ? a.z : 0.0f, zb = b.z == b.z ? b.z : 0.0f;
        if (za != zb) return za > zb;
        if (a.seq != b.seq) return a.seq < b.seq;
        return ia < ib;
    });
    out.items.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i) out.items[i] = std::move(scratch[order[i]].item);
}

void World::collectDrawn(std::vector<Drawn>& out) const {
    DrawList list;
    collectDrawList(list);
    out.clear();
    out.reserve(list.items.size());
    for (size_t i = 0; i < list.items.size(); ++i) {
        Drawn d = drawScratch_[drawOrder_[i]];  // its item went to the list
        d.item = std::move(list.items[i]);
        out.push_back(std::move(d));
    }
}

void World::addDrawPass(const DrawPass* pass) {
    if (std::find(drawPasses_.begin(), drawPasses_.end(), pass) == drawPasses_.end()) drawPasses_.push_back(pass);
}

void World::removeDrawPass(const DrawPass* pass) { std::erase(drawPasses_, pass); }

}  // namespace plat

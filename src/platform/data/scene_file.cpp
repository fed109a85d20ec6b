/*
 * Turns scene files into live objects and keeps what can be reused between loads. SceneLibrary
 * reads the index, the shared pictures and the scene texts, caches each parsed document by scene
 * index, and may pass it through a completion before use. A Builder then walks the document: it
 * creates objects, adds their components and finally checks the names and steps they refer to.
 * Problems in the data are thrown as LoadFailure, and SceneLibrary turns them into a false result,
 * with an error text where the caller asked for one. Scenes can be prepared ahead, which leaves
 * finished pictures for the next build of the same index.
 */
#include "platform/data/scene_file.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string_view>

namespace plat {
namespace {

using json = nlohmann::json;

// Objects at the top count as depth 1. Each level costs two JSON levels, an array and an object,
// so an object at depth 24 sits 49 levels deep in the document, leaving room for its fields under
// kMaxJsonDepth.
constexpr int kMaxDepth = 24;
// Counts every object of a file, children included.
constexpr size_t kMaxObjects = 4000;
// 4 MiB, applied to the index, the shared pictures and each scene file alike.
constexpr size_t kMaxFileBytes = 4u << 20;

// Thrown by Builder::fail and caught in SceneLibrary. The message already holds the place inside
// the document; the catcher puts the file in front.
struct LoadFailure {
    std::string message;
};

// Everything a scene file's objects are made of, built in three passes: the objects and
// their places, then their components (references to other objects work from here on),
// then the checks of button bindings.
class Builder final : public LoadContext {
public:
    using PictureMap = std::map<std::string, PicturePtr, std::less<>>;
    // Keeps references to the registry and both maps, so they must outlive the builder. A null
    // reuse means pictures are parsed afresh and not noted.
    Builder(World& w, const Registry& r, const PictureMap& shared, PictureMap* reuse = nullptr)
        : LoadContext(w), registry_(r), shared_(shared), reuse_(reuse) {}

    // The file's own objects come first, so a survivor in the world with the same name does not
    // take over a reference meant for the new one.
    GameObject* object(std::string_view name) const override {
        auto it = byName_.find(name);
        if (it != byName_.end()) return it->second;
        return world.find(name);  // a survivor of an earlier scene
    }
    // A picture of the file hides a shared one of the same name.
    PicturePtr picture(std::string_view name) const override {
        if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
        if (auto it = shared_.find(name); it != shared_.end()) return it->second;
        return nullptr;
    }
    // The key is '#' and the definition's whole text, so with a reuse map two equal inline
    // definitions give one picture object. The JSON library writes object keys in sorted order, so
    // their order in the file makes no difference.
    PicturePtr inlinePicture(const json& def) override { return made(def, path() + " (inline picture)", "#" + def.dump()); }
    // A picture of this file: the one made ahead for it (the same object, so its texture is
    // already drawn) when there is one, otherwise a new one, noted under `key` when asked to.
    PicturePtr made(const json& def, const std::string& name, const std::string& key) {
        // A definition that fails to parse throws before it is noted, so the map holds only
        // finished pictures.
        if (reuse_)
            if (auto it = reuse_->find(key); it != reuse_->end()) return it->second;
        PicturePtr p = parsePicture(def, name, *this);
        if (reuse_) (*reuse_)[key] = p;
        return p;
    }

    // Reads ahead only the pictures of a scene file, each with the scale its objects show it
    // at: every picture written out inside its objects, and every named one (the file's own and
    // the shared ones) an object shows; a named picture of the file no object shows (a
    // controller puts it up later) at scale 1. Nothing is built.
    void readPicturesAhead(const json& doc, std::vector<std::pair<PicturePtr, float>>& out) {
        // A document of the wrong shape is passed over here without a message; build makes the
        // complaint.
        if (!doc.is_object()) return;
        if (auto pics = doc.find("pictures"); pics != doc.end() && pics->is_object())
            for (auto& [name, def] : pics->items()) pictures_[name] = made(def, name, name);
        // Remembers which pictures an object shows, by address. The pointers stay valid because
        // pictures_ or out holds the pictures themselves.
        std::set<const Picture*> shown;
        if (auto objs = doc.find("objects"); objs != doc.end()) findShown(*objs, 1.0f, 0, out, shown);
        for (auto& [name, picture] : pictures_)
            if (!shown.count(picture.get())) out.emplace_back(picture, 1.0f);
    }
    const Registry* registry() const override { return &registry_; }
    // The place is put into words before the throw, since unwinding runs the Push destructors and
    // empties the path.
    [[noreturn]] void fail(const std::string& what) const override {
        throw LoadFailure{printable(path() + ": " + what)};
    }
    void enter(std::string part) override { path_.push_back({std::move(part)}); }
    void leave() override { path_.pop_back(); }

    // Fills the world from the document in a fixed order: pictures first because components name
    // them, then all objects, then all components, then the checks. A document without "objects"
    // is valid. The document has to stay alive and unchanged throughout, as the passes keep
    // pointers into it.
    void build(const json& doc) {
        if (!doc.is_object()) fail("a scene file holds one JSON object");
        for (auto& [k, v] : doc.items())
            if (k != "name" && k != "camera" && k != "pictures" && k != "objects")
                fail("unknown key " + quote(k) + " (a scene has name, camera, pictures, objects)");
        if (doc.contains("pictures")) {
            Push p(*this, "pictures");
            const json& pics = doc["pictures"];
            if (!pics.is_object()) fail("expected an object of named pictures");
            for (auto& [name, def] : pics.items()) {
                Push q(*this, {}, &name);
                pictures_[name] = made(def, name, name);
            }
        }
        if (doc.contains("camera")) readCamera(doc["camera"]);
        if (!doc.contains("objects")) return;
        const json& objs = doc["objects"];
        Push p(*this, "objects");
        if (!objs.is_array()) fail("expected an array of objects");
        for (size_t i = 0; i < objs.size(); ++i) createObject(objs[i], nullptr, i, 1);
        // made_ lists a parent before its children, because createObject records an object before
        // it recurses. Components are therefore added in that order.
        for (const Made& m : made_) addComponents(m.keys, *m.obj);
        // A separate pass, because a button may point at an object whose components were added
        // later than its own.
        for (const Made& m : made_) checkBindings(*m.obj);
    }

private:
    // One step of the place a message names: a text ("children", "[2]"), then a name in
    // quotes. The name is quoted only when a message is made, and it lives in the document or
    // the object, which outlive the build.
    struct Part {
        std::string text;
        const std::string* name = nullptr;
    };
    // Holds one part of the path for the length of a scope. Popping in the destructor keeps the
    // path balanced when a scope is left early, by a continue or by an exception.
    struct Push {
        Builder& b;
        Push(Builder& b_, std::string text, const std::string* name = nullptr) : b(b_) {
            b.path_.push_back({std::move(text), name});
        }
        ~Push() { b.path_.pop_back(); }
    };
    // Joins the parts into text such as objects > [0] "Bag" > children > [1] "Lid". It takes the
    // list as an argument so that a saved place can be worded too, not just the current one.
    static std::string placeOf(const std::vector<Part>& parts) {
        std::string s;
        for (const Part& p : parts) {
            if (!s.empty()) s += " > ";
            s += p.text;
            if (p.name) s += (p.text.empty() ? "" : " ") + quote(*p.name);
        }
        return s;
    }
    std::string path() const { return placeOf(path_); }

    // Changes only the settings that are present; a key left out keeps what the world's camera
    // already has.
    void readCamera(const json& c) {
        Push p(*this, "camera");
        if (!c.is_object()) fail("expected an object");
        for (auto& [k, v] : c.items()) {
            if (k == "size") world.camera().orthoSize = readFloat(v, *this, k);
            else if (k == "aspect") world.camera().aspect = readFloat(v, *this, k);
            else if (k == "background") world.camera().background = readColor(v, *this, k);
            else fail("unknown key " + quote(k) + " (size, aspect, background)");
        }
    }

    // The runtime's parts an object may name by a key of its own, in the one fixed order they
    // are added in, whatever order the file lists them in.
    static constexpr std::pair<std::string_view, const char*> kShortcuts[] = {
        {"sprite", "Sprite"},       {"image", "Image"},        {"rawimage", "RawImage"},
        {"text", "Text"},           {"collider", "BoxCollider2D"}, {"button", "Button"},
        {"uibutton", "UIButton"},   {"audio", "AudioSource"},  {"particles", "ParticleSystem"},
        {"animator", "Animator"}};
    // Also the length of Keys::parts, which ties parts[i] to kShortcuts[i].
    static constexpr size_t kShortcutCount = std::size(kShortcuts);

    // An object's keys, found in one pass over its definition.
    struct Keys {
        // Pointers into the document, null for a key the file leaves out.
        const json *name = nullptr, *tag = nullptr, *active = nullptr, *pos = nullptr, *rot = nullptr,
                   *scale = nullptr, *components = nullptr, *children = nullptr;
        const json* parts[kShortcutCount] = {};
        const std::string* unknown = nullptr;  // the first key that is none of these
    };
    // Expects def to be an object. An unknown key is noted and not reported here, because the
    // object's own place is not on the path yet and the message would name its parent.
    static Keys keysOf(const json& def) {
        Keys keys;
        for (auto it = def.begin(); it != def.end(); ++it) {
            const std::string& k = it.key();
            const std::string_view key = k;
            const json* v = &it.value();
            if (key == "name") keys.name = v;
            else if (key == "tag") keys.tag = v;
            else if (key == "active") keys.active = v;
            else if (key == "pos") keys.pos = v;
            else if (key == "rot") keys.rot = v;
            else if (key == "scale") keys.scale = v;
            else if (key == "components") keys.components = v;
            else if (key == "children") keys.children = v;
            else {
                // Ends at kShortcutCount when no shortcut matches, which marks the key as unknown.
                size_t i = 0;
                while (i < kShortcutCount && kShortcuts[i].first != key) ++i;
                if (i < kShortcutCount) keys.parts[i] = v;
                else if (!keys.unknown) keys.unknown = &k;
            }
        }
        return keys;
    }

    // Creates one object with its place, then its children, recursively. Components wait for the
    // next pass, since they may name objects that do not exist yet.
    void createObject(const json& def, GameObject* parent, size_t index, int depth) {
        // Keys are gathered before the Push so that the place can include the object's name.
        // Something that is no object gets empty keys here and is refused below, where the message
        // already has its index.
        const Keys keys = def.is_object() ? keysOf(def) : Keys{};
        // get_ref gives the string inside the document, not a copy, so the path can keep its
        // address. It throws on other types, hence the is_string test.
        Push p(*this, "[" + std::to_string(index) + "]",
               keys.name && keys.name->is_string() ? &keys.name->get_ref<const std::string&>() : nullptr);
        if (depth > kMaxDepth) fail("objects are nested more than " + std::to_string(kMaxDepth) + " deep");
        if (made_.size() >= kMaxObjects) fail("a scene holds at most " + std::to_string(kMaxObjects) + " objects");
        if (!def.is_object()) fail("an object is a JSON object");
        if (!keys.name) fail("the object has no name");
        std::string name = readString(*keys.name, *this, "name");
        if (name.empty()) fail("the object's name is empty");
        if (keys.unknown) fail("unknown key " + quote(*keys.unknown));
        // Names must be unique in the whole file, not just among siblings, because references go
        // by name alone. The path of the first use was saved so that the message can point to it.
        if (auto it = firstPlace_.find(name); it != firstPlace_.end())
            fail("the name " + quote(name) + " is already used by the object at " + placeOf(it->second));
        firstPlace_.emplace(name, path_);
        GameObject& obj = world.create(name, parent);
        byName_[name] = &obj;
        // Recorded straight after creation: if a later field of this object fails, discard still
        // finds it.
        made_.push_back({&obj, keys});
        if (keys.tag) obj.tag = readString(*keys.tag, *this, "tag");
        if (keys.pos) obj.setLocalPosition(readVec3(*keys.pos, *this, "pos"));
        if (keys.rot) {
            const json& r = *keys.rot;
            // A single number is a turn about z, so 90 reads as (0, 0, 90).
            obj.setLocalEulerAngles(r.is_number() ? Vec3{0, 0, readFloat(r, *this, "rot")} : readVec3(r, *this, "rot"));
        }
        if (keys.scale) {
            const json& s = *keys.scale;
            if (s.is_number()) {
                float f = readFloat(s, *this, "scale");
                // A single number scales x and y and leaves z at 1; the two-number form below gets
                // the same z from its base.
                obj.setLocalScale({f, f, 1});
            } else {
                obj.setLocalScale(readVec3(s, *this, "scale", {1, 1, 1}));
            }
        }
        if (keys.active) obj.setActive(readBool(*keys.active, *this, "active"));
        if (keys.children) {
            Push c(*this, "children");
            const json& ch = *keys.children;
            if (!ch.is_array()) fail("expected an array of objects");
            for (size_t i = 0; i < ch.size(); ++i) createObject(ch[i], &obj, i, depth + 1);
        }
    }

    // Makes a component by its type name, attaches it, then sets its fields. A type with a whole
    // reader gets the entire object in one call; otherwise each key goes to its own setter, and a
    // key without one is an error.
    void addComponent(GameObject& obj, const std::string& type, const json& fields) {
        const ComponentType* t = registry_.find(type);
        if (!t) fail("unknown component type " + quote(type));
        if (!fields.is_object()) fail("the fields of a component are a JSON object");
        std::unique_ptr<Component> c = t->make();
        // Taken before the move empties c; the component itself stays where it is, so the
        // reference remains good.
        Component& ref = *c;
        obj.addComponent(std::move(c));
        // Read early but applied at the very end, after the fields and finish, so that a component
        // is switched to its final state with its settings in place.
        bool enabled = true;
        if (fields.contains("enabled")) {
            Push f(*this, "enabled");
            enabled = readBool(fields["enabled"], *this, "enabled");
        }
        if (t->whole) t->whole(ref, fields, *this);
        else for (auto kv = fields.begin(); kv != fields.end(); ++kv) {
            const std::string& k = kv.key();
            const json& v = kv.value();
            // Entries of a "components" list are passed in whole, so their "type" key shows up
            // among the fields.
            if (std::string_view(k) == "type") continue;
            Push f(*this, k);
            if (std::string_view(k) == "enabled") continue;
            auto it = t->fields.find(k);
            if (it == t->fields.end()) fail(quote(type) + " has no field " + quote(k));
            it->second(ref, v, *this);
        }
        if (t->finish) t->finish(ref, *this);
        ref.setEnabled(enabled);
    }

    // Shortcut parts go in by the order of kShortcuts, then the "components" list in the order of
    // the file.
    void addComponents(const Keys& keys, GameObject& obj) {
        Push p(*this, {}, &obj.name());
        for (size_t i = 0; i < kShortcutCount; ++i) {
            if (!keys.parts[i]) continue;
            const auto& [key, type] = kShortcuts[i];
            const json& v = *keys.parts[i];
            Push q(*this, std::string(key));
            // A collider may be given as just its size: [1, 2] is treated as {"size": [1, 2]}.
            if (key == "collider" && v.is_array()) {
                addComponent(obj, type, json{{"size", v}});
            } else {
                addComponent(obj, type, v);
            }
        }
        if (keys.components) {
            Push q(*this, "components");
            const json& cs = *keys.components;
            if (!cs.is_array()) fail("expected an array of components");
            for (size_t i = 0; i < cs.size(); ++i) {
                Push r(*this, "[" + std::to_string(i) + "]");
                const json& c = cs[i];
                // A bare type name stands for a component with no fields set.
                if (c.is_string()) {
                    addComponent(obj, c.get<std::string>(), json::object());
                    continue;
                }
                if (!c.is_object() || !c.contains("type")) fail("a component is {\"type\": name, fields...}");
                addComponent(obj, readString(c["type"], *this, "type"), c);
            }
        }
    }

    void checkBindings(GameObject& obj);

public:
    // After a failure: nothing half-built stays in the world.
    void discard() {
        // Only objects without a parent are handed to destroy, which is relied on to take their
        // children along.
        for (const Made& m : made_)
            if (!m.obj->parent()) world.destroy(*m.obj);
    }

private:
    // The pictures under v and the scale they are shown at: an object's scale goes to
    // everything inside it.
    void findShown(const json& v, float scale, int depth, std::vector<std::pair<PicturePtr, float>>& out,
                   std::set<const Picture*>& shown) {
        // The recursion goes one step per JSON level, so the bound matches kMaxJsonDepth.
        if (depth > 64) return;
        if (v.is_array()) {
            for (const json& e : v) findShown(e, scale, depth + 1, out, shown);
            return;
        }
        if (!v.is_object()) return;
        // A "scale" counts only beside a "name", which tells a scene object from a part of a
        // group. The larger of x and y is taken, without its sign: under a parent at 2, a child at
        // [0.5, -3] shows its pictures at 6.
        if (auto s = v.find("scale"); s != v.end() && v.contains("name")) {
            if (s->is_number()) scale *= std::fabs(s->get<float>());
            else if (s->is_array() && s->size() >= 2 && (*s)[0].is_number() && (*s)[1].is_number())
                scale *= std::max(std::fabs((*s)[0].get<float>()), std::fabs((*s)[1].get<float>()));
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            const json& e = it.value();
            const bool named = std::string_view(it.key()) == "picture";
            PicturePtr p;
            // Inline definitions are made here, so a bad one throws and ends the reading ahead. A
            // name that matches no picture leaves p null and is passed over.
            if (named && e.is_object()) p = inlinePicture(e);
            else if (named && e.is_string()) p = picture(e.get<std::string>());
            else findShown(e, scale, depth + 1, out, shown);
            if (!p) continue;
            // One entry per showing, so a picture used at several scales is listed with each of
            // them.
            out.emplace_back(p, scale);
            shown.insert(p.get());
        }
    }

    const Registry& registry_;
    // A reference, not a copy: while the shared pictures are being loaded the map grows, and a
    // later definition finds the earlier ones through it.
    const std::map<std::string, PicturePtr, std::less<>>& shared_;
    PictureMap* reuse_ = nullptr;
    std::map<std::string, PicturePtr, std::less<>> pictures_;
    // Plain pointers; the world holds the objects.
    std::map<std::string, GameObject*, std::less<>> byName_;
    std::map<std::string, std::vector<Part>, std::less<>> firstPlace_;  // where each name was first used
    struct Made {
        GameObject* obj;
        Keys keys;
    };
    // Drives the second and third passes and discard. The keys point into the document.
    std::vector<Made> made_;
    std::vector<Part> path_;
};

}  // namespace
}  // namespace plat

// Button bindings are checked once every component exists: a step the target lacks is a
// fault of the file, never a silent dead button.
#include "platform/scene/cast.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"

namespace plat {
namespace {

// Runs last for each object and covers three kinds of reference: steps bound to buttons, objects
// listed in a component's cast, and whatever a component type checks for itself.
void Builder::checkBindings(GameObject& obj) {
    Push p(*this, {}, &obj.name());
    auto check = [&](ObjectHandle target, const std::string& step, bool hasArg, const char* what) {
        // A button with no step is simply unbound, which is allowed.
        if (step.empty()) return;
        // An unset target means the button's own object. A set one can still yield null, when its
        // object no longer exists.
        GameObject* t = target.slot ? target.get() : &obj;
        if (!t) fail(std::string(what) + ": the target object is gone");
        for (auto& c : t->components()) {
            const StepTableBase* st = c->steps();
            // A button that passes a number needs a step that takes one; a step of the same name
            // without it does not count.
            if (st && (hasArg ? st->hasWithInt(step) : st->has(step))) return;
        }
        fail(std::string(what) + ": no component of " + quote(t->name()) + " has the step " + quote(step) +
             (hasArg ? " taking a number" : ""));
    };
    for (auto& c : obj.components()) {
        if (auto* b = dynamic_cast<Button*>(c.get())) check(b->target, b->step, b->hasArg, "button");
        if (auto* u = dynamic_cast<UIButton*>(c.get())) check(u->target, u->step, u->hasArg, "uibutton");
    }
    // The objects a controller finds by name in its steps.
    for (auto& c : obj.components()) {
        const Cast* cast = c->cast();
        if (!cast) continue;
        Push q(*this, "components");
        Push r(*this, std::string(c->typeName()));
        for (const CastName& n : cast->names) {
            if (n.optional) continue;
            for (const std::string& name : n.names())
                if (!object(name)) fail("no object " + quote(name) + " in the scene, and " +
                                                 std::string(c->typeName()) + "'s steps use it");
        }
    }
    // The objects and steps a component names in its own data (drop zones, profiles, ...).
    for (auto& c : obj.components()) {
        // Finds the type by the component's own typeName, so the check runs only when that equals
        // the name it was registered under.
        const ComponentType* t = registry_.find(c->typeName());
        if (!t || !t->check) continue;
        Push q(*this, "components");
        Push r(*this, std::string(c->typeName()));
        t->check(*c, *this);
    }
}

}  // namespace

// Hands the cached documents to a heap node that is never freed, so their destructors do not run.
// Each node points to the one before, and the static pointer reaches them all, however often this
// is called.
void SceneLibrary::leaveToProcessEnd() {
    struct Left {
        std::map<int, Parsed> parsed;
        const void* next;
    };
    static const void* left = nullptr;  // what was left, reachable until the process ends
    left = new Left{std::move(parsed_), left};
    // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly.
    parsed_.clear();
}

SceneLibrary::SceneLibrary(std::string scenesDir, const Registry& registry)
    : dir_(std::move(scenesDir)), registry_(registry) {}

// Reads index.json into names_ and files_, two lists in step: a scene's index is its position in
// both. The order in the file therefore decides the indices.
bool SceneLibrary::open(std::string& error) {
    std::string path = dir_ + "/index.json";
    json doc;
    // readJsonFile words the Failed case itself; a missing index gets its message here, because
    // the library cannot work without one.
    switch (readJsonFile(path, kMaxFileBytes, doc, error)) {
        case FileRead::Ok: break;
        case FileRead::Missing: error = path + ": cannot be read (there is no such file)"; return false;
        case FileRead::Failed: return false;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = path + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}";
        return false;
    }
    files_.clear();
    names_.clear();
    const json& list = doc["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        if (!e.is_object() || !e.contains("name") || !e.contains("file") || !e["name"].is_string() ||
            !e["file"].is_string()) {
            error = path + ": scenes[" + std::to_string(i) + "]: expected {\"name\": text, \"file\": text}";
            return false;
        }
        std::string file = e["file"].get<std::string>();
        // Keeps scene files directly inside the scenes folder. The test looks for two dots
        // anywhere, so a name like "a..b.json" is refused too.
        if (file.find("..") != std::string::npos || file.find('/') != std::string::npos) {
            error = path + ": scenes[" + std::to_string(i) + "]: a scene file is a plain file name in this folder";
            return false;
        }
        names_.push_back(e["name"].get<std::string>());
        files_.push_back(file);
    }
    return true;
}

std::string SceneLibrary::sceneName(int index) const {
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    return index >= 0 && index < sceneCount() ? names_[static_cast<size_t>(index)] : std::string();
}

// The match is exact, and the first of two equal names wins; -1 means there is none.
int SceneLibrary::sceneIndex(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

// Does its work once. A missing file counts as loaded, so one added later is not picked up by this
// library; after a failure the flag stays false and the next call tries again.
bool SceneLibrary::loadSharedPictures(std::string& error) {
    if (sharedLoaded_) return true;
    std::string path = dir_ + "/pictures.json";
    json doc;
    switch (readJsonFile(path, kMaxFileBytes, doc, error)) {
        case FileRead::Ok: break;
        case FileRead::Missing: sharedLoaded_ = true; return true;  // no shared pictures: fine
        case FileRead::Failed: return false;
    }
    if (!doc.is_object()) {
        error = path + ": expected an object of named pictures";
        return false;
    }
    // Shared pictures are parsed with a builder of their own (no objects there).
    World scratch(Services{});
    // The builder serves only as the context for lookups and error messages; its world stays
    // empty.
    Builder b(scratch, registry_, shared_);
    try {
        // Each picture goes into shared_ as soon as it is parsed, which is what lets a later
        // definition name it.
        for (auto& [name, def] : doc.items()) shared_[name] = parsePicture(def, name, b);
    } catch (const LoadFailure& f) {
        error = path + ": " + f.message;
        return false;
    } catch (const json::exception& e) {
        error = path + ": a value could not be read (" + printable(e.what(), 200) + ")";
        return false;
    }
    sharedLoaded_ = true;
    return true;
}

// Expects an index already checked against the scene count. It returns the raw text, so that
// parsed can compare it with the cached one before doing any parsing.
bool SceneLibrary::readScene(int index, std::string& path, std::string& text, std::string& error) const {
    path = dir_ + "/" + files_[static_cast<size_t>(index)];
    switch (readRegularFile(path, kMaxFileBytes, text, error)) {
        case FileRead::Ok: return true;
        case FileRead::Missing: error = path + ": cannot be read (there is no such file)"; return false;
        case FileRead::Failed: return false;
    }
    return false;
}

// The cache is tested against the full text, so an unchanged file is read again but not parsed
// again, and an edited one is. The pointer returned is good until the entry is replaced or the
// cache is emptied; null means error is set.
const json* SceneLibrary::parsed(int index, std::string text, const std::string& path, std::string& error) {
    auto known = parsed_.find(index);
    if (known != parsed_.end() && known->second.text == text) return &known->second.doc;
    // Dropping the whole entry also drops its completed version, which was derived from the old
    // text.
    if (known != parsed_.end()) parsed_.erase(known);
    json doc;
    JsonFault fault;
    if (!parseJson(text, doc, fault)) {
        error = path + ": " + fault.place() + ": " + fault.what;
        return nullptr;
    }
    Parsed& p = parsed_[index];
    p.text = std::move(text);
    p.doc = std::move(doc);
    return &p.doc;
}

// Clears the completed version of every cached scene, not just the named one, and keeps the parsed
// documents. Pointers obtained earlier from completed must not be used for their contents
// afterwards.
void SceneLibrary::setCompletion(std::string sceneName, Completion complete) {
    completions_[std::move(sceneName)] = std::move(complete);
    for (auto& [index, p] : parsed_) {
        p.isCompleted = false;
        p.completed = json();
    }
}

const json* SceneLibrary::completed(int index, const json* doc, const std::string& path, std::string& error) {
    // Lets a failed parse pass straight through, with the error that parsed has already set.
    if (!doc) return nullptr;
    auto c = completions_.find(names_[static_cast<size_t>(index)]);
    if (c == completions_.end()) return doc;
    Parsed& p = parsed_.at(index);  // doc is its document
    if (p.isCompleted) return &p.completed;
    // The completion works on a copy, so the document as parsed is still there when another
    // completion is set. If it fails, nothing is stored and the next call runs it again.
    json copy = *doc;
    if (!c->second(copy, error)) {
        error = path + ": " + error;
        return nullptr;
    }
    p.completed = std::move(copy);
    p.isCompleted = true;
    return &p.completed;
}

bool SceneLibrary::build(World& world, int index, std::string& error) {
    if (index < 0 || index >= sceneCount()) {
        error = "there is no scene with index " + std::to_string(index);
        return false;
    }
    std::string path, text;
    if (!readScene(index, path, text, error)) return false;
    PictureMap reuse;
    // Prepared pictures serve one build: they are taken when the index matches and dropped
    // otherwise, so they do not linger for a scene that was not opened.
    if (preparedIndex_ == index) reuse.swap(prepared_);
    preparedIndex_ = -1;
    prepared_.clear();
    if (!loadSharedPictures(error)) return false;
    const json* doc = completed(index, parsed(index, std::move(text), path, error), path, error);
    if (!doc) return false;
    return buildDoc(world, *doc, path, error, reuse.empty() ? nullptr : &reuse);
}

// Makes a scene's pictures before the scene is needed and lists them with their scales. The error
// text stays local, because a later build meets the same problem and reports it.
bool SceneLibrary::prepare(int index, std::vector<std::pair<PicturePtr, float>>& out) {
    out.clear();
    if (index < 0 || index >= sceneCount()) return false;
    std::string path, text, error;
    if (!loadSharedPictures(error) || !readScene(index, path, text, error)) return false;
    const json* doc = completed(index, parsed(index, std::move(text), path, error), path, error);
    if (!doc) return false;
    PictureMap made;
    // A builder needs a world to refer to; this one is thrown away and gets no objects.
    World scratch(Services{});
    Builder b(scratch, registry_, shared_, &made);
    try {
        b.readPicturesAhead(*doc, out);
    } catch (const LoadFailure&) {
        out.clear();
        return false;  // the build will say what is wrong
    } catch (const json::exception&) {
        return false;
    }
    // Stored only after the whole reading succeeded, replacing whatever was prepared for another
    // scene.
    prepared_.swap(made);
    preparedIndex_ = index;
    return true;
}

// The file argument only labels messages. Neither the cache nor a completion is involved.
bool SceneLibrary::buildFromText(World& world, const std::string& text, const std::string& file, std::string& error) {
    return buildText(world, text, file, error, nullptr);
}

bool SceneLibrary::buildText(World& world, const std::string& text, const std::string& file, std::string& error,
                             PictureMap* reuse) {
    if (!loadSharedPictures(error)) return false;
    json doc;
    JsonFault fault;
    if (!parseJson(text, doc, fault)) {
        error = file + ": " + fault.place() + ": " + fault.what;
        return false;
    }
    return buildDoc(world, doc, file, error, reuse);
}

bool SceneLibrary::buildDoc(World& world, const json& doc, const std::string& file, std::string& error, PictureMap* reuse) {
    // Declared outside the try block so that the handlers can still reach it and call discard.
    Builder b(world, registry_, shared_, reuse);
    try {
        b.build(doc);
    } catch (const LoadFailure& f) {
        b.discard();
        error = file + ": " + f.message;
        return false;
    } catch (const json::exception& e) {  // a reader that asked for the wrong type: still the file's fault
        b.discard();
        error = file + ": a value could not be read (" + printable(e.what(), 200) + ")";
        return false;
    }
    return true;
}

}  // namespace plat

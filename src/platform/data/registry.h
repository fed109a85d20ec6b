#pragma once
// Component types by name, with the fields a scene file may set on each. The app fills one
// registry with the runtime's parts and the game's components; scene files use the names.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/math.h"
#include "platform/scene/world.h"
#include "platform/view/picture.h"

namespace plat {

struct ParticleSettings;
class Registry;

// What a field setter may use: the objects and pictures of the scene being built, and a way
// to fail with a message that names the place.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual GameObject* object(std::string_view name) const = 0;
    virtual PicturePtr picture(std::string_view name) const = 0;
    virtual PicturePtr inlinePicture(const nlohmann::json& def) = 0;
    [[noreturn]] virtual void fail(const std::string& what) const = 0;
    // The component types the scene is built from, for data that names a type; null when
    // the context builds no components.
    virtual const Registry* registry() const { return nullptr; }
    // The place named in messages, one part deeper while a Place lives ("rows > [2] \"Bag\"").
    virtual void enter(std::string part) { (void)part; }
    virtual void leave() {}
    struct Place {
        LoadContext& ctx;
        Place(LoadContext& c, std::string part) : ctx(c) { ctx.enter(std::move(part)); }
        ~Place() { ctx.leave(); }
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
    };
    World& world;
    explicit LoadContext(World& w) : world(w) {}
};

// Readers of JSON values that fail through the context with a clear message.
float readFloat(const nlohmann::json& v, LoadContext& ctx, std::string_view what);
int readInt(const nlohmann::json& v, LoadContext& ctx, std::string_view what);
bool readBool(const nlohmann::json& v, LoadContext& ctx, std::string_view what);
std::string readString(const nlohmann::json& v, LoadContext& ctx, std::string_view what);
Vec2 readVec2(const nlohmann::json& v, LoadContext& ctx, std::string_view what);
Vec3 readVec3(const nlohmann::json& v, LoadContext& ctx, std::string_view what, Vec3 base = {});
Color readColor(const nlohmann::json& v, LoadContext& ctx, std::string_view what);
ObjectHandle readObject(const nlohmann::json& v, LoadContext& ctx, std::string_view what);
PicturePtr readPicture(const nlohmann::json& v, LoadContext& ctx, std::string_view what);
// Fails unless the scene has an object of that name with a component that has the step.
void requireStep(LoadContext& ctx, std::string_view objectName, std::string_view step, std::string_view what);

using FieldSetter = std::function<void(Component&, const nlohmann::json&, LoadContext&)>;

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::map<std::string, FieldSetter, std::less<>> fields;
    // Runs after all fields of the component are set (derived set-up, checks).
    std::function<void(Component&, LoadContext&)> finish;
    // When set, reads all of the component's fields at once (settings that depend on each other).
    FieldSetter whole;
    // Runs once every object and component of the scene exists: checks of the objects and
    // steps the component names (a wrong name is a fault of the file, never a silent no-op).
    std::function<void(Component&, LoadContext&)> check;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& t) : t_(t) {}

    template <class M>
    TypeBuilder& field(const std::string& name, M T::*member) {
        t_.fields[name] = [member, name](Component& c, const nlohmann::json& v, LoadContext& ctx) {
            static_cast<T&>(c).*member = read<M>(v, ctx, name);
        };
        return *this;
    }
    TypeBuilder& custom(const std::string& name, std::function<void(T&, const nlohmann::json&, LoadContext&)> f) {
        t_.fields[name] = [f](Component& c, const nlohmann::json& v, LoadContext& ctx) { f(static_cast<T&>(c), v, ctx); };
        return *this;
    }
    TypeBuilder& whole(std::function<void(T&, const nlohmann::json&, LoadContext&)> f) {
        t_.whole = [f](Component& c, const nlohmann::json& v, LoadContext& ctx) { f(static_cast<T&>(c), v, ctx); };
        return *this;
    }
    TypeBuilder& finish(std::function<void(T&, LoadContext&)> f) {
        t_.finish = [f](Component& c, LoadContext& ctx) { f(static_cast<T&>(c), ctx); };
        return *this;
    }
    TypeBuilder& check(std::function<void(T&, LoadContext&)> f) {
        t_.check = [f](Component& c, LoadContext& ctx) { f(static_cast<T&>(c), ctx); };
        return *this;
    }

private:
    template <class M>
    static M read(const nlohmann::json& v, LoadContext& ctx, std::string_view what) {
        if constexpr (std::is_same_v<M, float>) return readFloat(v, ctx, what);
        else if constexpr (std::is_same_v<M, int>) return readInt(v, ctx, what);
        else if constexpr (std::is_same_v<M, bool>) return readBool(v, ctx, what);
        else if constexpr (std::is_same_v<M, std::string>) return readString(v, ctx, what);
        else if constexpr (std::is_same_v<M, Vec2>) return readVec2(v, ctx, what);
        else if constexpr (std::is_same_v<M, Vec3>) return readVec3(v, ctx, what);
        else if constexpr (std::is_same_v<M, Color>) return readColor(v, ctx, what);
        else if constexpr (std::is_same_v<M, ObjectHandle>) return readObject(v, ctx, what);
        else if constexpr (std::is_same_v<M, PicturePtr>) return readPicture(v, ctx, what);
        else static_assert(sizeof(M) == 0, "no reader for this field type");
    }
    ComponentType& t_;
};

// A class with settings in scene files binds them beside itself, in its own source:
//
//   static void bind(plat::TypeBuilder<Burger>& t);           // in the class
//   void Burger::bind(plat::TypeBuilder<Burger>& t) { t.field("Bg2", &Burger::Bg2); }
//
// and is registered by its own type name, `r.add<Burger>(Burger::kType)`, which binds it.
class Registry {
public:
    template <class T>
    TypeBuilder<T> add(const std::string& name) {
        auto& t = types_[name];
        t.name = name;
        t.make = [] { return std::make_unique<T>(); };
        TypeBuilder<T> b(t);
        if constexpr (requires { T::bind(b); }) T::bind(b);
        else static_assert(!requires { &T::bind; }, "a bind for another class: a subclass with settings binds itself");
        return b;
    }
    const ComponentType* find(std::string_view name) const {
        auto it = types_.find(name);
        return it == types_.end() ? nullptr : &it->second;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (auto& [k, v] : types_) n.push_back(k);
        return n;
    }

    // Ready-made particle emitters by name: a scene file's particles name one as their "preset"
    // and may change any setting. The game registers its looks; the runtime has none.
    using ParticlePreset = std::function<void(ParticleSettings&)>;
    void addParticlePreset(std::string name, ParticlePreset fill);
    // Fresh settings of that preset; false when there is none.
    bool particlePreset(std::string_view name, ParticleSettings& out) const;
    std::vector<std::string> particlePresetNames() const;  // in the order they were added

private:
    std::map<std::string, ComponentType, std::less<>> types_;
    std::vector<std::pair<std::string, ParticlePreset>> presets_;
};

// The runtime's own parts: Sprite, Text, Button, BoxCollider2D, Image, RawImage, UIButton,
// AudioSource, ParticleSystem, Animator.
void registerPlatformComponents(Registry& r);

}  // namespace plat

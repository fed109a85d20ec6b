// The runtime's own component types, as scene files name them. They are bound here, in one
// place, so the drawing, touch and sound code knows nothing of the file format; the game's
// components bind themselves (a static `bind` beside each class).
#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/services/language.h"
#include "platform/input/collider.h"
#include "platform/services/audio_source.h"
#include "platform/view/animator.h"
#include "platform/view/particles.h"
#include "platform/view/sprite.h"
#include "platform/view/ui.h"

namespace plat {
namespace {

using json = nlohmann::json;

// Fills the settings in two passes: the preset first, as a base, then each other key of the file
// on top of it. So a file can name a preset and change just one setting, wherever "preset" stands
// among the keys.
void readParticles(const Registry& r, ParticleSystem& p, const json& v, LoadContext& ctx) {
    ParticleSettings& s = p.settings;
    if (v.contains("preset")) {
        std::string name = readString(v["preset"], ctx, "preset");
        if (!r.particlePreset(name, s)) {
            std::string known;
            for (const std::string& n : r.particlePresetNames()) known += (known.empty() ? "" : ", ") + n;
            ctx.fail("preset: there is no particle preset " + quote(name) + " (" + known + ")");
        }
    }
    // Settings with two ends are read as a pair whose x is the minimum or start and whose y is the
    // maximum or end: a "life" of 1 and 2 gives lifeMin 1 and lifeMax 2. The r in those branches
    // is that pair and hides the registry.
    for (auto& [k, f] : v.items()) {
        // The preset is already applied, and "enabled" and "type" are no particle settings;
        // without this skip they would reach the last else and fail as unknown.
        if (k == "preset" || k == "enabled" || k == "type") continue;
        if (k == "pictures") {
            if (!f.is_array() || f.empty()) ctx.fail("pictures: a list of pictures");
            // The file's pictures replace those of the preset; without the clear they would be
            // added to them.
            s.pictures.clear();
            for (auto& pic : f) s.pictures.push_back(readPicture(pic, ctx, k));
        } else if (k == "duration") s.duration = readFloat(f, ctx, k);
        else if (k == "loop") s.loop = readBool(f, ctx, k);
        else if (k == "rate") s.rate = readFloat(f, ctx, k);
        else if (k == "burst") s.burst = readInt(f, ctx, k);
        else if (k == "life") { Vec2 r = readVec2(f, ctx, k); s.lifeMin = r.x; s.lifeMax = r.y; }
        else if (k == "speed") { Vec2 r = readVec2(f, ctx, k); s.speedMin = r.x; s.speedMax = r.y; }
        else if (k == "angle") s.angle = readFloat(f, ctx, k);
        else if (k == "spread") s.spread = readFloat(f, ctx, k);
        else if (k == "gravity") s.gravity = readFloat(f, ctx, k);
        else if (k == "size") { Vec2 r = readVec2(f, ctx, k); s.sizeStart = r.x; s.sizeEnd = r.y; }
        else if (k == "alpha") { Vec2 r = readVec2(f, ctx, k); s.alphaStart = r.x; s.alphaEnd = r.y; }
        else if (k == "spin") { Vec2 r = readVec2(f, ctx, k); s.spinMin = r.x; s.spinMax = r.y; }
        else if (k == "box") s.box = readVec2(f, ctx, k);
        else if (k == "order") s.sortingOrder = readInt(f, ctx, k);
        else if (k == "playOnAwake") s.playOnAwake = readBool(f, ctx, k);
        else if (k == "max") s.maxParticles = readInt(f, ctx, k);
        else ctx.fail("particles have no setting " + quote(k));
    }
    // Checked after both passes, since either the preset or the file may supply the pictures.
    if (s.pictures.empty()) ctx.fail("particles need a preset or pictures");
    // This tests the final value, so a preset's own maximum is held to the range too; 1 and 2000
    // themselves pass.
    if (s.maxParticles < 1 || s.maxParticles > 2000) ctx.fail("max: from 1 to 2000 particles");
}

// Appends the clips to the animator in file order. A key left out keeps the default of AnimClip or
// AnimKey, while an unknown key fails at both levels, so a misspelt name is not passed over.
void readClips(Animator& a, const json& v, LoadContext& ctx) {
    if (!v.is_array()) ctx.fail("clips: a list of {\"name\", \"length\", \"loop\", \"keys\"}");
    for (auto& c : v) {
        if (!c.is_object()) ctx.fail("clips: a clip is an object");
        AnimClip clip;
        for (auto& [k, f] : c.items()) {
            if (k == "name") clip.name = readString(f, ctx, k);
            else if (k == "length") clip.length = readFloat(f, ctx, k);
            else if (k == "loop") clip.loop = readBool(f, ctx, k);
            else if (k == "keys") {
                if (!f.is_array()) ctx.fail("keys: a list of key frames");
                for (auto& kf : f) {
                    if (!kf.is_object()) ctx.fail("keys: a key frame is an object");
                    AnimKey key;
                    for (auto& [kk, kv] : kf.items()) {
                        if (kk == "t") key.t = readFloat(kv, ctx, kk);
                        else if (kk == "frame") key.frame = readString(kv, ctx, kk);
                        else if (kk == "alpha") key.alpha = readFloat(kv, ctx, kk);
                        else if (kk == "offset") key.offset = readVec2(kv, ctx, kk);
                        else if (kk == "scale") key.scale = readFloat(kv, ctx, kk);
                        else if (kk == "rot") key.rot = readFloat(kv, ctx, kk);
                        else ctx.fail("a key frame has t, frame, alpha, offset, scale, rot; not " + quote(kk));
                    }
                    // Key frames stay in the order the file lists them; nothing here sorts them by
                    // t.
                    clip.keys.push_back(std::move(key));
                }
            } else {
                ctx.fail("a clip has name, length, loop, keys; not " + quote(k));
            }
        }
        // The name can only be checked once the loop is done: the json library walks an object in
        // sorted key order, so "keys", "length" and "loop" all come before "name". A name written
        // as an empty string fails here as well.
        if (clip.name.empty()) ctx.fail("clips: a clip needs a name");
        a.clips.push_back(std::move(clip));
    }
}

// Frames first, then the frame to show, whatever order the file lists them in.
void readSprite(SpriteRenderer& s, const json& v, LoadContext& ctx) {
    if (v.contains("frames") && v.contains("picture")) ctx.fail("a sprite has frames or a picture, not both");
    if (v.contains("frames")) {
        const json& f = v["frames"];
        if (f.is_string()) {
            // A single string makes a one-frame list, and the string serves both as the frame's
            // name and as the picture to read.
            s.frames = {{f.get<std::string>(), readPicture(f, ctx, "frames")}};
        } else {
            if (!f.is_array() || f.empty()) ctx.fail("frames: a picture name or a list of them");
            for (auto& n : f) s.frames.emplace_back(readString(n, ctx, "frames"), readPicture(n, ctx, "frames"));
        }
    } else if (v.contains("picture")) {
        // A lone picture has no frame name of its own, so it takes the game object's; a "frame"
        // key beside it must then give that name.
        s.frames = {{s.gameObject().name(), readPicture(v["picture"], ctx, "picture")}};
    } else {
        ctx.fail("a sprite needs frames or a picture");
    }
    // The second pass runs with the frames in place, which the "frame" lookup needs. Keys come in
    // sorted order here, not in the file's, so "alpha" is handled before "color".
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string_view k = it.key();
        const json& f = it.value();
        if (k == "frames" || k == "picture" || k == "enabled" || k == "type") continue;
        if (k == "frame") {
            std::string name = readString(f, ctx, "frame");
            bool found = false;
            // The search does not stop at a match, so with a repeated name the last one counts:
            // for frames a, b, a the name a sets current to 2.
            for (size_t i = 0; i < s.frames.size(); ++i)
                if (s.frames[i].first == name) {
                    s.current = i;
                    found = true;
                }
            if (!found) ctx.fail("frame: " + quote(name) + " is not one of the sprite's frames");
        } else if (k == "color") {
            // Keeps the alpha that an earlier "alpha" key has set. With alpha 0.5 and the color
            // [1, 0, 0], alpha is stored first and the three-number color gets 0.5 back; a color
            // of four numbers brings its own alpha, which wins over the "alpha" key.
            float a = s.color.a;
            s.color = readColor(f, ctx, k);
            if (f.is_array() && f.size() == 3) s.color.a = a;
        } else if (k == "alpha") {
            s.color.a = readFloat(f, ctx, k);
        } else if (k == "order") {
            s.sortingOrder = readInt(f, ctx, k);
        } else if (k == "clip") {
            if (!f.is_array() || f.size() != 4) ctx.fail("clip: [x, y, width, height] in the sprite's unit square");
            s.clipped = true;
            s.clip = {readFloat(f[0], ctx, k), readFloat(f[1], ctx, k), readFloat(f[2], ctx, k), readFloat(f[3], ctx, k)};
        } else {
            ctx.fail("a sprite has frames, picture, frame, color, alpha, order, clip; not " + quote(k));
        }
    }
}

// Shared by Button and UIButton; B can be a type that has target, step, hasArg and arg as members.
template <class B>
void bindingFields(TypeBuilder<B>& t) {
    t.field("target", &B::target)
        .field("step", &B::step)
        .custom("arg", [](B& b, const json& v, LoadContext& ctx) {
            // Marks that the file gave an argument, so that a written 0 can be told from none at
            // all.
            b.hasArg = true;
            b.arg = readInt(v, ctx, "arg");
        });
}

}  // namespace

// Names stay unique: adding a known name swaps its fill function and keeps its place in the list,
// so the last registration wins.
void Registry::addParticlePreset(std::string name, ParticlePreset fill) {
    for (auto& [n, f] : presets_)
        if (n == name) {
            f = std::move(fill);
            return;
        }
    presets_.emplace_back(std::move(name), std::move(fill));
}

// An unknown name answers false and leaves out as it was.
bool Registry::particlePreset(std::string_view name, ParticleSettings& out) const {
    for (auto& [n, f] : presets_)
        if (n == name) {
            // Starts from the defaults, so a preset needs to set only what differs and nothing
            // left in out from before shows through.
            out = ParticleSettings{};
            f(out);
            return true;
        }
    return false;
}

// The names come in the order they were first added, which is also the order in which
// readParticles lists them in its error.
std::vector<std::string> Registry::particlePresetNames() const {
    std::vector<std::string> names;
    for (auto& [n, f] : presets_) names.push_back(n);
    return names;
}

// Types whose keys depend on one another (sprites, particles) take a reader for the whole object;
// the others bind key by key, with custom where a value needs a setter or more than a plain copy.
void registerPlatformComponents(Registry& r) {
    r.add<SpriteRenderer>(SpriteRenderer::kType).whole(readSprite);

    r.add<TextMesh>(TextMesh::kType)
        .custom("text", [](TextMesh& t, const json& v, LoadContext& ctx) { t.setText(tr(readString(v, ctx, "text"))); })
        .field("size", &TextMesh::size)
        .field("color", &TextMesh::color)
        .field("fill", &TextMesh::fillColor)
        .field("order", &TextMesh::sortingOrder);

    {
        // The builder is kept in a variable because bindingFields takes it by reference.
        auto b = r.add<Button>(Button::kType);
        bindingFields(b);
    }
    {
        auto b = r.add<UIButton>(UIButton::kType);
        bindingFields(b);
        b.field("interactable", &UIButton::interactable);
    }

    // Size, offset and trigger go through the collider's setters instead of being written straight
    // to members.
    r.add<BoxCollider2D>(BoxCollider2D::kType)
        .custom("size", [](BoxCollider2D& b, const nlohmann::json& v, LoadContext& ctx) { b.setSize(readVec2(v, ctx, "size")); })
        .custom("offset", [](BoxCollider2D& b, const nlohmann::json& v, LoadContext& ctx) { b.setOffset(readVec2(v, ctx, "offset")); })
        .custom("trigger", [](BoxCollider2D& b, const nlohmann::json& v, LoadContext& ctx) { b.setTrigger(readBool(v, ctx, "trigger")); });

    r.add<UIImage>(UIImage::kType)
        .field("picture", &UIImage::picture)
        .field("color", &UIImage::color)
        .field("order", &UIImage::sortingOrder)
        .field("fill", &UIImage::fill);

    r.add<RawImage>(RawImage::kType)
        .field("picture", &RawImage::picture)
        .field("color", &RawImage::color)
        .field("order", &RawImage::sortingOrder);

    r.add<AudioSource>(AudioSource::kType)
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("volume", &AudioSource::volume)
        .field("music", &AudioSource::music);

    // The lambda holds a reference to the registry and looks presets up when a particle system is
    // read, so presets added after this call are found too. The registry must therefore stay
    // alive, at the same address, for as long as this reader may be called.
    r.add<ParticleSystem>(ParticleSystem::kType).whole([&r](ParticleSystem& p, const json& v, LoadContext& ctx) {
        readParticles(r, p, v, ctx);
    });

    r.add<Animator>(Animator::kType)
        .field("default", &Animator::defaultState)
        .custom("clips", readClips);
}

}  // namespace plat

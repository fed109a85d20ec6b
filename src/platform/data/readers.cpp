// Readers of scene-file values, and pictures from their definitions.
#include <cmath>
#include <optional>
#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/data/scene_file.h"
#include "platform/scene/steps.h"
#include "platform/services/language.h"

namespace plat {
namespace {

using json = nlohmann::json;

// Bounds one group's direct parts, not the total over nested groups. The message in parsePicture
// spells out 200 as text, so a new limit has to be changed there as well.
constexpr size_t kMaxPictureParts = 200;
// Groups inside groups: deeper than any picture needs, and the reader recurses per level.
constexpr int kMaxPictureDepth = 8;

std::string typeOf(const json& v) { return v.type_name(); }

// Tests the value while it is still a double, before narrowing: NaN, infinities and magnitudes
// above 1e6 fail, while exactly 1e6 passes. The context's fail does not return, so the cast is
// reached only with a value in range. The readers below rely on the same rule and write no else
// after a failed check.
float finite(double d, LoadContext& ctx, std::string_view what) {
    if (!std::isfinite(d) || std::fabs(d) > 1e6) ctx.fail(std::string(what) + ": the number is out of range");
    return static_cast<float>(d);
}

// The shapes given by the size of their box, [w, h].
std::optional<PictureKind> boxedKind(std::string_view key) {
    if (key == "rect") return PictureKind::Rect;
    if (key == "roundrect") return PictureKind::RoundRect;
    if (key == "ellipse") return PictureKind::Ellipse;
    if (key == "gradient") return PictureKind::Gradient;
    return std::nullopt;
}

// Returns -1 for a character that is no hex digit, which lets readColor note a bad digit and
// report the whole colour once. Both cases of letter count: 'f' and 'F' give 15.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Looks at the components the object has at the time of the call, so it belongs in a check that
// runs after components are added. Called from a field setter, it could miss a component that
// comes later in the file.
void requireStep(LoadContext& ctx, std::string_view objectName, std::string_view step, std::string_view what) {
    GameObject* o = ctx.object(objectName);
    if (!o) ctx.fail(std::string(what) + ": no object \"" + std::string(objectName) + "\" in the scene");
    for (auto& c : o->components()) {
        // A component may have no step table at all, so the null test comes first; one component
        // with the step is enough.
        const StepTableBase* st = c->steps();
        if (st && st->has(step)) return;
    }
    ctx.fail(std::string(what) + ": no component of \"" + std::string(objectName) + "\" has the step \"" +
             std::string(step) + "\"");
}

float readFloat(const json& v, LoadContext& ctx, std::string_view what) {
    if (!v.is_number()) ctx.fail(std::string(what) + ": expected a number, found " + typeOf(v));
    return finite(v.get<double>(), ctx, what);
}

// A number written with a fraction or exponent, such as 3.0, is a float to the JSON library and is
// refused even when its value is whole.
int readInt(const json& v, LoadContext& ctx, std::string_view what) {
    if (!v.is_number_integer()) ctx.fail(std::string(what) + ": expected a whole number, found " + typeOf(v));
    // Read as the type the file wrote, so that 18446744073709551615 is not taken for -1.
    bool inRange = v.is_number_unsigned() ? v.get<unsigned long long>() <= 1000000000ULL
                                          : v.get<long long>() >= -1000000000LL && v.get<long long>() <= 1000000000LL;
    if (!inRange) ctx.fail(std::string(what) + ": the number is out of range");
    // Both signed and unsigned values lie within plus or minus 1000000000 here, so neither the
    // read as long long nor the cast to int changes them.
    long long n = v.get<long long>();
    return static_cast<int>(n);
}

bool readBool(const json& v, LoadContext& ctx, std::string_view what) {
    if (!v.is_boolean()) ctx.fail(std::string(what) + ": expected true or false, found " + typeOf(v));
    return v.get<bool>();
}

std::string readString(const json& v, LoadContext& ctx, std::string_view what) {
    if (!v.is_string()) ctx.fail(std::string(what) + ": expected a text, found " + typeOf(v));
    return v.get<std::string>();
}

Vec2 readVec2(const json& v, LoadContext& ctx, std::string_view what) {
    if (!v.is_array() || v.size() != 2) ctx.fail(std::string(what) + ": expected [x, y]");
    return {readFloat(v[0], ctx, what), readFloat(v[1], ctx, what)};
}

// Only base.z matters: it fills in the third number when the file gives two. With a base of {1, 1,
// 1}, as the scene builder passes for scales, [2, 3] reads as (2, 3, 1).
Vec3 readVec3(const json& v, LoadContext& ctx, std::string_view what, Vec3 base) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) ctx.fail(std::string(what) + ": expected [x, y] or [x, y, z]");
    return {readFloat(v[0], ctx, what), readFloat(v[1], ctx, what), v.size() == 3 ? readFloat(v[2], ctx, what) : base.z};
}

Color readColor(const json& v, LoadContext& ctx, std::string_view what) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Starting from ones leaves alpha at 1 when the text has only six digits.
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // Seven characters give three pairs of digits and nine give four; pair i starts at
            // character 1 + 2i. "#ff8000" becomes 255, 128 and 0, that is 1, about 0.502 and 0,
            // with alpha 1.
            for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                int hi = hexDigit(s[1 + 2 * i]), lo = hexDigit(s[2 + 2 * i]);
                if (hi < 0 || lo < 0) ok = false;
                else ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) return {ch[0], ch[1], ch[2], ch[3]};
        }
        // Reached by a text of the wrong length, without the '#', or with a bad digit. As fail
        // does not return, a text never falls through to the array form below.
        ctx.fail(std::string(what) + ": a colour is \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] from 0 to 1");
    }
    if (!v.is_array() || v.size() < 3 || v.size() > 4)
        ctx.fail(std::string(what) + ": a colour is \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] from 0 to 1");
    return {readFloat(v[0], ctx, what), readFloat(v[1], ctx, what), readFloat(v[2], ctx, what),
            v.size() == 4 ? readFloat(v[3], ctx, what) : 1.0f};
}

// Turns a name into a handle at once, so the named object must already exist. The scene builder
// creates the objects of a file before it sets a field, which is why the order of objects in the
// file does not matter here.
ObjectHandle readObject(const json& v, LoadContext& ctx, std::string_view what) {
    std::string name = readString(v, ctx, what);
    GameObject* o = ctx.object(name);
    if (!o) ctx.fail(std::string(what) + ": there is no object named " + quote(name));
    return o->handle();
}

PicturePtr readPicture(const json& v, LoadContext& ctx, std::string_view what) {
    if (v.is_object()) return ctx.inlinePicture(v);
    std::string name = readString(v, ctx, what);
    PicturePtr p = ctx.picture(name);
    if (!p) ctx.fail(std::string(what) + ": there is no picture named " + quote(name));
    return p;
}

// Goes over the keys twice. The first pass finds the one key that gives the shape, and sets the
// kind and the measured width and height; the second reads the look and may override those sizes.
// Inline parts of a group recurse with depth + 1, while a definition that is just a name returns
// the existing picture itself, not a copy.
PicturePtr parsePicture(const json& def, const std::string& name, LoadContext& ctx, int depth) {
    if (def.is_string()) {  // another picture's name
        // The name is looked up right now, so it must stand for a picture the context already
        // holds.
        PicturePtr p = ctx.picture(def.get<std::string>());
        if (!p) ctx.fail("there is no picture named " + quote(def.get<std::string>()));
        return p;
    }
    if (!def.is_object()) ctx.fail("a picture is a JSON object such as {\"glyph\": \"...\", \"size\": 1}");
    auto pic = std::make_shared<Picture>();
    pic->name = name;
    // Counts shape keys over the first pass; exactly one must turn up.
    int kinds = 0;
    // Reads [w, h] for the boxed shapes. The key comes from the iteration over def, so def[key]
    // exists, which the const operator[] requires. Zero and negative sizes fail; 100 is still
    // accepted.
    auto size2 = [&](const char* key) {
        Vec2 s = readVec2(def[key], ctx, key);
        if (s.x <= 0 || s.y <= 0 || s.x > 100 || s.y > 100) ctx.fail(std::string(key) + ": sizes run from 0 to 100 units");
        pic->w = s.x;
        pic->h = s.y;
    };
    for (auto it = def.begin(); it != def.end(); ++it) {
        // Keys are looked at as views: their lengths tell most of them apart before any byte.
        const std::string_view k = it.key();
        const json& v = it.value();
        if (k == "glyph") {
            pic->kind = PictureKind::Glyph;
            pic->text = readString(v, ctx, k);
            if (pic->text.empty() || pic->text.size() > 64) ctx.fail("glyph: one emoji");
            // Zero stands for a width that the definition does not give. A group that holds this
            // picture measures it by its height instead, and a "width" key in the second pass can
            // still replace the zero.
            pic->w = 0;
            ++kinds;
        } else if (k == "text") {
            pic->kind = PictureKind::Text;
            pic->text = readString(v, ctx, k);
            if (pic->text.size() > 500) ctx.fail("text: at most 500 characters");
            // Translation comes after the length check, so the limit applies to the text as the
            // file wrote it.
            pic->text = tr(pic->text);  // the scene's words, in the chosen language
            pic->w = 0;
            ++kinds;
        } else if (auto boxed = boxedKind(k)) {
            pic->kind = *boxed;
            size2(it.key().c_str());
            ++kinds;
        } else if (k == "polygon") {
            pic->kind = PictureKind::Polygon;
            if (!v.is_array() || v.size() < 3 || v.size() > 256) ctx.fail("polygon: 3 to 256 corners [[x, y], ...]");
            // The starting bounds lie outside what readFloat lets through (at most 1e6 either
            // way), so the first corner replaces them all.
            float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
            for (auto& pt : v) {
                Vec2 p = readVec2(pt, ctx, "polygon");
                pic->points.push_back(p);
                minx = std::min(minx, p.x);
                maxx = std::max(maxx, p.x);
                miny = std::min(miny, p.y);
                maxy = std::max(maxy, p.y);
            }
            // The size is the extent of the corners: x values -1, 0 and 2 give a width of 3. The
            // floor of 0.01 keeps a polygon with all corners on one line from getting a zero size,
            // which elsewhere means an unknown width.
            pic->w = std::max(maxx - minx, 0.01f);
            pic->h = std::max(maxy - miny, 0.01f);
            ++kinds;
        } else if (k == "group") {
            pic->kind = PictureKind::Group;
            if (!v.is_array() || v.empty() || v.size() > kMaxPictureParts)
                ctx.fail("group: 1 to 200 parts [{\"picture\": ..., \"at\": [x, y]}, ...]");
            if (depth >= kMaxPictureDepth)
                ctx.fail("group: groups nest at most " + std::to_string(kMaxPictureDepth) + " deep inside one picture");
            float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
            for (size_t i = 0; i < v.size(); ++i) {
                const json& part = v[i];
                std::string label = "group[" + std::to_string(i) + "]";
                // Insisting on "picture" here guarantees that pp.picture has been set by the time
                // the part is measured below.
                if (!part.is_object() || !part.contains("picture")) ctx.fail(label + ": a part is {\"picture\": ..., \"at\": [x, y]}");
                PicturePart pp;
                for (auto& [pk, pv] : part.items()) {
                    if (pk == "picture") {
                        // Inline definitions recurse directly, not through readPicture, because
                        // that would go by way of ctx.inlinePicture, which is not handed the
                        // depth, and the nesting limit would lose count. The part's index is added
                        // to the name, as in "house/2".
                        pp.picture = pv.is_object() ? parsePicture(pv, name + "/" + std::to_string(i), ctx, depth + 1)
                                                    : readPicture(pv, ctx, label + ".picture");
                    } else if (pk == "at") {
                        pp.at = readVec2(pv, ctx, label + ".at");
                    } else if (pk == "rot") {
                        pp.rotation = readFloat(pv, ctx, label + ".rot");
                    } else if (pk == "scale") {
                        if (pv.is_number()) {
                            float f = readFloat(pv, ctx, label + ".scale");
                            pp.scale = {f, f};
                        } else {
                            pp.scale = readVec2(pv, ctx, label + ".scale");
                        }
                    } else {
                        ctx.fail(label + ": unknown key " + quote(pk) + " (picture, at, rot, scale)");
                    }
                }
                const Picture& sub = *pp.picture;
                // Half the part's size on each axis, with the height standing in for a width of
                // zero. The absolute value keeps a mirrored part from turning its bounds inside
                // out: a width of 3 at scale -2 gives 3, so a part at x = 2 spans -1 to 5.
                float hw = (sub.w > 0 ? sub.w : sub.h) * std::fabs(pp.scale.x) / 2, hh = sub.h * std::fabs(pp.scale.y) / 2;
                minx = std::min(minx, pp.at.x - hw);
                maxx = std::max(maxx, pp.at.x + hw);
                miny = std::min(miny, pp.at.y - hh);
                maxy = std::max(maxy, pp.at.y + hh);
                pic->parts.push_back(std::move(pp));
            }
            pic->w = maxx - minx;
            pic->h = maxy - miny;
            ++kinds;
        }
    }
    // Fails for no shape as well as for two. It runs before unknown keys are looked at, so a
    // misspelled shape key standing alone is reported by this message.
    if (kinds != 1) ctx.fail("a picture is exactly one of glyph, text, rect, roundrect, ellipse, gradient, polygon, group");
    // The look waits for a second pass so that "size" and "width" win over the measures the shape
    // gave, whatever order the keys come in.
    for (auto it = def.begin(); it != def.end(); ++it) {
        const std::string_view k = it.key();
        const json& v = it.value();
        if (k == "glyph" || k == "text" || boxedKind(k) || k == "polygon" || k == "group") continue;
        if (k == "size") {
            float s = readFloat(v, ctx, k);
            if (s <= 0 || s > 100) ctx.fail("size: from 0 to 100 units");
            // Changes the height alone; a width taken from a box, polygon or group stays as it
            // was.
            pic->h = s;
        } else if (k == "width") {
            pic->w = readFloat(v, ctx, k);
        } else if (k == "color") {
            pic->color = readColor(v, ctx, k);
        } else if (k == "top") {
            // The upper colour of a gradient shares its field with "color", and "bottom" has the
            // second one.
            pic->color = readColor(v, ctx, k);
        } else if (k == "bottom") {
            pic->color2 = readColor(v, ctx, k);
        } else if (k == "radius") {
            pic->radius = readFloat(v, ctx, k);
        } else if (k == "outline") {
            if (!v.is_object()) ctx.fail("outline: {\"color\": ..., \"width\": ...}");
            for (auto& [ok, ov] : v.items()) {
                if (ok == "color") pic->outline.color = readColor(ov, ctx, "outline.color");
                else if (ok == "width") pic->outline.width = readFloat(ov, ctx, "outline.width");
                else ctx.fail("outline: unknown key " + quote(ok));
            }
        } else if (k == "flip") {
            pic->flipX = readBool(v, ctx, k);
        } else if (k == "backdrop") {
            pic->backdrop = readBool(v, ctx, k);
        } else {
            ctx.fail("unknown picture key " + quote(k));
        }
    }
    return pic;
}

}  // namespace plat

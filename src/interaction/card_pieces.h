#pragma once
// Cards built in code on top of whatever scene is playing (the grown-up gate, the way back to
// the map, the parent corner): flat pictures, sprites and buttons in a few calls. Everything
// made here belongs to the scene playing and ends with it.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/view/picture.h"

namespace game::card {

using plat::rgb;

// A flat shape; a plain Rect is backdrop (a shade that covers the whole window).
plat::PicturePtr shape(plat::PictureKind kind, float w, float h, plat::Color fill, float radius = 0,
                       plat::Color outline = {}, float outlineWidth = 0);
// Words `size` tall; longer than `fit` (when given), they are drawn smaller to fit it.
plat::PicturePtr words(const std::string& text, float size, plat::Color color, float fit = 0);
plat::PicturePtr glyph(const std::string& emoji, float size);
// Parts drawn in order, each with its offset and turn.
plat::PicturePtr group(std::vector<plat::PicturePart> parts);
// The round yes (green, a white tick) and no (coral, a white cross) buttons of every pop-up.
plat::PicturePtr yesButton(float size = 1.25f);
plat::PicturePtr noButton(float size = 1.25f);

// A child object of `parent` at `at`, showing `pic` at sorting order `order`.
plat::GameObject& piece(plat::World& w, plat::GameObject& parent, const std::string& name, plat::Vec2 at,
                        plat::PicturePtr pic, int order);
// Makes the object a button of that size that runs onTap.
void button(plat::GameObject& o, plat::Vec2 size, std::function<void()> onTap);

}  // namespace game::card

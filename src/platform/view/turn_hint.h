#pragma once
// The friendly picture a portrait window shows above the scene: a phone held upright, a
// curved arrow, and the same phone on its side with a star on it. No words.
#include "platform/view/picture.h"

namespace plat {

// A new picture each call (about 4.6 x 2.3 world units); the caller keeps it.
PicturePtr turnScreenPicture();

}  // namespace plat

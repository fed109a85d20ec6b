#pragma once
// Level selection lays out one card per level of the trip. Its scene file holds, among its
// objects, the cards' pattern in place of the cards themselves:
//
//   {"cards": {"columns": 3, "spacing": 2.85, "rows": [0.95, -1.35],
//              "picture": {... "{color}" ... "{card}" ...},
//              "card": {"name": "{key}", ... "children": [...]},
//              "whenLocked": {"children": [...], "beside": [...]}}}
//
// and each level gets the card with "{key}", "{n}" (its place from 1), "{color}" and "{card}"
// (its colour and picture), "{scene}" (the index of its first scene, the card's argument) and
// "{number}" (its place, as a number); a card of a level that starts locked also gets the
// children and the objects beside it (shade, padlock) of `whenLocked`. A row takes `columns`
// cards; more levels than the rows hold make the cards smaller to fit.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/data/scene_file.h"
#include "platform/scene/world.h"
#include "state/trip.h"

namespace game {

// Puts the cards in place of the pattern in the document's objects. False with the place in
// `error` when the pattern is broken.
bool layLevelCards(nlohmann::json& doc, const Trip& trip, const plat::SceneSource& scenes, std::string& error);

// Level selection's scene file, whenever it is read, gets the trip's cards. Both outlive the
// library's use.
void layLevelSelection(plat::SceneLibrary& scenes, const Trip& trip);

}  // namespace game

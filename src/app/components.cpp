/*
 * Gathers the two lists a launch goes through: the component types entered in one registry, and
 * the start-up steps run on one world. Each area of the game brings its own function, so a new
 * area needs its include and its call here.
 */
#include "app/components.h"

#include "interaction/register.h"
#include "levels/airport/register.h"
#include "levels/foodcourt/register.h"
#include "monetisation/ad_facade.h"
#include "monetisation/register.h"
#include "shell/keepers/back_to_map.h"
#include "shell/keepers/idle_hint.h"
#include "shell/keepers/play_time.h"
#include "shell/keepers/switch_play.h"
#include "shell/keepers/touch_feedback.h"
#include "shell/register.h"
#include "shell/screens/parent_corner.h"

namespace app {

void registerAllComponents(plat::Registry& r) {
    plat::registerPlatformComponents(r);
    game::registerInteractionComponents(r);
    game::registerMonetisationComponents(r);
    game::registerShellComponents(r);
    game::registerAirportComponents(r);
    game::registerFoodCourtComponents(r);
}

// The steps run in the order written and before any scene, so a step added here cannot count on a
// scene's objects.
void launchStartUp(plat::World& world) {
    game::TamskAdHandler::RunOnStart(world);
    game::startIdleHint(world);
    game::startSwitchPlay(world);
    game::startBackToMap(world);
    game::startPlayTime(world);
    game::applyCornerChoices(world);
    game::startTouchFeedback(world);
}

}  // namespace app

#include "state/game_manager.h"

namespace game {

GameManager* GameManager::instance = nullptr;

GameManager& GameManager::Instance() {
    if (!instance) instance = new GameManager();
    return *instance;
}

void GameManager::ResetForNewLaunch() {
    delete instance;
    instance = nullptr;
    GameConstants::firstTimeCheck = false;
}

}  // namespace game

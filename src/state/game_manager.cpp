/*
 * Holds the single GameManager, made on first use and replaced for a new launch, and maps field
 * names from scene files to its members.
 */
#include "state/game_manager.h"

#include <utility>

namespace game {

GameManager* GameManager::instance = nullptr;

GameManager& GameManager::Instance() {
    if (!instance) instance = new GameManager();
    return *instance;
}

// The next Instance() call builds a manager with its initial values, such as solvep = 1.
// References taken earlier dangle after this, so fetch the manager again.
void GameManager::ResetForNewLaunch() {
    delete instance;
    instance = nullptr;
    GameConstants::firstTimeCheck = false;
}

// The result is a member pointer, not tied to one manager: apply it as Instance().*field. Names
// must match exactly, as ItemsCount and ItemssCount are different counters.
int GameManager::*GameManager::counterNamed(std::string_view name) {
    static const std::pair<std::string_view, int GameManager::*> fields[] = {
        {"SelectionJ", &GameManager::SelectionJ},         {"ObjectsCounter2", &GameManager::ObjectsCounter2},
        {"itemsCounter2", &GameManager::itemsCounter2},   {"ItemssCount2", &GameManager::ItemssCount2},
        {"itemsCounter22", &GameManager::itemsCounter22}, {"BagsCounter", &GameManager::BagsCounter},
        {"ItemsCount", &GameManager::ItemsCount},         {"ItemssCount", &GameManager::ItemssCount},
        {"solvep", &GameManager::solvep},                 {"CounterK", &GameManager::CounterK}};
    for (auto& [n, f] : fields)
        if (n == name) return f;
    return nullptr;
}

bool GameManager::*GameManager::flagNamed(std::string_view name) {
    if (name == "p1") return &GameManager::p1;
    if (name == "p2") return &GameManager::p2;
    return nullptr;
}

}  // namespace game

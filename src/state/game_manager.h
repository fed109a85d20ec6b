#pragma once
// The process-wide game state: what the loading screen opens next, the counters a scene
// shares with its drag behaviours, and the traveller's details the keyboard checks.
#include <string>
#include <string_view>

namespace game {

class GameManager {
public:
    static GameManager& Instance();

    // Which scene the loading screen opens when its bar is full. Written by level selection,
    // by NextSceneCalling and by every level's end (1); read by the loading screen.
    int SelectionJ = 0;
    // Every counter of a level is reset when the scene that counts on it starts, so a level left
    // half-way (Back to the map) plays from its start to its end when it is entered again. The
    // keyboard's typed line alone is kept on purpose (below): the hint then shows Backspace.
    //
    // Items packed into the suitcase. Owned by the packing level: PackingDrag resets it when it starts.
    int ObjectsCounter2 = 0;
    // Toppings placed on the burger (ItemOfBurger, PastaItemsD, which resets it when it starts).
    // Reset by the burger decoration's start, the sandwich decoration and the final scene.
    int itemsCounter2 = 0;
    // Toppings placed on the sandwich (ItemsOfSandwich). Reset by the sandwich decoration's start
    // and its end, and by the final scene.
    int ItemssCount2 = 0;
    // Items arranged in the waiting hall (WaitingAd). Reset by the waiting hall's start and its NextCome.
    int itemsCounter22 = 0;
    // The bag being handled at check-in: names "Bag"/"item" + it. Reset by the check-in's start and the final scene.
    int BagsCounter = 0;
    // The burger decoration's last enabled topping button ("G" + it). Reset by that scene's start.
    int ItemsCount = 0;
    // The same for the sandwich decoration. Reset by that scene's start.
    int ItemssCount = 0;
    // The pasta pans that may be dragged. Set false by the pasta scene's start; PastaDrag clears them when done.
    bool p1 = false;
    bool p2 = false;
    // The line typed on the ticket keyboard, at most 10 characters. Owned by the keyboard; never
    // cleared by a scene start (a half-typed line waits for the child's return).
    std::string concatName;
    // The travel detail expected next (1 to 7, 8 when done). Set to 1 when a key starts.
    int solvep = 1;
    // The prompt shown (0 to 6). Set to 0 when a key starts.
    int CounterK = 0;

    // The traveller's details, fixed for every launch.
    const std::string Customer_Name = "EDIE";
    const std::string PassportNo = "123456";
    const std::string SeatNo = "18";
    const std::string CusName = "EDIE";
    const std::string TravelTo = "USA";
    const std::string Weight = "30";
    const std::string Price = "70";

    // A new launch of the game in this process (the headless player's tests start many).
    static void ResetForNewLaunch();
    // The int field of that name, for scene files that name a counter; null when there is none.
    static int GameManager::*counterNamed(std::string_view name);
    // The bool field of that name (p1, p2), for scene files that name a flag; null when there is none.
    static bool GameManager::*flagNamed(std::string_view name);
    static constexpr const char* kFlagNames = "p1, p2";

private:
    GameManager() = default;
    static GameManager* instance;
};

struct GameConstants {
    static inline const std::string removeAds = "removeads";
    static inline bool firstTimeCheck = false;
};

}  // namespace game

#pragma once
// The process-wide game state: what the loading screen opens next, the counters a scene
// shares with its drag behaviours, and the traveller's details the keyboard checks.
#include <string>

namespace game {

class GameManager {
public:
    static GameManager& Instance();

    int SelectionJ = 0;
    int ObjectsCounter2 = 0;
    int itemsCounter2 = 0;
    int ItemssCount2 = 0;
    int itemsCounter22 = 0;
    int BagsCounter = 0;
    int ItemsCount = 0;
    int ItemssCount = 0;
    bool p1 = false;
    bool p2 = false;
    std::string concatName;
    int solvep = 1;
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

private:
    GameManager() = default;
    static GameManager* instance;
};

struct GameConstants {
    static inline const std::string removeAds = "removeads";
    static inline bool firstTimeCheck = false;
};

}  // namespace game

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The saved store is the game's only save file. These are the names of every key it
// holds; scripts read and write them through engine::store() at the moment they need a
// value (there is no cache). A key never written reads 0, 0.0 or "".
namespace busline::keys {

// ---- the next level to play: written by the menus, read by level play ----
inline constexpr const char* TypeToPlay = "TypeToPlay";                  // int, LevelType (0 driving, 1 parking)
inline constexpr const char* ModeToPlay = "ModeToPlay";                  // int, Mode 0..4
inline constexpr const char* LevelToPlay = "LevelToPlay";                // int, driving level index 0..9
inline constexpr const char* ParkingLevelToPlay = "ParkingLevelToPlay";  // int, parking level index 0..9
inline constexpr const char* BusToPlayInGame = "BusToPlayInGame";        // int, index into every per-bus array

// ---- progress: highest unlocked level index per series (0..9) and running counts ----
inline constexpr const char* DayLevelsCompleted = "DayLevelsCompleted";                // int, mode 0
inline constexpr const char* AutumnLevelsCompleted = "AutumnLevelsCompleted";          // int, mode 1
inline constexpr const char* SnowLevelsCompleted = "SnowLevelsCompleted";              // int, mode 2
inline constexpr const char* NightLevelsCompleted = "NightLevelsCompleted";            // int, mode 3
inline constexpr const char* BeachLevelsCompleted = "BeachLevelsCompleted";            // int, mode 4; nothing writes it
inline constexpr const char* ParkingDayLevelsCompleted = "ParkingDayLevelsCompleted";  // int, parking series
inline constexpr const char* LevelsCompleted = "LevelsCompleted";                      // int, driving running count
inline constexpr const char* ParkingLevelsCompleted = "ParkingLevelsCompleted";        // int, parking running count

// ---- coins ----
inline constexpr const char* TotalCash = "TotalCash";  // int, signed: tolls may take it below zero

// ---- garage ----
inline constexpr const char* BusToPlay = "BusToPlay";                    // int, bus shown in the garage browser
inline constexpr const char* SelectedBus = "SelectedBus";                // int, 0 = bus one, 1 = bus two
inline constexpr const char* SelectedTexture_B0 = "SelectedTexture_B0";  // int, 1-based, 0 = none
inline constexpr const char* SelectedTexture_B1 = "SelectedTexture_B1";
inline constexpr const char* CustomTexture_B0 = "CustomTexture_B0";  // int, 1 = texture applies, else colour
inline constexpr const char* CustomTexture_B1 = "CustomTexture_B1";
inline constexpr const char* SelectedColor_B0 = "SelectedColor_B0";  // int, 1-based, 0 = none
inline constexpr const char* SelectedColor_B1 = "SelectedColor_B1";
inline constexpr const char* CustomFlag = "CustomFlag";            // int, 1 = show the chosen flag
inline constexpr const char* SelectedFlag_B0 = "SelectedFlag_B0";  // int, 1-based, 0 = none
inline constexpr const char* SelectedFlag_B1 = "SelectedFlag_B1";
inline constexpr const char* CustomSticker = "CustomSticker";            // int, 1 = show the chosen sticker
inline constexpr const char* SelectedSticker_B0 = "SelectedSticker_B0";  // int, 1-based, 0 = none
inline constexpr const char* SelectedSticker_B1 = "SelectedSticker_B1";

// "Bus<N>Purchased" (int, 1 = bus N owned), e.g. "Bus0Purchased".
inline std::string busPurchased(int n) {
    return "Bus" + std::to_string(n) + "Purchased";
}
// "buyvehicle<N>" (int, 1 = vehicle N of the alternative selector owned): the index in
// decimal, no padding or separator, so vehicle 10 is "buyvehicle10".
inline std::string buyVehicle(int n) {
    return "buyvehicle" + std::to_string(n);
}

// ---- settings ----
inline constexpr const char* DriveModeToPlay = "DriveModeToPlay";        // int, ControlSide
inline constexpr const char* SteeringModeToPlay = "SteeringModeToPlay";  // int, Steering
inline constexpr const char* Volume = "volume";                          // float 0..1, audio listener volume
inline constexpr const char* Music = "Music";                            // int 0/1; nothing reads it

// ---- profile and first start ----
inline constexpr const char* Start = "start";          // int, 1 once the main menu has started before
inline constexpr const char* Firsttime = "firsttime";  // int, 1 once the boot screen did its first-run set-up
inline constexpr const char* FirstTime = "FirstTime";  // int, 1 once the free-coins component started
inline constexpr const char* Onnext = "onnext";        // int, 1 = main menu opens the level panel directly
inline constexpr const char* Name = "name";            // string, the player's name
inline constexpr const char* Pic = "pic";              // int, the player's chosen picture

// ---- offers, rewards and screens ----
inline constexpr const char* CoinsGivenOnFaceBookClick = "CoinsGivenOnFaceBookClick";                        // int 0/1
inline constexpr const char* CoinsGivenOnTwitterClick = "CoinsGivenOnTwitterClick";                          // int 0/1
inline constexpr const char* CoinsGivenOnShareClick = "CoinsGivenOnShareClick";                              // int 0/1
inline constexpr const char* CoinsGivenOnYoutubeClick = "CoinsGivenOnYoutubeClick";                          // int 0/1
inline constexpr const char* UserDidNotClickAnyButtonOnOfferPanel = "UserDidNotClickAnyButtonOnOfferPanel";  // int
inline constexpr const char* RewardType = "RewardType";                              // string; nothing reads it
inline constexpr const char* RateUsButtonClicked = "RateUsButtonClicked";            // int 0/1; nothing acts on it
inline constexpr const char* ScreenToOpenOnMainScreen = "ScreenToOpenOnMainScreen";  // int, 0 as authored, 1 module 0
inline constexpr const char* UnlimitedFuel = "UnlimitedFuel";                        // int 0/1; nothing writes it
// The rewarded-video counters use a key named in the scene (RewardedCounter's field).

}  // namespace busline::keys

namespace busline {

// Shared enumerations, stored as plain integers.
enum class LevelType : std::int32_t { Driving = 0, Parking = 1 };
enum class Mode : std::int32_t { Day = 0, Autumn = 1, Snow = 2, Night = 3, Beach = 4 };
enum class ControlSide : std::int32_t { Left = 0, Right = 1 };
enum class Steering : std::int32_t { Wheel = 0, Arrows = 1 };

inline constexpr int kLevelsPerMode = 10;
inline constexpr int kLastLevelIndex = 9;

// Scenes by build index.
namespace scenes {
inline constexpr int Boot = 0;
inline constexpr int Menu = 1;
inline constexpr int Driving = 2;  // Day and Snow levels
inline constexpr int Parking = 3;
inline constexpr int Night = 4;
inline constexpr int HandOff = 5;  // loads the driving scene after 0.3 s
inline constexpr int Beach = 6;

// The build list: the file in <content>/scenes/ of each index above, in index order. The
// engine's scene manager gets it from the game's engine factory.
inline std::vector<std::string> buildList() {
    return {"boot.json", "menu.json", "driving.json", "parking.json", "night.json", "handoff.json", "beach.json"};
}
}  // namespace scenes

}  // namespace busline

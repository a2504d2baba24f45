// The five values of the settings store, each written down once: its name
// in the registry, its type, its default, the range the program offers and
// what it means. The store reads and writes them by these names and
// defaults, the dialog's fields and the hosts' options take their limits
// from here, and a test holds quorlune.xml, quorlune.6 and the installed
// user.reg to the same table.
#pragma once
#include <array>
#include <cstdint>

namespace qv {

enum class TSettingType { stInteger, stBoolean };

struct TSettingInfo {
  // The registry value's name below SettingsRegistryKey.
  const char* Name;
  TSettingType Type;
  // What a missing or unreadable value gives; booleans 0 (false) or 1 (true).
  std::int32_t Default;
  // The lowest and highest value the dialog and the hosts' options accept,
  // both included. The store itself keeps and returns any value.
  std::int32_t Low, High;
  // The hosts' option without its dashes: for an integer it takes the value
  // as the next argument; for a boolean it sets true, HostOffOption false.
  const char* HostOption;
  const char* HostOffOption;
  const char* Meaning;
};

inline constexpr TSettingInfo StretchModeSetting{
    "StretchMode",
    TSettingType::stInteger,
    0,
    0,
    2,
    "stretch",
    nullptr,
    "how a photo meets the screen's height: 0 no stretching, 1 fast, 2 quality stretching"};
inline constexpr TSettingInfo SpeedSetting{
    "Speed", TSettingType::stInteger,
    1000,    1,
    1000,    "speed",
    nullptr, "1 (slowest) to 1000 (fastest): the show steps one pixel every 1001 - Speed ms"};
// 0 is the dialog's unticked "Change the image every" box.
inline constexpr TSettingInfo UpdateFrequencySetting{
    "UpdateFrequency",
    TSettingType::stInteger,
    10,
    0,
    10000,
    "minutes",
    nullptr,
    "minutes before another photo replaces the one shown; 0 never"};
inline constexpr TSettingInfo DisplayInSequenceSetting{
    "DisplayInSequence",
    TSettingType::stBoolean,
    0,
    0,
    1,
    "in-order",
    "random",
    "photos in list order (true) or at random (false)"};
inline constexpr TSettingInfo ShowQuindleInfoSetting{
    "ShowQuindleInfo",
    TSettingType::stBoolean,
    1,
    0,
    1,
    "info",
    "no-info",
    "the maker's information and the preparation progress while the first photo is prepared"};

// Every value, in the order the store writes them.
inline constexpr std::array<const TSettingInfo*, 5> SettingsTable{
    &StretchModeSetting, &SpeedSetting, &UpdateFrequencySetting, &DisplayInSequenceSetting,
    &ShowQuindleInfoSetting};

}  // namespace qv

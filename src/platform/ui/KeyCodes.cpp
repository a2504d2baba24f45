#include "platform/ui/KeyCodes.h"

#include <array>
#include <utility>

namespace qv {

namespace {

constexpr std::uint16_t VK_CLEAR = 0x0C;
// Windows gives keys without a code of their own the code 0xFF.
constexpr std::uint16_t VK_NONE = 0xFF;

// The navigation keys in X's order: Home, Left, Up, Right, Down, Prior, Next
// and End, on the main block and on the keypad (X11 keysym values).
constexpr std::array<std::uint16_t, 8> kNavigation{VK_HOME, VK_LEFT, VK_UP,   VK_RIGHT,
                                                   VK_DOWN, VK_PRIOR, VK_NEXT, VK_END};
constexpr unsigned kNavigationStart = 0xff50, kKeypadNavigationStart = 0xff95;

// Other key symbols with a fixed code.
constexpr std::array<std::pair<unsigned, std::uint16_t>, 34> kFixed{{
    {0x0020, VK_SPACE},   {0xff08, VK_BACK},     {0xff09, VK_TAB},     {0xfe20, VK_TAB},
    {0xff0d, VK_RETURN},  {0xff8d, VK_RETURN},   {0xff1b, VK_ESCAPE},  {0xff13, VK_PAUSE},
    {0xff14, VK_SCROLL},  {0xff7f, VK_NUMLOCK},  {0xffe5, VK_CAPITAL}, {0xff61, VK_PRINT},
    {0xffe1, VK_SHIFT},   {0xffe2, VK_SHIFT},    {0xffe3, VK_CONTROL}, {0xffe4, VK_CONTROL},
    {0xffe9, VK_MENU},    {0xffea, VK_MENU},     {0xffe7, VK_MENU},    {0xffe8, VK_MENU},
    {0xfe03, VK_MENU},    {0xffeb, VK_LWIN},     {0xffec, VK_RWIN},    {0xff67, VK_APPS},
    {0xff63, VK_INSERT},  {0xffff, VK_DELETE},   {0xff9d, VK_CLEAR},   {0xff9e, VK_INSERT},
    {0xff9f, VK_DELETE},  {0xffaa, VK_MULTIPLY}, {0xffab, VK_ADD},     {0xffad, VK_SUBTRACT},
    {0xffae, VK_DECIMAL}, {0xffaf, VK_DIVIDE},
}};

// The punctuation keys of a US keyboard: the symbols a key gives unshifted
// and shifted, and its code.
constexpr std::array<std::pair<const char*, std::uint16_t>, 11> kPunctuation{{
    {";:", VK_OEM_1},
    {"=+", VK_OEM_PLUS},
    {",<", VK_OEM_COMMA},
    {"-_", VK_OEM_MINUS},
    {".>", VK_OEM_PERIOD},
    {"/?", VK_OEM_2},
    {"`~", VK_OEM_3},
    {"[{", VK_OEM_4},
    {"\\|", VK_OEM_5},
    {"]}", VK_OEM_6},
    {"'\"", VK_OEM_7},
}};

// The shifted digits of a US keyboard, for symbols delivered shifted.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

std::uint16_t VirtualKeyFromKeysym(unsigned keysym) {
  if (keysym >= 'a' && keysym <= 'z') return static_cast<std::uint16_t>(keysym - 'a' + 'A');
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<std::uint16_t>(keysym);
  if (keysym >= '0' && keysym <= '9') return static_cast<std::uint16_t>(keysym);
  for (int digit = 0; digit < 10; ++digit)
    if (keysym == static_cast<unsigned char>(kShiftedDigits[digit]))
      return static_cast<std::uint16_t>('0' + digit);
  if (keysym >= 0xffbe && keysym <= 0xffd5)  // F1 .. F24
    return static_cast<std::uint16_t>(VK_F1 + (keysym - 0xffbe));
  if (keysym >= 0xffb0 && keysym <= 0xffb9)  // keypad digits
    return static_cast<std::uint16_t>(VK_NUMPAD0 + (keysym - 0xffb0));
  if (keysym >= kNavigationStart && keysym < kNavigationStart + kNavigation.size())
    return kNavigation[keysym - kNavigationStart];
  if (keysym >= kKeypadNavigationStart && keysym < kKeypadNavigationStart + kNavigation.size())
    return kNavigation[keysym - kKeypadNavigationStart];
  for (const auto& [symbol, code] : kFixed)
    if (symbol == keysym) return code;
  for (const auto& [symbols, code] : kPunctuation)
    if (keysym == static_cast<unsigned char>(symbols[0]) ||
        keysym == static_cast<unsigned char>(symbols[1]))
      return code;
  return keysym == 0 ? 0 : VK_NONE;
}

}  // namespace qv

// Basic types the program shares with the platform layer.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

// 8-bit text in the system code page (UTF-8 on Linux), kept byte for byte.
using String = std::string;
// Wide text, for the picture loader's file names.
using WideString = std::u16string;

// A window handle. On X11 it is a window id (XIDs fit 32 bits); 0 = none.
using HWND = std::uint32_t;

// Colour as the form library stores it: 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;

struct TRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

}  // namespace qv

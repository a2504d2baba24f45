// Text measurement for the fitting routines: with a canvas's font, or with
// the font of a window.
#pragma once
#include <memory>
#include <optional>

#include "platform/core/Types.h"
#include "platform/ui/Graphics.h"

namespace qv {

struct TFont;


// Measures with a window's font: the window's outer width and the text
// extent; nullopt when the window (or its font) cannot be had.
class TWindowTextMeter {
 public:
  virtual ~TWindowTextMeter() = default;
  virtual int OuterWidth() = 0;
  virtual std::optional<int> TextExtent(const String& text) = 0;
};

// A program's form measures with its font; any other window with the
// system's default GUI font. nullptr when the window is not there.
std::unique_ptr<TWindowTextMeter> OpenWindowTextMeter(HWND window);

// A canvas that measures with the given font; nullptr when no display can
// be had.
std::unique_ptr<TCanvas> CreateFontCanvas(const TFont& font);

}  // namespace qv

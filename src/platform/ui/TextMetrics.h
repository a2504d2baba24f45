// Text measurement for the fitting routines.
#pragma once
#include <memory>
#include <optional>

#include "platform/core/Types.h"

namespace qv {
class TCanvas { public: virtual ~TCanvas() = default; virtual int TextWidth(const String& text) = 0; virtual int TextHeight(const String& text) = 0; };
// Measures with a window's font: the window's outer width and the text extent; nullopt when the window (or its font) cannot be had.
class TWindowTextMeter { public: virtual ~TWindowTextMeter() = default; virtual int OuterWidth() = 0; virtual std::optional<int> TextExtent(const String& text) = 0; };
std::unique_ptr<TWindowTextMeter> OpenWindowTextMeter(HWND window);
}

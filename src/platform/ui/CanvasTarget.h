// Private to the platform's forms: what a canvas draws on. Each system
// gives its targets (a bitmap, a control being painted).
#pragma once
#include <vector>

#include "platform/ui/Graphics.h"

namespace qv {

struct TCanvas::Target {
  virtual ~Target() = default;
  // Colours arrive resolved (0x00BBGGRR).
  virtual void Fill(int x, int y, int w, int h, TColor rgb) = 0;
  virtual void Invert(int x, int y) = 0;
  virtual void Blit(int x, int y, const TBitmap& source, const std::vector<bool>* opaque) = 0;
  virtual void Text(int x, int y, const String& text, const TCanvasFont& font,
                    const TColor* background) = 0;
};

}  // namespace qv

// Private to the forms layer: what a canvas draws on, and the parts of drawing
// that each system does its own way (text, the system colours).
#pragma once
#include <memory>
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
  // The system's own push-button frame (the whole rectangle) and embossed
  // disabled picture (ink: every pixel of the picture that is not white);
  // false where the target has none, and the canvas draws them itself.
  virtual bool ButtonFrame(const TRect&, bool /*pushed*/) { return false; }
  virtual bool DisabledInk(int /*x*/, int /*y*/, const TBitmap& /*picture*/) { return false; }
};

namespace ui {

// Each system's own (posix/, win32/): text on a bitmap's pixels, and the
// measures of text in a canvas font.
void DrawTextOnBitmap(TBitmap& bitmap, int x, int y, const String& text, const TCanvasFont& font,
                      const TColor* background);
int CanvasTextWidth(const TCanvasFont& font, const String& text);
int CanvasTextHeight(const TCanvasFont& font);

// The value of a system colour (its index, COLOR_BTNFACE ...): the
// system's where it has them, else the classic scheme's default.
TColor SystemColor(int index);
TColor ClassicSystemColor(int index);

}  // namespace ui
}  // namespace qv

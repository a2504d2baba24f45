// The dialog's eight 16 x 16 glyphs: 0 photo, 1 check mark (OK), 2 cross
// (Cancel), 3 arrow down, 4 arrow up, 5 photo with a plus (Add), 6 waste
// bin (Remove), 7 exclamation mark (Default...).
#pragma once
#include "platform/ui/Graphics.h"

namespace qv {

constexpr int giPhoto = 0, giOk = 1, giCancel = 2, giMoveDown = 3, giMoveUp = 4, giAdd = 5,
              giRemove = 6, giDefault = 7;

// Adds the eight, in that order, to an image list of square images: drawn
// for 16 x 16, each pixel of them becomes a square of the list's size
// (32 x 32 at twice the resolution).
void AddDialogGlyphs(TImageList& images);

}  // namespace qv

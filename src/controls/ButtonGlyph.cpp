/*
 * Shares glyph images among buttons. A button's bitmap strip of 1 to 4 frames is cut into one
 * image per button state, and each image is stored in a per-size TGlyphList held by one global
 * TGlyphCache. TGlyphList reuses slots freed by Delete instead of removing images, and the cache
 * drops a list only once none of its slots is in use. The cache is created when the first
 * TButtonGlyph is made, and destroyed when the last one goes and the cache is empty. Images are
 * built lazily on the first Draw of each state, and Invalidate releases them whenever the strip or
 * the frame count changes.
 */
#include "controls/ButtonGlyph.h"

#include <algorithm>

namespace qv {

// ---- TGlyphList

int TGlyphList::AddMaskedImage(const TBitmap& image, TColor maskColor) {
  // The first slot marked unused is reused before the list grows.
  auto freeSlot = std::find(FUsed.begin(), FUsed.end(), false);
  int index;
  if (freeSlot == FUsed.end()) {
    index = AddMasked(image, maskColor);
    // A newly appended image marks its slot, along with any earlier ones not yet recorded, as
    // unused; the next line then marks it used.
    FUsed.resize(static_cast<size_t>(index) + 1, false);
  } else {
    index = static_cast<int>(freeSlot - FUsed.begin());
    ReplaceMasked(index, image, maskColor);
  }
  FUsed[static_cast<size_t>(index)] = true;
  ++FCount;
  return index;
}

void TGlyphList::Delete(int index) {
  // An index that is out of range or already free is ignored, so FCount never counts a slot twice.
  if (index < 0 || index >= static_cast<int>(FUsed.size()) || !FUsed[static_cast<size_t>(index)])
    return;
  FUsed[static_cast<size_t>(index)] = false;
  --FCount;
}

// ---- TGlyphCache

namespace {
std::unique_ptr<TGlyphCache> gCache;
int gGlyphObjects = 0;
}  // namespace

TGlyphCache* GlyphCache() { return gCache.get(); }

TGlyphList* TGlyphCache::GetList(int width, int height) {
  auto& list = FLists[{width, height}];
  // A list of each size is created on first request and kept in FLists, which owns it.
  if (!list) list = std::make_unique<TGlyphList>(width, height);
  return list.get();
}

void TGlyphCache::ReturnList(TGlyphList* list) {
  // A list that still has used slots stays in the cache.
  if (!list || list->Count() != 0) return;
  for (auto it = FLists.begin(); it != FLists.end(); ++it)
    if (it->second.get() == list) {
      FLists.erase(it);
      return;
    }
}

// ---- TButtonGlyph

TButtonGlyph::TButtonGlyph() {
  // The counter is raised on every construction, but the cache is created only by the first one.
  if (gGlyphObjects++ == 0 && !gCache) gCache = std::make_unique<TGlyphCache>();
}

TButtonGlyph::~TButtonGlyph() {
  Invalidate();
  // The cache goes only when the last glyph object is gone and no list remains in it.
  if (--gGlyphObjects == 0 && gCache && gCache->Empty()) gCache.reset();
}

void TButtonGlyph::Invalidate() {
  // Each cached index is given back to the list and reset to -1, so CreateButtonGlyph builds it
  // again when next needed.
  for (int& index : FIndexs) {
    if (index != -1 && FGlyphList) FGlyphList->Delete(index);
    index = -1;
  }
  if (FGlyphList && gCache) gCache->ReturnList(FGlyphList);
  FGlyphList = nullptr;
}

void TButtonGlyph::Glyph(const TBitmap& strip) {
  Invalidate();
  FOriginal = strip;
  // The transparent colour is taken from the strip unless the strip is empty, in which case the
  // previous colour is kept.
  if (!strip.Empty()) FTransparentColor = strip.TransparentColor();
  if (OnChange) OnChange();
}

void TButtonGlyph::NumGlyphs(int count) {
  // The count is clamped to 1..4: for example, 0 becomes 1 and 6 becomes 4.
  count = std::clamp(count, 1, 4);
  if (count == FNumGlyphs) return;
  Invalidate();
  FNumGlyphs = count;
  if (OnChange) OnChange();
}

int TButtonGlyph::CreateButtonGlyph(TButtonState state) {
  int s = static_cast<int>(state);
  if (FIndexs[s] != -1) return FIndexs[s];
  if (FOriginal.Width() == 0 || FOriginal.Height() == 0) return -1;
  // Each frame is an equal slice of the strip. For example, a 64 x 16 strip with 4 glyphs gives 16
  // x 16 frames, and state index 2 copies columns 32 to 47.
  int width = FOriginal.Width() / FNumGlyphs, height = FOriginal.Height();
  // A strip narrower than its frame count gives a frame width of 0, and nothing is drawn.
  if (width <= 0) return -1;
  // The list is fetched only once the frame size is known, because lists are shared per size.
  if (!FGlyphList) FGlyphList = gCache->GetList(width, height);
  // The state's frame; a missing one is frame 1 (pressed needs three).
  int frame = s < FNumGlyphs ? s : 0;
  TBitmap image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.Pixel(x, y, FOriginal.Pixel(frame * width + x, y));
  if (state != TButtonState::bsDisabled) {
    FIndexs[s] = FGlyphList->AddMaskedImage(image, FTransparentColor);
  } else if (FNumGlyphs > 1) {
    // The disabled frame in the 3-D colours of this system.
    TBitmap recoloured = image;
    // Only exact white and gray pixels, and the key colour, are mapped; every other colour is
    // copied unchanged.
    const TColor white = clWhite, gray = clGray, key = ColorToRGB(FTransparentColor);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        TColor c = image.Pixel(x, y);
        if (c == white)
          recoloured.Pixel(x, y, clBtnHighlight);
        else if (c == gray)
          recoloured.Pixel(x, y, clBtnShadow);
        else if (c == key)
          recoloured.Pixel(x, y, clBtnFace);
      }
    FIndexs[s] = FGlyphList->AddMaskedImage(recoloured, recoloured.TransparentColor());
  } else {
    // One frame: its ink (neither the key colour nor white) embossed on
    // the button face.
    TBitmap mono(width, height);
    // Any pixel that is neither the key colour nor white becomes black ink in the mask that
    // DrawDisabled embosses.
    const TColor key = ColorToRGB(FTransparentColor);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        TColor c = image.Pixel(x, y);
        if (c != key && c != clWhite) mono.Pixel(x, y, clBlack);
      }
    TBitmap embossed(width, height);
    embossed.Canvas().BrushColor = clBtnFace;
    embossed.Canvas().FillRect({0, 0, width, height});
    embossed.Canvas().DrawDisabled(0, 0, mono);
    FIndexs[s] = FGlyphList->AddMaskedImage(embossed, embossed.TransparentColor());
  }
  return FIndexs[s];
}

void TButtonGlyph::Draw(TCanvas& canvas, int x, int y, TButtonState state) {
  int index = CreateButtonGlyph(state);
  if (index < 0) return;
  // In the exclusive state the image is drawn with no background colour (clNone); every other
  // state draws on the button face colour.
  FGlyphList->BkColor = state == TButtonState::bsExclusive ? clNone : clBtnFace;
  FGlyphList->DrawingStyle = TDrawingStyle::dsNormal;
  FGlyphList->Draw(canvas, x, y, index, true);
}

}  // namespace qv

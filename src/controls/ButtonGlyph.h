// The bitmap button's glyph: the strip of frames, the state images made
// from it, and the shared image lists (one per frame size) that hold them.
// Private to the button's module; tests include it to check the sharing.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/Graphics.h"

namespace qv {

// The four button states, in the order of the strip's frames.
enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// An image list whose released slots are reused: a new image takes the
// lowest free slot, the list grows only when none is free.
class TGlyphList : public TImageList {
 public:
  TGlyphList(int width, int height) : TImageList(width, height) {}
  int AddMaskedImage(const TBitmap& image, TColor maskColor);
  void Delete(int index);               // marks the slot free
  int Count() const { return FCount; }  // slots in use

 private:
  std::vector<bool> FUsed;
  int FCount = 0;
};

// The process-wide lists, keyed by frame size.
class TGlyphCache {
 public:
  TGlyphList* GetList(int width, int height);
  // Frees the list when no slot of it is used any more.
  void ReturnList(TGlyphList* list);
  bool Empty() const { return FLists.empty(); }

 private:
  std::map<std::pair<int, int>, std::unique_ptr<TGlyphList>> FLists;
};

// The cache while a glyph object lives (nullptr before the first and after
// the last one).
TGlyphCache* GlyphCache();

class TButtonGlyph {
 public:
  TButtonGlyph();
  ~TButtonGlyph();
  TButtonGlyph(const TButtonGlyph&) = delete;
  TButtonGlyph& operator=(const TButtonGlyph&) = delete;

  const TBitmap& Glyph() const { return FOriginal; }
  // A new strip: the state images go, the key colour is the strip's.
  void Glyph(const TBitmap& strip);
  int NumGlyphs() const { return FNumGlyphs; }
  void NumGlyphs(int count);  // 1..4; the state images go
  TColor TransparentColor() const { return FTransparentColor; }
  // The state's image index in the shared list, made on first use; -1
  // when the strip is empty.
  int CreateButtonGlyph(TButtonState state);
  TGlyphList* GlyphList() const { return FGlyphList; }
  void Invalidate();  // releases the state images
  // Unthemed: over the button face, transparently for the exclusive state.
  void Draw(TCanvas& canvas, int x, int y, TButtonState state);
  // Called when the strip changes (the button repaints).
  std::function<void()> OnChange;

 private:
  TBitmap FOriginal;
  int FNumGlyphs = 2;
  TColor FTransparentColor = clOlive;
  int FIndexs[4] = {-1, -1, -1, -1};
  TGlyphList* FGlyphList = nullptr;
};

}  // namespace qv

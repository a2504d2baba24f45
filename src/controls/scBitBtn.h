// TsitBitBtn: a push button with a glyph beside its caption, the glyph
// taken from an image list (Images, ImageIndex) with its disabled look made
// by the button itself.
#pragma once
#include <memory>

#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

namespace qv {

class TButtonGlyph;

enum class TBitBtnKind {
  bkCustom,
  bkOK,
  bkCancel,
  bkHelp,
  bkYes,
  bkNo,
  bkClose,
  bkAbort,
  bkRetry,
  bkIgnore,
  bkAll
};
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum class TButtonStyle { bsAutoDetect, bsWin31, bsNew };

// Modal results.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
              mrNo = 7, mrAll = 8;

// What a standard kind sets.
struct TBitBtnKindInfo {
  const char* Caption;
  int ModalResult;
  bool Default;
  bool Cancel;
};
const TBitBtnKindInfo& BitBtnKindInfo(TBitBtnKind kind);

// Where glyph and caption go inside a content area of cx x cy pixels
// (positions relative to its top-left). Gx x Gy: the glyph's size, 0 x 0
// without one; Tx x Ty: the caption's. margin and spacing -1 as the button
// takes them.
struct TButtonLayoutResult {
  int GlyphX, GlyphY, TextX, TextY;
};
TButtonLayoutResult CalcButtonLayout(int cx, int cy, int gx, int gy, int tx, int ty,
                                     TButtonLayout layout, int margin, int spacing);

class TsitBitBtn : public TOwnerDrawButton {
 public:
  explicit TsitBitBtn(TForm* owner);
  ~TsitBitBtn() override;

  // Held by reference, not owned.
  TImageList* Images() const { return FImages; }
  void Images(TImageList* images);
  int ImageIndex() const { return FImageIndex; }
  void ImageIndex(int index);
  const TBitmap& Glyph() const;
  void Glyph(const TBitmap& strip);
  int NumGlyphs() const;
  // 1..4; larger values are stored as 4, 0 and below ignored.
  void NumGlyphs(int count);
  // A standard kind turns back into bkCustom once its caption or glyph
  // was changed.
  TBitBtnKind Kind();
  void Kind(TBitBtnKind kind);
  TButtonLayout Layout() const { return FLayout; }
  void Layout(TButtonLayout layout);
  int Margin() const { return FMargin; }
  void Margin(int margin);  // -1 = centre; below -1 refused
  int Spacing() const { return FSpacing; }
  void Spacing(int spacing);
  TButtonStyle Style() const { return FStyle; }
  void Style(TButtonStyle style);
  // Stored with the kind; this platform's forms are not shown modally.
  int ModalResult = mrNone;

  // bkClose closes the form the button is on; other kinds click as usual.
  void Click() override;

 protected:
  void DrawItem(TCanvas& canvas, TOwnerDrawState state) override;

 private:
  void BuildGlyphFromImages();
  void Changed();
  std::unique_ptr<TButtonGlyph> FGlyph;
  TImageList* FImages = nullptr;
  int FImageIndex = -1;
  TBitBtnKind FKind = TBitBtnKind::bkCustom;
  TButtonLayout FLayout = TButtonLayout::blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
  TButtonStyle FStyle = TButtonStyle::bsAutoDetect;
  bool FModifiedGlyph = false;
};

}  // namespace qv

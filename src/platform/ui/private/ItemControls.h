// Private to the forms layer: the state of the buttons, the check box, the
// controls that list entries (TCustomListBox, TComboBox), the page control,
// the memo, the label and the picture view, which every system keeps alike, and what each system
// does with its widget or window. Their public methods are written once (ui/Buttons.cpp,
// ui/ItemControls.cpp, ui/PageControl.cpp, ui/Memo.cpp, ui/LabelView.cpp); each system makes the
// Impl through the New... calls below and overrides the hooks.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/System.h"
#include "platform/picture/IEBitmap.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/private/ControlImpl.h"
#include "platform/ui/private/OwnerDrawnEntry.h"

namespace qv::ui {

// A control with entries, one of them chosen (-1 = none).
struct EntriesImpl : TControl::Impl {
  using TControl::Impl::Impl;
  std::vector<String> Items;
  TCanvas Canvas;  // the canvas OnDrawItem draws on
  // index when it names an entry, else -1.
  int ValidIndex(int index) const {
    return index >= 0 && index < static_cast<int>(Items.size()) ? index : -1;
  }
  // The chosen entry.
  virtual int Chosen() const = 0;
  // Chooses an entry (-1 = none), as the program asks: no event runs.
  virtual void Choose(int index) = 0;
  // The program changed the entries (ItemsChanged).
  virtual void EntriesChanged() = 0;
};

struct ListBoxImpl : EntriesImpl {
  using EntriesImpl::EntriesImpl;
  int ItemHeight = 16;  // pixels, at least 1
  TListBoxStyle Style = TListBoxStyle::lbStandard;
  virtual void ItemHeightChanged() = 0;
  // The first entry shown.
  virtual int TopIndex() const = 0;
  virtual void TopIndex(int index) = 0;
  // The width of the entries' area (without the border and scroll bar).
  virtual int EntriesWidth() const = 0;
};

struct ComboBoxImpl : EntriesImpl {
  using EntriesImpl::EntriesImpl;
  TComboBoxStyle Style = TComboBoxStyle::csDropDownList;
  // Shows the entries to choose from (there are some, the box is enabled).
  virtual void DropDown() = 0;
};

// A control with a caption of its own (the buttons, the check box).
struct CaptionImpl : TControl::Impl {
  using TControl::Impl::Impl;
  String Caption;
  // The caption changed: the widget or window shows it.
  virtual void CaptionChanged() = 0;
};

struct CheckBoxImpl : CaptionImpl {
  using CaptionImpl::CaptionImpl;
  virtual bool Checked() const = 0;
  // Sets the mark, as the program asks (no event runs).
  virtual void Check(bool checked) = 0;
};

// The page control: its pages, one of them shown (-1 = none yet).
struct PageControlImpl : TControl::Impl {
  using TControl::Impl::Impl;
  std::vector<std::unique_ptr<TTabSheet>> Sheets;
  int Active = -1;
  // The page is about to become the last one (its tab appears).
  virtual void PageAdding(const TTabSheet& page) = 0;
  // Active changed: the tabs show it.
  virtual void ActiveChanged() = 0;
};

// The read-only memo: its text, lines joined by the system's line break.
struct MemoImpl : TControl::Impl {
  using TControl::Impl::Impl;
  virtual const char* LineBreak() const = 0;
  virtual void SetText(const String& text) = 0;
  virtual String Text() const = 0;
};

struct LabelImpl : TControl::Impl {
  using TControl::Impl::Impl;
  String Text;
};

struct ViewImpl : TControl::Impl {
  using TControl::Impl::Impl;
  TIEBitmap Bitmap;
  bool TakesFocus() const override { return true; }
  virtual bool UsesSharedMemory() const = 0;
  virtual bool UsesServerPicture() const = 0;
  virtual std::int64_t NextFrameTime() const { return TickCountMicroseconds(); }
  virtual bool LastFrameTimedByDisplay() const { return false; }
};

// Each system's control of the kind (its widget or window made).
std::unique_ptr<CaptionImpl> NewButton(TButton* owner, TForm* form, bool ownerDraw);
std::unique_ptr<CheckBoxImpl> NewCheckBox(TCheckBox* owner, TForm* form);
std::unique_ptr<PageControlImpl> NewPageControl(TPageControl* owner, TForm* form);
std::unique_ptr<MemoImpl> NewMemo(TMemo* owner, TForm* form);
std::unique_ptr<ListBoxImpl> NewListBox(TCustomListBox* owner, TForm* form);
std::unique_ptr<ComboBoxImpl> NewComboBox(TComboBox* owner, TForm* form);
std::unique_ptr<LabelImpl> NewLabel(TLabel* owner, TForm* form);
std::unique_ptr<ViewImpl> NewView(TImageEnView* owner, TForm* form);

}  // namespace qv::ui

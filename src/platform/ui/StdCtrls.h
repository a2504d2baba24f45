// The standard controls of dialogs: an owner-drawn push button base, the
// single-line edit, the up-down arrows, list boxes and the drop-down combo
// box with their owner-draw modes, and the beep.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace qv {

// The system beep (the X bell); type 0 = the default sound.
void MessageBeep(std::uint32_t type);

// What an owner-drawn item is: the flags of its draw request.
using TOwnerDrawState = std::uint32_t;
constexpr TOwnerDrawState odSelected = 1, odDisabled = 2, odFocused = 4, odComboBoxEdit = 8;

// A push button that paints itself: DrawItem gets a canvas on the button
// (composed off screen, shown in one piece) and the item's state
// (odSelected while pressed, odFocused with the focus, odDisabled).
class TOwnerDrawButton : public TButton {
 public:
  explicit TOwnerDrawButton(TForm* owner);
  ~TOwnerDrawButton() override;
  // The button Enter would press: the focused button, or the default
  // button while the focus is on no button.
  bool Active() const;

 protected:
  virtual void DrawItem(TCanvas& canvas, TOwnerDrawState state) = 0;
  friend struct OwnerDrawButtonAccess;
};

// The single-line edit. Text changes run OnChange (a change from code as
// well as typing).
class TCustomEdit : public TControl {
 public:
  explicit TCustomEdit(TForm* owner);
  ~TCustomEdit() override;
  String Text() const;
  void Text(const String& text);
  int SelStart() const;
  int SelLength() const;
  void SelectAll();
  bool AutoSelect = true;  // the focus arriving by key selects the text
  bool ReadOnly() const;
  void ReadOnly(bool readOnly);
  int MaxLength() const;  // 0 = no limit (bytes)
  void MaxLength(int length);
  void SetBounds(int left, int top, int width, int height) override;
  // Clipboard operations; both go through the gates below.
  void PasteFromClipboard();
  void CutToClipboard();

  TNotifyEvent OnChange;
  // The character typed; a handler may set it to 0 to drop it.
  std::function<void(TObject* sender, char& key)> OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  TCustomEdit(TForm* owner, bool withChildren);
  // Key down (virtual-key code; 0 = handled); runs OnKeyDown.
  virtual void KeyDown(std::uint16_t& key, TShiftState shift);
  // A typed character (0 = dropped); runs OnKeyPress.
  virtual void KeyPressed(char& key);
  virtual void DoEnter();
  virtual void DoExit();
  virtual bool PasteAllowed() const;
  virtual bool CutAllowed() const;
  // The text stays left of this many pixels from the right edge.
  void TextAreaRightInset(int pixels);
  // Children placed inside the edit (the up-down of the spin edit).
  void AddChild(TControl& child);
  friend struct EditAccess;
};

class TEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
};

enum class TUDBtnType { btNext, btPrev };
enum class TUpDownDirection { updNone, updUp, updDown };
using TUDChangingEvent = std::function<void(TObject* sender, bool& allowChange, int newValue,
                                            TUpDownDirection direction)>;

// Two arrow buttons, up above down. A press runs OnChanging with the
// direction before the position moves by one within Min..Max; held down,
// it repeats (after 400 ms, then every 100 ms).
class TUpDown : public TControl {
 public:
  TUpDown(TForm* form, TControl* parent);
  ~TUpDown() override;
  int Position() const { return FPosition; }
  void Position(int position);
  int Min = 0, Max = 100;
  TUDChangingEvent OnChanging;
  // The arrows as the user presses them (also for the repeat).
  void Press(TUpDownDirection direction);

 private:
  int FPosition = 0;
};

// List boxes: entries of text, one selected (ItemIndex, -1 = none). In
// owner-draw style each visible entry is drawn by OnDrawItem on Canvas(),
// prepared with the font and the entry's colours; the list draws the focus
// rectangle after the handler.
enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed };
using TDrawItemEvent =
    std::function<void(TObject* control, int index, TRect rect, TOwnerDrawState state)>;

class TCustomListBox : public TControl {
 public:
  ~TCustomListBox() override;
  TListBoxStyle Style() const;
  void Style(TListBoxStyle style);
  int ItemHeight() const;
  void ItemHeight(int height);
  std::vector<String>& Items();
  // Call after changing Items() directly.
  void ItemsChanged();
  int ItemIndex() const;
  void ItemIndex(int index);
  int TopIndex() const;
  void TopIndex(int index);
  TColor Color = clWindow;
  TCanvas& Canvas();
  TDrawItemEvent OnDrawItem;
  TNotifyEvent OnDblClick;
  TRect ItemRect(int index) const;

 protected:
  explicit TCustomListBox(TForm* owner);
};

class TListBox : public TCustomListBox {
 public:
  explicit TListBox(TForm* owner) : TCustomListBox(owner) {}
};

// A second list-box class: a list of file names. It is drawn like any
// list box; nothing in the program uses it yet.
class TFileListBox : public TCustomListBox {
 public:
  explicit TFileListBox(TForm* owner) : TCustomListBox(owner) {}
};

// The combo box: csDropDownList chooses among its entries (no typing);
// csOwnerDrawFixed is that with the field's entry drawn by OnDrawItem;
// csDropDown is the plain style with an edit field.
enum class TComboBoxStyle { csDropDown, csDropDownList, csOwnerDrawFixed };

class TComboBox : public TControl {
 public:
  explicit TComboBox(TForm* owner);
  ~TComboBox() override;
  TComboBoxStyle Style() const;
  void Style(TComboBoxStyle style);
  std::vector<String>& Items();
  void ItemsChanged();
  int ItemIndex() const;
  void ItemIndex(int index);
  String Text() const;
  TCanvas& Canvas();
  TDrawItemEvent OnDrawItem;
  TNotifyEvent OnChange;
  // Opens the list of entries under the field (as a click on it does).
  void DropDown();
};

}  // namespace qv

namespace qv {

// A check box with its caption at the right. OnClick runs on every change
// of Checked, by the user or by code.
class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TForm* owner);
  ~TCheckBox() override;
  bool Checked() const;
  void Checked(bool checked);
  String Caption() const;
  void Caption(const String& text);
};

// A multi-line text the user can read and scroll but not change.
class TMemo : public TControl {
 public:
  explicit TMemo(TForm* owner);
  ~TMemo() override;
  // Lines joined with line breaks.
  void Lines(const std::vector<String>& lines);
  String Text() const;
  TColor Color = clBtnFace;
};

// Pages with tabs along the top; each tab Width pixels wide. Controls are
// placed on a page in the page's coordinates and shown only with it.
class TTabSheet;
class TPageControl : public TControl {
 public:
  explicit TPageControl(TForm* owner);
  ~TPageControl() override;
  int TabWidth = 100;
  TTabSheet& AddPage(const String& caption);
  int PageCount() const;
  TTabSheet& Page(int index);
  int ActivePageIndex() const;
  void ActivePageIndex(int index);
  // The pages' client area in the form's coordinates.
  TRect PageRect() const;
  void SetBounds(int left, int top, int width, int height) override;
};

class TTabSheet {
 public:
  String Caption;
  // Puts a control on the page at page coordinates.
  void Place(TControl& control, int left, int top, int width, int height);
  // A control's own visibility on the page (it shows while the page does).
  void ControlVisible(TControl& control, bool visible);
  bool ControlVisible(const TControl& control) const;

 private:
  friend class TPageControl;
  struct Placed {
    TControl* Control;
    int Left, Top, Width, Height;
    bool Visible;
  };
  TPageControl* FOwner = nullptr;
  std::vector<Placed> FControls;
  void Show(bool shown);
};

}  // namespace qv

// controls-gallery: every custom control in every state on one window, for
// looking at them (docs/CONTROLS.md tells how to take its screenshot).
#include <memory>
#include <vector>

#include "config/DialogGlyphs.h"
#include "controls/LinkLabel.h"
#include "controls/QSpin.h"
#include "controls/scBitBtn.h"
#include "lib/qListBox.h"
#include "platform/ui/Forms.h"

namespace qv {
namespace {

// Shared by the helper-built controls and the combo boxes, so all their text is measured in one
// font.
const TFont kDialogFont{"MS Sans Serif", 11, false, clBlack};

// Shows the pressed look without a pointer holding it down.
class TPressedBitBtn : public TsitBitBtn {
 public:
  using TsitBitBtn::TsitBitBtn;

 protected:
  // The base drawing sees odSelected on every paint, whatever state was passed in.
  void DrawItem(TCanvas& canvas, TOwnerDrawState state) override {
    TsitBitBtn::DrawItem(canvas, state | odSelected);
  }
};

// Lays out sample controls in rows, each row under a heading: buttons at y 26 and 82 spaced 90
// pixels apart, spin edits, a link label, then list and combo boxes. The form owns every control
// through FControls, and the buttons and lists draw their pictures from FImages.
class TGalleryForm : public TForm {
 public:
  TGalleryForm() {
    Caption = "Controls gallery";
    BorderStyle(TFormBorderStyle::bsDialog);
    Color(clBtnFace);
    Font(kDialogFont);
    SetBounds(40, 40, 640, 450);
    // FImages has to be filled before any button takes an image index from it.
    AddDialogGlyphs(FImages);

    Heading(8, 8, "TsitBitBtn: enabled, disabled, default, focused, pressed, no glyph");
    // Each Button call places an 85x25 button, and the 90-pixel steps in x leave 5 pixels between
    // neighbours.
    Button(8, 26, "Add...", giAdd);
    Button(98, 26, "Remove", giRemove)->Enabled(false);
    TsitBitBtn* ok = Button(188, 26, "OK", giOk);
    ok->Default = true;
    FFocused = Button(278, 26, "Default...", giDefault);
    // The pressed button is a subclass, so it goes through Setup directly and is added to
    // FControls by hand instead of through Button.
    auto pressed = std::make_unique<TPressedBitBtn>(this);
    Setup(pressed.get(), 368, 26, "Cancel", giCancel);
    FControls.push_back(std::move(pressed));
    // Glyph index -1 gives a button with only a caption.
    Button(458, 26, "Caption only", -1);

    Heading(8, 64, "Layout: glyph left, right, top, bottom; Margin 4, Spacing -1");
    Button(8, 82, "Left", giMoveUp);
    Button(98, 82, "Right", giMoveDown)->Layout(TButtonLayout::blGlyphRight);
    TsitBitBtn* top = Button(188, 82, "Top", giMoveUp);
    top->Layout(TButtonLayout::blGlyphTop);
    // This SetBounds replaces Button's 85x25 with a taller 75x42 so the glyph and caption can
    // stack.
    top->SetBounds(188, 82, 75, 42);
    TsitBitBtn* bottom = Button(278, 82, "Bottom", giMoveDown);
    bottom->Layout(TButtonLayout::blGlyphBottom);
    bottom->SetBounds(278, 82, 75, 42);
    TsitBitBtn* margin = Button(368, 82, "Margin", giPhoto);
    margin->Margin(4);
    // Spacing -1 with a margin of 4 halves the remaining width, as in the layout tests; the
    // 100-pixel width makes the split visible.
    margin->Spacing(-1);
    margin->SetBounds(368, 82, 100, 25);

    Heading(8, 134, "TQSpinEdit: value, disabled, ZeroText \"Off\", read-only");
    Spin(8, 152)->Value(5);
    Spin(98, 152)->Enabled(false);
    TQSpinEdit* off = Spin(188, 152);
    // MaxValue and ZeroText are set before Value(0), so zero is in range and shows the word.
    off->ZeroText = "Off";
    off->MaxValue = 10;
    off->Value(0);
    TQSpinEdit* readOnly = Spin(278, 152);
    // The value is written before ReadOnly is turned on.
    readOnly->Value(250);
    readOnly->ReadOnly(true);

    Heading(8, 186, "TLinkLabel");
    auto link = std::make_unique<TLinkLabel>(this);
    link->SetBounds(8, 204, 200, 16);
    link->Alignment = TAlignment::taLeftJustify;
    link->Caption("Get more Panoramic photos");
    link->Link("http://www.quindle.example/");
    FControls.push_back(std::move(link));

    Heading(8, 230, "DrawListItem: list box, disabled list box, file list box, combo boxes");
    const std::vector<String> photos = {
        "/home/ann/Pictures/Panoramas/Lake at dawn.jpg",
        "/home/ann/Pictures/Panoramas/City skyline from the harbour at night.png",
        "/home/ann/Pictures/Panoramas/Dunes.gif", "/media/usb/DCIM/100CANON/IMG_0042.JPG"};
    TListBox* list = List<TListBox>(8, 248, 250, 90, photos, true);
    list->ItemIndex(1);
    TListBox* disabled = List<TListBox>(266, 248, 170, 90, photos, true);
    disabled->ItemIndex(0);
    disabled->Enabled(false);
    TFileListBox* files =
        List<TFileListBox>(444, 248, 180, 90, {"readme.txt", "photo.jpg", "notes.odt"}, false);
    files->ItemIndex(2);

    auto combo = std::make_unique<TComboBox>(this);
    combo->SetBounds(8, 350, 200, 21);
    combo->Font(kDialogFont);
    combo->Items() = {"Random", "In Sequence"};
    combo->ItemIndex(1);
    combo->Style(TComboBoxStyle::csOwnerDrawFixed);
    // The sender is cast to TComboBox; the handler is attached only to this combo, so the cast
    // holds.
    combo->OnDrawItem = [this](TObject* control, int index, TRect rect, TOwnerDrawState) {
      auto* box = static_cast<TComboBox*>(control);
      DrawListItem(box, rect, box->Items()[static_cast<size_t>(index)], tfNone, &FImages, giPhoto,
                   -1, -1, -1, -1, "side", -1, true, true, true, -1);
    };
    // Left in its default style, so it draws without DrawListItem, for comparison with the
    // owner-drawn combo.
    TComboBox* comboDisabled = Combo(216, 350, {"Quality", "Fast"});
    comboDisabled->Enabled(false);
    FControls.push_back(std::move(combo));

    // Focus is set once the form is showing, on the button stored in FFocused.
    OnShow = [this](TObject*) { FFocused->SetFocus(); };
  }

 private:
  // Section title spanning 620 pixels of the window.
  void Heading(int x, int y, const String& text) {
    auto label = std::make_unique<TLabel>(this);
    label->SetBounds(x, y, 620, 16);
    label->Alignment = TAlignment::taLeftJustify;
    label->Font(TFont{"MS Sans Serif", 11, true, clBlack});
    label->Caption(text);
    FControls.push_back(std::move(label));
  }
  void Setup(TsitBitBtn* button, int x, int y, const String& caption, int glyph) {
    button->SetBounds(x, y, 85, 25);
    button->Font(kDialogFont);
    button->Caption(caption);
    button->Images(&FImages);
    button->ImageIndex(glyph);
  }
  // Returns a raw pointer; the button itself stays owned by FControls for the form's lifetime.
  TsitBitBtn* Button(int x, int y, const String& caption, int glyph) {
    auto button = std::make_unique<TsitBitBtn>(this);
    Setup(button.get(), x, y, caption, glyph);
    FControls.push_back(std::move(button));
    return static_cast<TsitBitBtn*>(FControls.back().get());
  }
  TQSpinEdit* Spin(int x, int y) {
    auto spin = std::make_unique<TQSpinEdit>(this);
    spin->Font(kDialogFont);
    spin->SetBounds(x, y, 80, 21);
    spin->MinValue = 0;
    spin->MaxValue = 1000;
    FControls.push_back(std::move(spin));
    return static_cast<TQSpinEdit*>(FControls.back().get());
  }
  // One builder serves both TListBox and TFileListBox, which share Items, ItemsChanged, Style,
  // ItemHeight and OnDrawItem.
  template <typename T>
  T* List(int x, int y, int w, int h, const std::vector<String>& items, bool glyphs) {
    auto list = std::make_unique<T>(this);
    list->SetBounds(x, y, w, h);
    list->Font(kDialogFont);
    list->Items() = items;
    // Items() is assigned directly, so ItemsChanged() follows to let the box take up the new list.
    list->ItemsChanged();
    list->Style(TListBoxStyle::lbOwnerDrawFixed);
    list->ItemHeight(16);
    T* raw = list.get();
    // The lambda captures the raw pointer, which stays valid while FControls owns the list; glyphs
    // decides whether rows get the photo glyph from FImages.
    list->OnDrawItem = [this, raw, glyphs](TObject*, int index, TRect rect, TOwnerDrawState) {
      DrawListItem(raw, rect, raw->Items()[static_cast<size_t>(index)], tfPath,
                   glyphs ? &FImages : nullptr, glyphs ? giPhoto : -1, -1, -1, -1, -1, "", 100,
                   false, true, false, -1);
    };
    FControls.push_back(std::move(list));
    return raw;
  }
  TComboBox* Combo(int x, int y, const std::vector<String>& items) {
    auto combo = std::make_unique<TComboBox>(this);
    combo->SetBounds(x, y, 120, 21);
    combo->Font(kDialogFont);
    combo->Items() = items;
    combo->ItemIndex(0);
    FControls.push_back(std::move(combo));
    return static_cast<TComboBox*>(FControls.back().get());
  }

  // Declared before FControls, so it is destroyed after the controls that point to it through
  // Images().
  TImageList FImages{16, 16};
  std::vector<std::unique_ptr<TControl>> FControls;
  // Not owning: points at a button held in FControls.
  TsitBitBtn* FFocused = nullptr;
};

}  // namespace
}  // namespace qv

int main() {
  qv::TApplication application;
  qv::Application->Initialize();
  qv::Application->Title = "Controls gallery";
  qv::TGalleryForm* form = nullptr;
  qv::Application->CreateForm(form);
  qv::Application->Run();
  return 0;
}

/*
 * Builds and runs the configuration dialog: a three-page form whose controls are filled from a
 * TSettings object when the form is created and copied back into it only when OK is pressed, which
 * then saves. The constructor lays out every control in 96-dpi pixels scaled to the desktop and
 * wires each event to a member handler. FormCreate must run before any handler, since they all use
 * FSettings. While the dialog is open, the window of the host that started it is disabled, or kept
 * below the dialog, and FormDestroy gives it back.
 */
#include "config/ConfigureFrm.h"

#include <algorithm>
#include <vector>

#include "config/DialogGlyphs.h"
#include "lib/qListBox.h"
#include "platform/core/Files.h"
#include "platform/core/MessageBox.h"
#include "platform/core/ShellApi.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/TextMetrics.h"
#include "saver/RunState.h"

namespace qv {

namespace {

const String kMakerAddress = "http://www.quindle.example/";
const TFont kDialogFont{"MS Sans Serif", 11, false, clBlack};

const char* const kHelpLines[] = {
    "QUINDLE VORLUNE SCREEN SAVER",
    "",
    "Instructions:",
    "",
    "The screen saver will display images at random from those listed ",
    "under the Image List tab.  If you have your own panoramic images ",
    "click the Add button and browse to their location.",
    "",
    "",
    "Keyboard Shortcuts:",
    "",
    "You can use the following buttons while the screen saver is running:",
    "C       Change to another image from your image list",
    "N       Change to the next image from your image list",
    "D       Change the direction of the scrolling movement",
    "S       Toggle the stretching of the image",
    " ",
};

// The text after the last folder (or drive) delimiter.
String FileNamePart(const String& path) {
  // The delimiter set holds the drive delimiter only when there is one, so a zero DriveDelim never
  // enters the set as a character to search for.
  size_t cut =
      path.find_last_of(String(1, PathDelim) + (DriveDelim ? String(1, DriveDelim) : String()));
  // For example, on a system whose PathDelim is '/', "/home/u/pics/a.jpg" gives "a.jpg"; a path
  // with no delimiter is returned whole.
  return cut == String::npos ? path : path.substr(cut + 1);
}

// A label grows to its text (all but the fixed-size ones), as
// the fonts that stand in for the named faces may be wider.
void AutoSize(TLabel& label) {
  auto canvas = CreateFontCanvas(label.Font());
  // Without a canvas the label keeps its laid-out size.
  if (!canvas) return;
  // The label only ever grows: each side is the larger of its present size and the measured text.
  label.SetBounds(label.Left(), label.Top(),
                  std::max(label.Width(), canvas->TextWidth(label.Caption())),
                  std::max(label.Height(), canvas->TextHeight(label.Caption())));
}

// A caption that must fit in a given width, beside a check box's mark or
// not.
struct CaptionRoom {
  // The caption as it will be shown, to be measured with the candidate font.
  String Text;
  // The pixels available from the caption's left edge to the next control.
  int Width;
  // When set, the width of the check mark and its gap is taken off Width before the text is
  // measured.
  bool BesideMark;
};

// The dialog font, one pixel smaller at a time until every caption fits its
// room: the faces that stand in for the named ones may be wider, and the
// control right of a caption would cover the rest of it.
TFont FittingFont(TFont font, const std::vector<CaptionRoom>& rooms) {
  // The search never goes below a height of 8: if no height above 8 fits, it returns height 8
  // whether or not that fits. A failing canvas stops it at the height being tried.
  for (; font.Height > 8; --font.Height) {
    auto canvas = CreateFontCanvas(font);
    if (!canvas) break;
    bool fits = true;
    for (const CaptionRoom& room : rooms) {
      const int mark =
          room.BesideMark ? font.Height + ScaledToScreen(8) : 0;  // the box and the gap after it
      // Every room is checked, so a single caption that is too wide makes this height fail.
      if (canvas->TextWidth(room.Text) > room.Width - mark) fits = false;
    }
    if (fits) break;
  }
  return font;
}

// The host's window behind "/c:<id>": the parent of the given window (a
// host hands over a window inside its own), or the given window itself
// when it is a top-level one.
HWND HostWindow(HWND given) {
  // A window with no parent is returned as it is.
  HWND parent = GetParent(given);
  return parent != 0 ? parent : given;
}

// Entries are compared in upper case, so two spellings of a path that differ only in letter case
// count as one entry.
bool SameTextIgnoringCase(const String& a, const String& b) { return UpperCase(a) == UpperCase(b); }

}  // namespace

TConfigureForm::TConfigureForm() {
  // Laid out for a 96-dpi desktop, in pixels of this one: lengths and fonts
  // grow with the desktop's resolution (Xft.dpi on X11).
  auto S = [](int length) { return ScaledToScreen(length); };
  TFont dialogFont = kDialogFont;
  dialogFont.Height = S(dialogFont.Height);
  // ImageList1 is replaced before AddDialogGlyphs runs, because the glyphs are scaled to whatever
  // size the list has when they are added.
  ImageList1 = TImageList(S(16), S(16));
  BorderStyle(TFormBorderStyle::bsDialog);
  Color(clBtnFace);
  Font(dialogFont);
  SetBounds(0, 0, S(455), S(445));
  AddDialogGlyphs(ImageList1);

  auto label = [this](int l, int t, int w, int h, const String& text, TFont font,
                      TAlignment align) {
    // Each label is created with this form as its owner and is returned, so that the caller can
    // still size and place it.
    auto made = std::make_unique<TLabel>(this);
    made->SetBounds(l, t, w, h);
    made->Font(font);
    made->Alignment = align;
    made->Layout = TTextLayout::tlTop;
    made->Caption(text);
    return made;
  };
  auto button = [this, &dialogFont, &S](const String& caption, int glyph) {
    // Every button draws its glyph from ImageList1, found by the index constants of
    // DialogGlyphs.h.
    auto made = std::make_unique<TsitBitBtn>(this);
    made->Font(dialogFont);
    made->Caption(caption);
    made->Images(&ImageList1);
    made->ImageIndex(glyph);
    made->Spacing(S(4));  // between the glyph and the caption
    made->ShowHint(true);
    return made;
  };

  Label1 = label(S(8), S(8), S(381), S(39), "Vorlune Screen Saver",
                 TFont{"Tahoma", S(32), true, clBlack}, TAlignment::taCenter);
  // Only the title is auto-sized of these two; the second label keeps its fixed bounds.
  AutoSize(*Label1);
  Label2 = label(S(147), S(48), S(282), S(19), "by Quindle", TFont{"Tahoma", S(16), true, clBlack},
                 TAlignment::taRightJustify);
  // Tab order: OK, Cancel, the pages, then each page's controls.
  btnOk = button("OK", giOk);
  btnOk->SetBounds(S(260), S(410), S(87), S(24));
  // Default and Cancel let Enter press OK and Escape press Cancel.
  btnOk->Default = true;
  btnCancel = button("Cancel", giCancel);
  btnCancel->SetBounds(S(354), S(410), S(87), S(24));
  btnCancel->Cancel = true;
  PageControl1 = std::make_unique<TPageControl>(this);
  PageControl1->SetBounds(S(10), S(75), S(433), S(321));
  PageControl1->TabWidth = S(100);
  PageControl1->Font(dialogFont);  // the tabs' captions
  TabSheet1 = &PageControl1->AddPage("Image List");
  TabSheet2 = &PageControl1->AddPage("Settings");
  TabSheet3 = &PageControl1->AddPage("Help");

  ListBox1 = std::make_unique<TListBox>(this);
  ListBox1->Font(dialogFont);
  ListBox1->Style(TListBoxStyle::lbOwnerDrawFixed);
  ListBox1->ItemHeight(S(16));
  TabSheet1->Place(*ListBox1, S(8), S(8), S(313), S(257));
  btnDefault = button("Default...", giDefault);
  btnDefault->Hint("Reset the list of images to the default");
  TabSheet1->Place(*btnDefault, S(328), S(8), S(87), S(25));
  btnUp = button("Move Up", giMoveUp);
  btnUp->Hint("Move the selected image up the list");
  // The Tag is the step that btnUpClick adds to the selected index: -1 moves up, and btnDown's +1
  // moves down.
  btnUp->Tag = -1;
  TabSheet1->Place(*btnUp, S(328), S(104), S(87), S(25));
  // The move buttons start hidden; cmbDisplayOrderChange shows them only for an in-sequence order.
  TabSheet1->ControlVisible(*btnUp, false);
  btnDown = button("Move Down", giMoveDown);
  btnDown->Hint("Move the selected image down the list");
  btnDown->Tag = 1;
  TabSheet1->Place(*btnDown, S(328), S(136), S(87), S(25));
  TabSheet1->ControlVisible(*btnDown, false);
  btnAdd = button("Add...", giAdd);
  btnAdd->Hint("Add an image to the display list");
  TabSheet1->Place(*btnAdd, S(328), S(208), S(87), S(25));
  btnRemove = button("Remove", giRemove);
  btnRemove->Hint("Remove the selected image from the display list");
  TabSheet1->Place(*btnRemove, S(328), S(240), S(87), S(25));
  LinkLabel1 = std::make_unique<TLinkLabel>(this);
  {
    TFont font = dialogFont;
    font.Color = clBlue;
    font.Underline = true;
    LinkLabel1->Font(font);
  }
  LinkLabel1->Alignment = TAlignment::taLeftJustify;
  LinkLabel1->Layout = TTextLayout::tlTop;
  LinkLabel1->Caption("Get more Panoramic photos");
  // It is placed first at its nominal size so that AutoSize starts from that size, then placed
  // again with the size it grew to.
  TabSheet1->Place(*LinkLabel1, S(8), S(272), S(131), S(13));
  AutoSize(*LinkLabel1);
  TabSheet1->Place(*LinkLabel1, S(8), S(272), LinkLabel1->Width(), LinkLabel1->Height());

  // The captions left of the fields and lists of the Settings page share
  // one font that lets each of them end before its field.
  const TFont captionFont = FittingFont(dialogFont, {{"Change the image every", S(145), true},
                                                     {"Image Stretching:", S(108 - 16 - 4), false},
                                                     {"Display Order:", S(108 - 16 - 4), false},
                                                     {"Update Speed:", S(108 - 16 - 4), false}});
  chkUpdate = std::make_unique<TCheckBox>(this);
  chkUpdate->Font(captionFont);
  chkUpdate->Caption("Change the image every");
  chkUpdate->Hint(
      "Whether the displayed photo is swapped for a new photo after a certain number of minutes");
  chkUpdate->ShowHint(true);
  TabSheet2->Place(*chkUpdate, S(16), S(22), S(145), S(17));
  spnUpdate = std::make_unique<TQSpinEdit>(this);
  spnUpdate->Font(dialogFont);
  // The unticked box stands for 0 (never), so the field starts above it.
  spnUpdate->MinValue = std::max(UpdateFrequencySetting.Low, std::int32_t{1});
  spnUpdate->MaxValue = UpdateFrequencySetting.High;
  // The value 3 shows only until FormCreate loads a stored frequency, which it does only when that
  // frequency is above 0.
  spnUpdate->Value(3);
  // The field stays disabled until chkUpdateClick enables it along with the box.
  spnUpdate->Enabled(false);
  spnUpdate->Hint("How many minutes before the displayed photo is swapped for a new photo");
  spnUpdate->ShowHint(true);
  TabSheet2->Place(*spnUpdate, S(162), S(19), S(57), S(22));
  // The caption labels are made at 0,0 and placed on their page only after AutoSize has given them
  // their final size.
  Label4 = label(0, 0, S(60), S(16), "minutes", captionFont, TAlignment::taLeftJustify);
  AutoSize(*Label4);
  TabSheet2->Place(*Label4, S(224), S(23), Label4->Width(), Label4->Height());
  Label7 = label(0, 0, S(90), S(16), "Image Stretching:", captionFont, TAlignment::taLeftJustify);
  AutoSize(*Label7);
  TabSheet2->Place(*Label7, S(16), S(60), Label7->Width(), Label7->Height());
  cmbStretch = std::make_unique<TComboBox>(this);
  cmbStretch->Font(dialogFont);
  // One item per stretch mode, in their order.
  cmbStretch->Items() = {"No Stretching", "Fast Stretching", "Quality Stretching"};
  // The combo's item index is stored as the stretch mode unchanged, so the three items must match
  // the setting's range 0..2 in order; this fails the build if that range changes.
  static_assert(StretchModeSetting.Low == 0 && StretchModeSetting.High == 2);
  cmbStretch->Hint(
      "Whether photos are shown at 100% zoom (with borders) or stretched to the maximum height of "
      "your screen");
  cmbStretch->ShowHint(true);
  TabSheet2->Place(*cmbStretch, S(108), S(56), S(145), S(21));
  Label8 = label(0, 0, S(90), S(16), "Display Order:", captionFont, TAlignment::taLeftJustify);
  AutoSize(*Label8);
  TabSheet2->Place(*Label8, S(16), S(96), Label8->Width(), Label8->Height());
  cmbDisplayOrder = std::make_unique<TComboBox>(this);
  cmbDisplayOrder->Font(dialogFont);
  // Item 0 is random and item 1 is in sequence; FormCreate, btnOkClick and cmbDisplayOrderChange
  // all rely on this order.
  cmbDisplayOrder->Items() = {"Random", "In Sequence"};
  cmbDisplayOrder->Hint("Whether photos are shown in the order they are listed or in random order");
  cmbDisplayOrder->ShowHint(true);
  TabSheet2->Place(*cmbDisplayOrder, S(108), S(92), S(145), S(21));
  Label3 = label(0, 0, S(90), S(16), "Update Speed:", captionFont, TAlignment::taLeftJustify);
  AutoSize(*Label3);
  TabSheet2->Place(*Label3, S(16), S(133), Label3->Width(), Label3->Height());
  spnSpeed = std::make_unique<TQSpinEdit>(this);
  spnSpeed->Font(dialogFont);
  spnSpeed->MinValue = SpeedSetting.Low;
  spnSpeed->MaxValue = SpeedSetting.High;
  spnSpeed->Value(SpeedSetting.Default);
  spnSpeed->Hint(
      "How frequently the photo moves.  Specify a value from 1 (insanely slow) to 1000 (full "
      "speed)");
  spnSpeed->ShowHint(true);
  TabSheet2->Place(*spnSpeed, S(108), S(128), S(57), S(22));
  chkShowQuindleInfo = std::make_unique<TCheckBox>(this);
  chkShowQuindleInfo->Font(captionFont);
  chkShowQuindleInfo->Caption("Show Quindle info and progress on startup");
  chkShowQuindleInfo->Hint(
      "Shows the Quindle web site details on start up as well as a progress display as it prepares "
      "the image");
  chkShowQuindleInfo->ShowHint(true);
  TabSheet2->Place(*chkShowQuindleInfo, S(16), S(163), S(244), S(17));
  Label5 = label(0, 0, S(294), S(19),
                 "Download other free software from:", TFont{"Tahoma", S(16), true, clBlack},
                 TAlignment::taLeftJustify);
  AutoSize(*Label5);
  TabSheet2->Place(*Label5, S(62), S(200), Label5->Width(), Label5->Height());
  Label6 = label(0, 0, S(313), S(19), kMakerAddress, TFont{"Tahoma", S(16), true, clBlue, true},
                 TAlignment::taCenter);
  Label6->Cursor = TCursor::crHandPoint;
  Label6->Hint("Open the Quindle web site in your default browser");
  Label6->ShowHint(true);
  TabSheet2->Place(*Label6, S(48), S(229), S(313), S(19));

  Memo1 = std::make_unique<TMemo>(this);
  Memo1->Font(TFont{"Arial", S(13), false, clBlack});
  Memo1->Lines(std::vector<String>(std::begin(kHelpLines), std::end(kHelpLines)));
  TabSheet3->Place(*Memo1, S(8), S(12), S(409), S(278));

  OpenImageEnDialog1 = std::make_unique<TOpenImageEnDialog>(this);

  // The event handlers are assigned only after every control exists, since the handlers use them.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  btnOk->OnClick = [this](TObject* s) { btnOkClick(s); };
  btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
  Label6->OnClick = [this](TObject* s) { Label6Click(s); };
  btnDefault->OnClick = [this](TObject* s) { btnDefaultClick(s); };
  btnAdd->OnClick = [this](TObject* s) { btnAddClick(s); };
  btnRemove->OnClick = [this](TObject* s) { btnRemoveClick(s); };
  LinkLabel1->OnClick = [this](TObject* s) { LinkLabel1Click(s); };
  chkUpdate->OnClick = [this](TObject* s) { chkUpdateClick(s); };
  ListBox1->OnDrawItem = [this](TObject* c, int i, TRect r, TOwnerDrawState st) {
    ListBox1DrawItem(c, i, r, st);
  };
  ListBox1->OnDblClick = [this](TObject* s) { ListBox1DblClick(s); };
  btnUp->OnClick = [this](TObject* s) { btnUpClick(s); };
  // Both move buttons share one handler, and each one's Tag gives the direction.
  btnDown->OnClick = [this](TObject* s) { btnUpClick(s); };
  cmbDisplayOrder->OnChange = [this](TObject* s) { cmbDisplayOrderChange(s); };
}

TConfigureForm::~TConfigureForm() = default;

void TConfigureForm::FormCreate(TObject*) {
  // Without an Application object, the caption is "Configure " with nothing after it.
  Caption = "Configure " + (Application ? Application->Title : String());
  // Centred on the screen.
  TRect desktop = VirtualScreenRect();
  // The form is centred on the virtual screen. For example, on a desktop from 0 to 1920 wide, a
  // 455-pixel-wide form gets a left edge of (1920 - 455) / 2 = 732.
  SetBounds(desktop.Left + (desktop.Right - desktop.Left - Width()) / 2,
            desktop.Top + (desktop.Bottom - desktop.Top - Height()) / 2, Width(), Height());
  PageControl1->ActivePageIndex(0);
  // The host's window is disabled so that it cannot be used while the dialog is open; FormDestroy
  // enables it again.
  if (ParentWindow != 0) EnableWindow(HostWindow(ParentWindow), false);
  FSettings = std::make_unique<TSettings>();
  chkShowQuindleInfo->Checked(FSettings->ShowQuindleInfo);
  // The list box holds a copy of the file list, and edits reach the settings only through
  // btnOkClick.
  ListBox1->Items() = FSettings->FileList->Items();
  ListBox1->ItemsChanged();
  spnSpeed->Value(FSettings->Speed);
  // A stored stretch mode outside the setting's range leaves the combo with no item selected
  // (index -1).
  cmbStretch->ItemIndex(FSettings->StretchMode >= StretchModeSetting.Low &&
                                FSettings->StretchMode <= StretchModeSetting.High
                            ? FSettings->StretchMode
                            : -1);
  // A frequency of 0 or less means "never" and leaves the box unticked.
  chkUpdate->Checked(FSettings->UpdateFrequency > 0);
  if (chkUpdate->Checked()) spnUpdate->Value(FSettings->UpdateFrequency);
  cmbDisplayOrder->ItemIndex(FSettings->DisplayInSequence ? 1 : 0);
  // This is called directly so that the move buttons match the loaded display order, since
  // assigning ItemIndex here is not relied on to fire OnChange.
  cmbDisplayOrderChange(cmbDisplayOrder.get());
  // The show handler is set here rather than in the constructor; it focuses the list and keeps the
  // dialog above the host's window.
  OnShow = [this](TObject*) {
    ListBox1->SetFocus();
    // X11 cannot disable the host's window: the dialog stays above it.
    if (ParentWindow != 0) KeepAbove(*this, HostWindow(ParentWindow));
  };
}

void TConfigureForm::FormDestroy(TObject*) {
  // The settings are released without being saved, so closing by any route other than OK discards
  // the edits.
  FSettings.reset();
  if (ParentWindow != 0) {
    HWND host = HostWindow(ParentWindow);
    EnableWindow(host, true);
    // The host is brought back to the front because it was disabled while the dialog was up.
    SetForegroundWindow(host);
  }
}

void TConfigureForm::btnOkClick(TObject*) {
  // The stored list is rebuilt from the list box in its shown order, duplicates included.
  FSettings->FileList->Clear();
  for (const String& entry : ListBox1->Items()) FSettings->FileList->Add(entry);
  FSettings->Speed = spnSpeed->Value();
  // The combo's item index becomes the stretch mode, relying on the item order asserted in the
  // constructor.
  FSettings->StretchMode = cmbStretch->ItemIndex();
  FSettings->DisplayInSequence = cmbDisplayOrder->ItemIndex() == 1;
  FSettings->ShowQuindleInfo = chkShowQuindleInfo->Checked();
  // An unticked box saves 0, whatever value the field still shows.
  FSettings->UpdateFrequency = chkUpdate->Checked() ? spnUpdate->Value() : 0;
  // The list shown is not the user's when their file could not be read:
  // replacing it is theirs to decide; "No" saves the settings only.
  const bool replaceList =
      FSettings->FileListUnread() &&
      MessageDlg(SReplaceUnreadFileList(FSettings->FileListFileName()),
                 TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) == IDYES;
  // The settings are always saved; replaceList decides only whether the list file is written as
  // well.
  FSettings->Save(replaceList);
  Close();
}

void TConfigureForm::btnCancelClick(TObject*) { Close(); }

void TConfigureForm::chkUpdateClick(TObject*) { spnUpdate->Enabled(chkUpdate->Checked()); }

void TConfigureForm::cmbDisplayOrderChange(TObject*) {
  bool inSequence = cmbDisplayOrder->ItemIndex() > 0;
  TabSheet1->ControlVisible(*btnUp, inSequence);
  TabSheet1->ControlVisible(*btnDown, inSequence);
}

void TConfigureForm::btnDefaultClick(TObject*) {
  if (MessageDlg(
          "Do you want to clear your existing list of panoramic photos and load the default?",
          TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) == IDNO)
    return;
  // The default list is loaded into the settings first and then copied into the list box.
  FSettings->LoadDefaultList(true);
  ListBox1->Items() = FSettings->FileList->Items();
  ListBox1->ItemsChanged();
  // The selection is cleared because the old index may now point to a different entry or past the
  // end.
  ListBox1->ItemIndex(-1);
  ListBox1->Repaint();
}

void TConfigureForm::btnAddClick(TObject*) {
  if (!OpenImageEnDialog1->Execute()) return;
  // Each chosen file is checked against the list as it stands, including files added earlier in
  // this loop, so choosing the same file twice in one dialog also asks.
  for (const String& file : OpenImageEnDialog1->Files) {
    bool known = false;
    for (const String& entry : ListBox1->Items())
      if (SameTextIgnoringCase(entry, file)) known = true;
    // A duplicate is skipped unless the user answers Yes, so answering No skips only that one
    // file.
    if (known &&
        MessageDlg("The file, " + FileNamePart(file) +
                       ", is already in your image list.  Are you sure you want to add it again?",
                   TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) != IDYES)
      continue;
    ListBox1->Items().push_back(file);
  }
  ListBox1->ItemsChanged();
}

void TConfigureForm::btnRemoveClick(TObject*) {
  // The index is -1 when nothing is selected.
  int index = ListBox1->ItemIndex();
  if (index < 0) {
    MessageDlg("No photo is selected", TMsgDlgType::mtInformation, TMsgDlgButtons::mbOK);
    return;
  }
  if (MessageDlg("Remove the file, " + ListBox1->Items()[static_cast<size_t>(index)] +
                     ", from your display list?",
                 TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) != IDYES)
    return;
  // The entry is removed only from the list box; the settings change only when OK saves them.
  ListBox1->Items().erase(ListBox1->Items().begin() + index);
  ListBox1->ItemsChanged();
  ListBox1->ItemIndex(-1);
  ListBox1->Repaint();
}

void TConfigureForm::btnUpClick(TObject* sender) {
  auto& items = ListBox1->Items();
  int index = ListBox1->ItemIndex();
  int count = static_cast<int>(items.size());
  // With nothing selected, or fewer than two entries, nothing moves.
  if (index < 0 || count < 2) return;
  // The target wraps around the list. For example, with 3 entries, moving up from index 0 gives
  // -1, which becomes 2; moving down from index 2 gives 3, which becomes 0.
  int target = index + static_cast<TControl*>(sender)->Tag;
  if (target < 0)
    target = count - 1;
  else if (target > count - 1)
    target = 0;
  // The entry is copied before it is erased and is then inserted at the target, so the other
  // entries shift by one place.
  String moved = items[static_cast<size_t>(index)];
  items.erase(items.begin() + index);
  items.insert(items.begin() + target, moved);
  ListBox1->ItemsChanged();
  // The selection follows the moved entry, so repeated clicks keep moving the same photo.
  ListBox1->ItemIndex(target);
  ListBox1->Repaint();
}

void TConfigureForm::ListBox1DblClick(TObject*) {
  int index = ListBox1->ItemIndex();
  if (index < 0) return;
  // The selected photo is opened with the handler that the shell has registered for its file type.
  ShellExecute(Handle(), "open", ListBox1->Items()[static_cast<size_t>(index)], "", "",
               SW_SHOWMAXIMIZED);
}

void TConfigureForm::ListBox1DrawItem(TObject*, int index, TRect rect, TOwnerDrawState) {
  // Each row shows only the file name, after the photo glyph; the full path remains the stored
  // entry.
  DrawListItem(ListBox1.get(), rect, FileNamePart(ListBox1->Items()[static_cast<size_t>(index)]),
               tfPath, &ImageList1, giPhoto, -1, -1, -1, -1, "", 100, false, true, false, -1);
}

void TConfigureForm::OpenWebPage(const String& address) {
  bool failed;
  try {
    // By the ShellExecute convention, a result of 32 or below means failure; a thrown
    // std::exception is treated as a failure too.
    failed = ShellExecute(Handle(), "open", address, "", "", SW_SHOWMAXIMIZED) <= 32;
  } catch (const std::exception&) {
    failed = true;
  }
  // A failure is reported to the user and goes no further.
  if (failed)
    MessageDlg("Error encountered launching your web browser", TMsgDlgType::mtWarning,
               TMsgDlgButtons::mbOK);
}

void TConfigureForm::Label6Click(TObject*) { OpenWebPage(kMakerAddress); }

void TConfigureForm::LinkLabel1Click(TObject*) {
  // The link opens a page under the same site address that Label6 opens.
  OpenWebPage(kMakerAddress + "other/vorlune.html");
}

}  // namespace qv

// The dialog's controls on the system's own common controls, made on a
// shown form under Wine: values set and read back, the user's input as
// the system delivers it (keys, clicks and notifications sent to the
// controls' windows), owner-drawn list entries and buttons read back pixel
// by pixel, tooltips, and the drawing of text and frames through GDI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "controls/QSpin.h"
#include "controls/scBitBtn.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/win32/DialogControls.h"

namespace qv {
namespace {

bool HaveDisplay() {
  const bool underWine =
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  const char* display = std::getenv("DISPLAY");
  return !underWine || (display && *display);
}

constexpr TColor kMark = 0x00C08020;  // an entry's fill no system colour has

struct DialogControls : ::testing::Test {
  std::unique_ptr<TApplication> application;
  TForm* form = nullptr;

  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "Wine without an X server shows no windows";
    application = std::make_unique<TApplication>();
    application->CreateForm(form);
    form->BorderStyle(TFormBorderStyle::bsDialog);
    form->Color(clBtnFace);
    form->SetBounds(40, 40, 460, 360);
    form->Caption = "Controls";
  }

  void Show() {
    form->Show();
    Pump();
  }

  // Handles what is pending, then paints what is due.
  void Pump() {
    for (int i = 0; i < 5; ++i) {
      application->ProcessMessages();
      RedrawWindow(ui::FormWindow(form), nullptr, nullptr,
                   RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
  }

  static ::HWND WindowOf(TControl& control) { return control.Internals().Window; }

  // A key as the loop delivers it to the control with the focus.
  void Key(TControl& control, WPARAM key) {
    control.SetFocus();
    PostMessageA(WindowOf(control), WM_KEYDOWN, key, 1);
    PostMessageA(WindowOf(control), WM_KEYUP, key, 0xC0000001);
    Pump();
  }

  void Type(TControl& control, const char* text) {
    control.SetFocus();
    for (const char* c = text; *c; ++c)
      PostMessageA(WindowOf(control), WM_CHAR, static_cast<unsigned char>(*c), 1);
    Pump();
  }

  static void Click(::HWND window, int x, int y) {
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  static COLORREF PixelOf(::HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
  }
};

TEST_F(DialogControls, OwnerDrawnListEntriesAreDrawnByTheHandlerAndChosenByKeys) {
  TListBox list(form);
  list.SetBounds(10, 10, 200, 100);
  list.Style(TListBoxStyle::lbOwnerDrawFixed);
  list.ItemHeight(16);
  list.Items() = {"first", "second", "third"};
  list.ItemsChanged();
  std::vector<std::pair<int, TOwnerDrawState>> drawn;
  list.OnDrawItem = [&](TObject*, int index, TRect rect, TOwnerDrawState state) {
    drawn.push_back({index, state});
    list.Canvas().BrushColor = index == 1 ? kMark : list.Canvas().BrushColor;
    list.Canvas().FillRect(rect);
  };
  int clicks = 0;
  list.OnClick = [&](TObject*) { ++clicks; };
  Show();

  ASSERT_FALSE(drawn.empty());
  // The entry's rectangle, filled by the handler, read back from the window.
  TRect second = list.ItemRect(1);
  EXPECT_EQ(second.Top, 16);
  EXPECT_EQ(PixelOf(WindowOf(list), (second.Left + second.Right) / 2, second.Top + 8), kMark);
  // Unselected entries come with the list's colours prepared.
  TRect first = list.ItemRect(0);
  EXPECT_EQ(PixelOf(WindowOf(list), first.Right / 2, first.Top + 8), GetSysColor(COLOR_WINDOW));

  // Keys move the selection as a user's do, and report it as a click.
  Key(list, VK_DOWN);
  EXPECT_EQ(list.ItemIndex(), 0);
  Key(list, VK_END);
  EXPECT_EQ(list.ItemIndex(), 2);
  EXPECT_EQ(clicks, 2);
  drawn.clear();
  list.ItemIndex(0);  // from code: no click
  Pump();
  EXPECT_EQ(clicks, 2);
  bool selectedSeen = false;
  for (auto [index, state] : drawn)
    if (index == 0 && (state & odSelected)) selectedSeen = true;
  EXPECT_TRUE(selectedSeen);
  // A selected entry's canvas comes in the highlight colours.
  EXPECT_EQ(PixelOf(WindowOf(list), first.Right / 2, first.Top + 8), GetSysColor(COLOR_HIGHLIGHT));

  // Entries removed: the selection past the end goes.
  list.Items().resize(1);
  list.ItemsChanged();
  EXPECT_EQ(list.ItemIndex(), 0);
  list.Items().clear();
  list.ItemsChanged();
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST_F(DialogControls, ListDoubleClickRunsItsHandler) {
  TListBox list(form);
  list.SetBounds(10, 10, 200, 100);
  list.Items() = {"one", "two"};
  list.ItemsChanged();
  int doubleClicks = 0;
  list.OnDblClick = [&](TObject*) { ++doubleClicks; };
  Show();
  // A double click as the system delivers it: down, up, double click, up.
  Click(WindowOf(list), 20, 20);
  SendMessageA(WindowOf(list), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20));
  SendMessageA(WindowOf(list), WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  Pump();
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(doubleClicks, 1);
}

TEST_F(DialogControls, SpinEditTakesDigitsArrowsAndTheUpDownAndRefusesTheRest) {
  TQSpinEdit spin(form);
  spin.MinValue = 1;
  spin.MaxValue = 1000;
  spin.SetBounds(10, 10, 80, 22);
  spin.Value(5);
  int changes = 0;
  spin.OnChange = [&](TObject*) { ++changes; };
  Show();

  EXPECT_EQ(spin.Text(), "5");
  spin.Value(5);  // the same text: no change
  EXPECT_EQ(changes, 0);
  Key(spin, VK_UP);
  EXPECT_EQ(spin.Value(), 6);
  Key(spin, VK_DOWN);
  Key(spin, VK_DOWN);
  EXPECT_EQ(spin.Value(), 4);
  EXPECT_GE(changes, 3);

  // Typing: letters are dropped, digits go in where the caret is.
  spin.SelectAll();
  Type(spin, "x7q2");
  EXPECT_EQ(spin.Text(), "72");
  // Leaving the field clamps what was typed.
  spin.Text("5000");
  TEdit other(form);
  other.SetBounds(10, 60, 80, 22);
  other.SetFocus();
  Pump();
  EXPECT_EQ(spin.Value(), 1000);

  // The arrows inside the edit's right edge: the upper half steps up.
  ::HWND arrows = WindowOf(spin.UpDown());
  ASSERT_TRUE(IsWindow(arrows));
  EXPECT_EQ(GetParent(arrows), WindowOf(spin));
  RECT r{};
  GetClientRect(arrows, &r);
  spin.Value(10);
  Click(arrows, r.right / 2, 2);
  Pump();
  EXPECT_EQ(spin.Value(), 11);
  Click(arrows, r.right / 2, r.bottom - 2);
  Pump();
  EXPECT_EQ(spin.Value(), 10);
  // The arrows lie inside the edit, right-aligned.
  RECT edit{}, arrow{};
  GetWindowRect(WindowOf(spin), &edit);
  GetWindowRect(arrows, &arrow);
  EXPECT_GT(arrow.left, edit.left + 40);
  EXPECT_LE(arrow.right, edit.right);
}

TEST_F(DialogControls, EditPastesAndCutsOnlyThroughItsGates) {
  TEdit edit(form);
  edit.SetBounds(10, 10, 120, 22);
  Show();
  ASSERT_TRUE(OpenClipboard(ui::FormWindow(form)));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
  memcpy(GlobalLock(memory), "abc", 4);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();

  edit.ReadOnly(true);
  EXPECT_TRUE(edit.ReadOnly());
  edit.PasteFromClipboard();
  SendMessageA(WindowOf(edit), WM_PASTE, 0, 0);  // as Ctrl+V sends it
  EXPECT_EQ(edit.Text(), "");
  edit.ReadOnly(false);
  edit.PasteFromClipboard();
  EXPECT_EQ(edit.Text(), "abc");
  edit.SelectAll();
  EXPECT_EQ(edit.SelStart(), 0);
  EXPECT_EQ(edit.SelLength(), 3);
  edit.ReadOnly(true);
  edit.CutToClipboard();
  EXPECT_EQ(edit.Text(), "abc");
  edit.ReadOnly(false);
  edit.CutToClipboard();
  EXPECT_EQ(edit.Text(), "");

  edit.MaxLength(4);
  EXPECT_EQ(edit.MaxLength(), 4);
  Type(edit, "123456");
  EXPECT_EQ(edit.Text(), "1234");
}

TEST_F(DialogControls, CheckBoxReportsEveryChangeByCodeOrClick) {
  TCheckBox check(form);
  check.SetBounds(10, 10, 150, 17);
  check.Caption("Change the image every");
  int clicks = 0;
  check.OnClick = [&](TObject*) { ++clicks; };
  Show();
  char text[64] = {};
  GetWindowTextA(WindowOf(check), text, sizeof text);
  EXPECT_STREQ(text, "Change the image every");
  check.Checked(true);
  check.Checked(true);
  EXPECT_TRUE(check.Checked());
  EXPECT_EQ(clicks, 1);
  SendMessageA(WindowOf(check), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(check.Checked());
  EXPECT_EQ(clicks, 2);
  Key(check, VK_SPACE);
  EXPECT_TRUE(check.Checked());
  EXPECT_EQ(clicks, 3);
}

TEST_F(DialogControls, DropDownListChoosesAmongItsEntries) {
  TComboBox combo(form);
  combo.SetBounds(10, 10, 145, 21);
  combo.Items() = {"No Stretching", "Fast Stretching", "Quality Stretching"};
  combo.ItemIndex(2);  // entries given without ItemsChanged are taken over
  int changes = 0;
  combo.OnChange = [&](TObject*) { ++changes; };
  Show();
  EXPECT_EQ(combo.ItemIndex(), 2);
  EXPECT_EQ(combo.Text(), "Quality Stretching");
  EXPECT_EQ(changes, 0);
  RECT field{};
  GetWindowRect(WindowOf(combo), &field);
  EXPECT_EQ(field.bottom - field.top, 21);  // the closed field is the control's height
  Key(combo, VK_UP);
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(changes, 1);
  combo.ItemIndex(7);
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Text(), "");
  combo.DropDown();
  Pump();
  EXPECT_TRUE(SendMessageA(WindowOf(combo), CB_GETDROPPEDSTATE, 0, 0));
  SendMessageA(WindowOf(combo), CB_SHOWDROPDOWN, FALSE, 0);

  // Owner-drawn: the field is the handler's.
  combo.Style(TComboBoxStyle::csOwnerDrawFixed);
  std::vector<TOwnerDrawState> states;
  combo.OnDrawItem = [&](TObject*, int, TRect rect, TOwnerDrawState state) {
    states.push_back(state);
    combo.Canvas().BrushColor = kMark;
    combo.Canvas().FillRect(rect);
  };
  combo.ItemIndex(0);
  InvalidateRect(WindowOf(combo), nullptr, TRUE);
  Pump();
  ASSERT_FALSE(states.empty());
  EXPECT_TRUE(states.back() & odComboBoxEdit);
  EXPECT_EQ(PixelOf(WindowOf(combo), 20, 10), kMark);
}

TEST_F(DialogControls, PagesShowTheirOwnControlsAndFollowTheTabClicked) {
  TPageControl pages(form);
  pages.SetBounds(10, 10, 433, 300);
  TTabSheet& list = pages.AddPage("Image List");
  TTabSheet& settings = pages.AddPage("Settings");
  TCheckBox onFirst(form), onSecond(form), hidden(form);
  list.Place(onFirst, 8, 8, 120, 17);
  settings.Place(onSecond, 8, 8, 120, 17);
  settings.Place(hidden, 8, 40, 120, 17);
  settings.ControlVisible(hidden, false);
  Show();

  // The page area lies below the tabs, inside the control.
  TRect area = pages.PageRect();
  EXPECT_GT(area.Top, 10 + 15);
  EXPECT_GT(area.Left, 10);
  EXPECT_LT(area.Right, 443);
  RECT placed{};
  GetWindowRect(WindowOf(onFirst), &placed);
  MapWindowPoints(nullptr, ui::FormWindow(form), reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, area.Left + 8);
  EXPECT_EQ(placed.top, area.Top + 8);

  EXPECT_EQ(pages.ActivePageIndex(), 0);
  EXPECT_TRUE(IsWindowVisible(WindowOf(onFirst)));
  EXPECT_FALSE(IsWindowVisible(WindowOf(onSecond)));
  // The tab control lies below every page's control, which it leaves out
  // of its painting.
  EXPECT_EQ(GetWindow(WindowOf(pages), GW_HWNDLAST), WindowOf(pages));
  EXPECT_EQ(ChildWindowFromPointEx(ui::FormWindow(form), POINT{area.Left + 20, area.Top + 16},
                                   CWP_SKIPINVISIBLE),
            WindowOf(onFirst));

  // The second tab clicked as a user does.
  RECT tab{};
  SendMessageA(WindowOf(pages), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
  Click(WindowOf(pages), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  Pump();
  EXPECT_EQ(pages.ActivePageIndex(), 1);
  EXPECT_FALSE(IsWindowVisible(WindowOf(onFirst)));
  EXPECT_TRUE(IsWindowVisible(WindowOf(onSecond)));
  EXPECT_FALSE(IsWindowVisible(WindowOf(hidden)));
  settings.ControlVisible(hidden, true);
  EXPECT_TRUE(IsWindowVisible(WindowOf(hidden)));
  pages.ActivePageIndex(0);
  EXPECT_EQ(SendMessageA(WindowOf(pages), TCM_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(IsWindowVisible(WindowOf(hidden)));
}

TEST_F(DialogControls, MemoHoldsItsLinesReadOnly) {
  TMemo memo(form);
  memo.SetBounds(10, 10, 200, 100);
  memo.Lines({"QUINDLE", "", "Instructions:"});
  Show();
  EXPECT_EQ(memo.Text(), "QUINDLE\r\n\r\nInstructions:");
  EXPECT_TRUE(GetWindowLongA(WindowOf(memo), GWL_STYLE) & ES_READONLY);
  Type(memo, "x");
  EXPECT_EQ(memo.Text(), "QUINDLE\r\n\r\nInstructions:");
}

TEST_F(DialogControls, BitmapButtonPaintsItsGlyphAndClicks) {
  TImageList images(16, 16);
  TBitmap glyph(16, 16);
  glyph.Canvas().BrushColor = clFuchsia;
  glyph.Canvas().FillRect({0, 0, 16, 16});
  glyph.Canvas().BrushColor = kMark;
  glyph.Canvas().FillRect({4, 4, 12, 12});
  images.AddMasked(glyph, clFuchsia);
  TsitBitBtn button(form);
  button.SetBounds(10, 10, 87, 25);
  button.Caption("Add...");
  button.Images(&images);
  button.ImageIndex(0);
  int clicks = 0;
  button.OnClick = [&](TObject*) { ++clicks; };
  Show();

  // The glyph's block lies left of the caption, in its own colour; the
  // frame around is the system's push button.
  int found = 0, leftmost = 1000;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 87; ++x)
      if (PixelOf(WindowOf(button), x, y) == kMark) {
        ++found;
        leftmost = std::min(leftmost, x);
      }
  EXPECT_EQ(found, 64);
  EXPECT_LT(leftmost, 40);
  EXPECT_EQ(PixelOf(WindowOf(button), 2, 12), GetSysColor(COLOR_BTNFACE));

  SendMessageA(WindowOf(button), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(clicks, 1);
  // Disabled: the glyph's ink embossed, no block colour left.
  button.Enabled(false);
  Pump();
  found = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 87; ++x)
      if (PixelOf(WindowOf(button), x, y) == kMark) ++found;
  EXPECT_EQ(found, 0);
}

TEST_F(DialogControls, HintsAreTheSystemsTooltips) {
  TCheckBox check(form);
  check.SetBounds(10, 10, 150, 17);
  check.Hint("Whether the displayed photo is swapped");
  EXPECT_EQ(ui::TooltipText(check.Internals()), "");
  check.ShowHint(true);
  EXPECT_EQ(ui::TooltipText(check.Internals()), "Whether the displayed photo is swapped");
  check.Hint("Another text");
  EXPECT_EQ(ui::TooltipText(check.Internals()), "Another text");
  check.ShowHint(false);
  EXPECT_EQ(ui::TooltipText(check.Internals()), "");
}

TEST(DialogDrawing, TextIsDrawnAndMeasuredWithTheCanvasFont) {
  TCanvas measure;
  measure.Font = TCanvasFont{"Tahoma", 16, clBlack, true, false};
  const int one = measure.TextWidth("W"), three = measure.TextWidth("WWW");
  EXPECT_GT(one, 4);
  EXPECT_GE(three, 3 * one - 1);
  EXPECT_GE(measure.TextHeight("W"), 16);
  measure.Font.Height = 32;
  EXPECT_GT(measure.TextWidth("W"), one);

  // On a bitmap: ink in the font colour, over the brush colour.
  TBitmap bitmap(60, 24);
  bitmap.Canvas().Font = TCanvasFont{"Arial", 16, clBlue, false, false};
  bitmap.Canvas().BrushColor = clWhite;
  bitmap.Canvas().TextOut(2, 2, "Wg");
  int blue = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 60; ++x)
      if (bitmap.Pixel(x, y) == clBlue) ++blue;
  EXPECT_GT(blue, 10);
  EXPECT_EQ(bitmap.Pixel(59, 23), clWhite);
  // Transparent text leaves what is behind it.
  TBitmap behind(60, 24);
  behind.Canvas().BrushColor = kMark;
  behind.Canvas().FillRect({0, 0, 60, 24});
  behind.Canvas().Font = TCanvasFont{"Arial", 16, clBlue, false, false};
  behind.Canvas().TextOutTransparent(2, 2, "W");
  EXPECT_EQ(behind.Pixel(59, 23), kMark);
  EXPECT_EQ(behind.Pixel(0, 0), kMark);
}

TEST(DialogDrawing, SystemColoursAreTheSystemsOwn) {
  struct TCase {
    TColor Colour;
    int Index;
  };
  for (const TCase& c : {TCase{clBtnFace, COLOR_BTNFACE}, TCase{clWindow, COLOR_WINDOW},
                         TCase{clHighlight, COLOR_HIGHLIGHT}, TCase{clBtnShadow, COLOR_BTNSHADOW},
                         TCase{clGrayText, COLOR_GRAYTEXT}})
    EXPECT_EQ(ColorToRGB(c.Colour), GetSysColor(c.Index)) << c.Index;
  EXPECT_EQ(ColorToRGB(kMark), kMark);
}

// The system's open dialog, answered by a helper thread as a user would:
// a name typed into its file-name field and OK, or Cancel.
std::thread AnswerOpenDialog(const std::string& name, bool& seen) {
  return std::thread([name, &seen] {
    for (int i = 0; i < 200; ++i) {
      if (::HWND box = FindWindowA("#32770", "Add photos")) {
        seen = true;
        ::Sleep(300);
        if (name.empty()) {
          PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
          return;
        }
        // The file-name field: a combo box (cmb13) or an edit (edt1).
        ::HWND field = GetDlgItem(box, 0x47C);
        if (!field) field = GetDlgItem(box, 0x480);
        SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return;
      }
      ::Sleep(50);
    }
  });
}

TEST_F(DialogControls, OpenDialogGivesTheChosenFileOrNothing) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  const std::string photo = std::string(folder) + "qv dialog photo.bmp";
  std::ofstream(photo) << "BM";
  Show();
  TOpenImageEnDialog dialog(form);
  dialog.Title = "Add photos";
  bool seen = false;
  std::thread answer = AnswerOpenDialog(photo, seen);
  const bool chosen = dialog.Execute();
  answer.join();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(dialog.Files, std::vector<String>{photo});

  seen = false;
  answer = AnswerOpenDialog("", seen);
  EXPECT_FALSE(dialog.Execute());
  answer.join();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(dialog.Files.empty());
  DeleteFileA(photo.c_str());

  // The file types: every picture first, then every file, then each format.
  auto entries = dialog.FilterEntries();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0].Text.rfind("Common Graphic Files (", 0), 0u);
  EXPECT_NE(entries[0].Patterns.find("*.bmp"), String::npos);
  EXPECT_EQ(entries[1].Patterns, "*");
}

TEST(DialogFiles, TheOpenDialogsAnswerGivesFullPaths) {
  struct TCase {
    std::string Names;  // with its NULs
    std::vector<String> Files;
  };
  using namespace std::string_literals;
  for (const TCase& c : {
           TCase{"C:\\pictures\\one.jpg\0\0"s, {"C:\\pictures\\one.jpg"}},
           TCase{"C:\\pictures\0one.jpg\0two.png\0\0"s,
                 {"C:\\pictures\\one.jpg", "C:\\pictures\\two.png"}},
           TCase{"C:\\\0a.bmp\0b.bmp\0\0"s, {"C:\\a.bmp", "C:\\b.bmp"}},
           TCase{"\0\0"s, {}},
       })
    EXPECT_EQ(SelectedFiles(c.Names.data(), c.Names.size()), c.Files) << c.Names;
  // An answer without its final NULs ends at the buffer's end.
  const char cut[] = {'C', ':', '\\', 'x', '\0', 'a', '.', 'j'};
  EXPECT_EQ(SelectedFiles(cut, sizeof cut), (std::vector<String>{"C:\\x\\a.j"}));
}

}  // namespace
}  // namespace qv

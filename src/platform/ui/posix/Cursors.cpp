// The pointer's shape over the forms: the screen cursor, the hidden
// cursor while the display count is below zero, and the hand over a
// control that asks for it. Set on the X windows directly.
#include <X11/cursorfont.h>

#include <map>

#include "platform/ui/posix/FltkInternals.h"

namespace qv {

namespace ui {

namespace {

int gCursorCount = 0;
std::map<TForm*, TCursor> gHoverCursors;  // the shape of the control under the pointer

Cursor HandCursor() {
  static Cursor hand = 0;
  if (!hand) hand = XCreateFontCursor(fl_display, XC_hand2);
  return hand;
}
}  // namespace

void SetHoverCursor(TForm& form, TCursor cursor) {
  if (gHoverCursors[&form] == cursor) return;
  gHoverCursors[&form] = cursor;
  ApplyCursor(form);
}

void ApplyCursor(TForm& form) {
  auto* window = static_cast<Fl_Window*>(form.Internals().Widget);
  if (!window->shown()) return;
  // Set on the X window directly: FLTK's wait cursor comes from a cursor
  // theme, which a bare server may lack.
  static Cursor hourglass = 0, blank = 0;
  Cursor cursor = None;  // the parent's: the default pointer
  if (gCursorCount < 0) {
    if (!blank) {
      static const char noBits[1] = {0};
      Pixmap empty = XCreateBitmapFromData(fl_display, fl_xid(window), noBits, 1, 1);
      XColor black{};
      blank = XCreatePixmapCursor(fl_display, empty, empty, &black, &black, 0, 0);
      XFreePixmap(fl_display, empty);
    }
    cursor = blank;
  } else if (Screen && Screen->Cursor() == TCursor::crHourGlass) {
    if (!hourglass) hourglass = XCreateFontCursor(fl_display, XC_watch);
    cursor = hourglass;
  } else if (Screen && Screen->Cursor() == TCursor::crHandPoint) {
    cursor = HandCursor();
  } else if (gHoverCursors.count(&form) && gHoverCursors[&form] == TCursor::crHandPoint) {
    cursor = HandCursor();
  }
  XDefineCursor(fl_display, fl_xid(window), cursor);
  // Waits for the server: the pointer has its new shape when this returns.
  XSync(fl_display, False);
}

void ApplyCursorToAll() {
  for (TForm* form : AllForms()) ApplyCursor(*form);
}

void ForgetHoverCursor(TForm& form) { gHoverCursors.erase(&form); }

int& CursorCount() { return gCursorCount; }

}  // namespace ui

void TScreen::Cursor(TCursor cursor) {
  FCursor = cursor;
  ui::ApplyCursorToAll();
}

int ShowCursor(bool show) {
  int& count = ui::CursorCount();
  count += show ? 1 : -1;
  ui::ApplyCursorToAll();
  return count;
}

}  // namespace qv

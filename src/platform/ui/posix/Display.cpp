// The connection to the X server, opened on first need, and what the
// display tells the forms: its extent and its resolution.
#include <FL/Fl_Tooltip.H>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "platform/ui/ForeignWindow.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/posix/XftDpi.h"
#include "platform/ui/private/NativeShow.h"

namespace qv {

namespace ui {

// FLTK keeps its own options in ~/.fltk/fltk.org/fltk.prefs and, the
// first time it reads them where there is no such file, writes one,
// folders included. They are read here, once for the process, with HOME
// naming no folder unless the user has that file: nothing of the toolkit
// is left in the user's home.
void ReadToolkitOptions() {
  static bool read = false;
  if (read) return;
  read = true;
  const char* home = std::getenv("HOME");
  struct stat info {};
  if (!home || !*home ||
      stat((std::string(home) + "/.fltk/fltk.org/fltk.prefs").c_str(), &info) == 0) {
    Fl::option(Fl::OPTION_VISIBLE_FOCUS);
    return;
  }
  const std::string saved = home;
  // A path below a device: no folder can be made there, by root either.
  setenv("HOME", "/dev/null", 1);
  Fl::option(Fl::OPTION_VISIBLE_FOCUS);
  setenv("HOME", saved.c_str(), 1);
}

Display* DisplayOrNull() {
  if (!fl_display) {
    ReadToolkitOptions();
    // Opened here rather than by FLTK, whose failure ends the process.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    // Every window FLTK maps carries the program's class instead of "FLTK".
    Fl_Window::default_xclass(ResourceName().c_str());
    fl_open_display(display);
    // FLTK's own metrics (scroll bars, hints) follow the desktop's
    // resolution, as the system's do.
    const char* resources = XResourceManagerString(display);
    const int ppi = ui::DesktopPixelsPerInch(resources ? resources : "");
    if (ppi != 96) {
      Fl::scrollbar_size((16 * ppi + 48) / 96);
      Fl_Tooltip::size(static_cast<Fl_Fontsize>((FL_NORMAL_SIZE * ppi + 48) / 96));
    }
    WatchPointerMotions();
    HandleXErrors();
  }
  return fl_display;
}

Display* OpenDisplay() {
  Display* display = DisplayOrNull();
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    throw Exception(String("Cannot open the X display \"") + (name ? name : "") + "\"");
  }
  return display;
}

}  // namespace ui

TRect VirtualScreenRect() {
  // The show's desktop on another display system: every output together.
  if (ui::NativeShowChosen()) {
    return DesktopBounds(ui::NativeMonitorRects());
  }
  Display* display = ui::OpenDisplay();
  // The root window spans every monitor.
  int screen = DefaultScreen(display);
  return TRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

int TScreen::PixelsPerInch() const {
  // Read once: the dialog is laid out for one resolution.
  static const int ppi = [] {
    Display* display = ui::DisplayOrNull();
    const char* resources = display ? XResourceManagerString(display) : nullptr;
    return ui::DesktopPixelsPerInch(resources ? resources : "");
  }();
  return ppi;
}

}  // namespace qv

// Window properties for the window manager and for tools: the program's
// class, process, title, states and extended style.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/core/System.h"
#include "platform/ui/posix/FltkInternals.h"

namespace qv {

namespace ui {

namespace {

Atom Intern(const char* name) { return XInternAtom(fl_display, name, False); }

}  // namespace

// The program's instance name in WM_CLASS, by the X conventions:
// RESOURCE_NAME, else the file name the program was started by.
const std::string& ResourceName() {
  static const std::string name = [] {
    const char* given = std::getenv("RESOURCE_NAME");
    std::string started = given && *given ? given : ParamStr(0);
    if (started.empty()) started = program_invocation_short_name;
    return started.substr(started.find_last_of('/') + 1);
  }();
  return name;
}

void SetWindowClass(Window window) {
  // The class is the name with a capital first letter ("quorlune",
  // "Quorlune"), as FLTK writes it for the windows it manages itself.
  std::string name = ResourceName(), className = name;
  if (!className.empty())
    className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
  XClassHint hint{name.data(), className.data()};
  XSetClassHint(fl_display, window, &hint);
}

void SetWindowPid(Window window) {
  long pid = static_cast<long>(getpid());
  XChangeProperty(fl_display, window, Intern("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
}

void SetWindowTitle(Window window, const String& title) {
  XStoreName(fl_display, window, title.c_str());
  XChangeProperty(fl_display, window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
}

void SetNetWmState(Window window, const std::vector<std::string>& states) {
  static const char* kManaged[] = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                   "_NET_WM_STATE_ABOVE"};
  std::vector<Atom> atoms;
  for (const auto& state : states) atoms.push_back(Intern(state.c_str()));
  XChangeProperty(fl_display, window, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  // A window manager keeps the state of a mapped window itself and takes
  // changes as requests to the root window.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(fl_display, window, &attributes) || attributes.map_state == IsUnmapped)
    return;
  for (const char* name : kManaged) {
    bool wanted = std::find(states.begin(), states.end(), name) != states.end();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern("_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = wanted ? 1 : 0;  // add : remove
    event.xclient.data.l[1] = static_cast<long>(Intern(name));
    event.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(fl_display, attributes.root, False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }
}

}  // namespace ui

namespace {

constexpr const char* kExStyleProperty = "_QV_EXSTYLE";

}  // namespace

std::int32_t GetWindowLong(HWND window, int index) {
  if (index != GWL_EXSTYLE || window == 0 || !ui::DisplayOrNull()) return 0;
  std::int32_t style = 0;
  ui::Trapped([&] {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(fl_display, window, XInternAtom(fl_display, kExStyleProperty, False), 0,
                           1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
      style = static_cast<std::int32_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return true;
  });
  return style;
}

std::int32_t SetWindowLong(HWND window, int index, std::int32_t value) {
  if (index != GWL_EXSTYLE || window == 0 || !ui::DisplayOrNull()) return 0;
  std::int32_t previous = GetWindowLong(window, index);
  bool ok = ui::Trapped([&] {
    // The style itself is kept on the window; its meaning reaches the
    // window manager as states.
    long stored = static_cast<std::uint32_t>(value);
    XChangeProperty(fl_display, window, XInternAtom(fl_display, kExStyleProperty, False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&stored), 1);
    std::vector<std::string> states;
    if (value & WS_EX_TOOLWINDOW) {
      states.push_back("_NET_WM_STATE_SKIP_TASKBAR");
      states.push_back("_NET_WM_STATE_SKIP_PAGER");
    }
    if (value & WS_EX_TOPMOST) states.push_back("_NET_WM_STATE_ABOVE");
    ui::SetNetWmState(window, states);
    return true;
  });
  return ok ? previous : 0;
}

}  // namespace qv

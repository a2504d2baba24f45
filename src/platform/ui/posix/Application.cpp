#include <FL/Fl_Tooltip.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <errno.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>

#include "platform/core/MessageBox.h"
#include "platform/core/System.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/MessageDialog.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/posix/FramePresenter.h"
#include "platform/ui/posix/XftDpi.h"

namespace qv {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace ui {

namespace {

std::vector<TForm*> gForms;
TForm* gKeyboardOwner = nullptr;
int gCursorCount = 0;
HWND gLockedWindow = 0;
std::vector<TControl*> gDeferred;

bool gXError = false;
int RecordXError(Display*, XErrorEvent*) {
  gXError = true;
  return 0;
}

std::vector<Window> gForeignWindows;
XErrorHandler gDefaultXErrorHandler = nullptr;

// The program's errors (outside Trapped) go to Xlib's default report, which
// ends the program. An error about a host's window means the window went
// (or never could take our drawing): the show has nowhere to go, which is
// a normal end. The server reads no frame from a request that failed, so
// no frame waits for its completion.
int HandleXError(Display* display, XErrorEvent* error) {
  if (std::find(gForeignWindows.begin(), gForeignWindows.end(), error->resourceid) !=
      gForeignWindows.end()) {
    ForgetPendingFrames();
    if (Application) Application->Terminate();
    return 0;
  }
  return gDefaultXErrorHandler ? gDefaultXErrorHandler(display, error) : 0;
}

Atom Intern(const char* name) { return XInternAtom(fl_display, name, False); }

}  // namespace

namespace {

std::vector<PointerMotion> gMotions;
constexpr size_t kMaxMotions = 1024;

// Sees every X event before FLTK does. FLTK merges the pointer motions it
// reads in one go into one move and also reports moves when the focus
// changes; the server's own motion events are kept here, each one.
int RecordPointerMotion(void* event, void*) {
  const auto* xevent = static_cast<XEvent*>(event);
  if (xevent->type == MotionNotify) {
    if (gMotions.size() >= kMaxMotions) gMotions.erase(gMotions.begin());
    gMotions.push_back({xevent->xmotion.window, xevent->xmotion.x, xevent->xmotion.y});
  }
  return 0;  // FLTK handles it as usual
}

}  // namespace

void NoteForeignWindow(Window window) {
  if (window != 0 &&
      std::find(gForeignWindows.begin(), gForeignWindows.end(), window) == gForeignWindows.end())
    gForeignWindows.push_back(window);
}

void QueuePointerMotion(Window window, int x, int y) {
  if (gMotions.size() >= kMaxMotions) gMotions.erase(gMotions.begin());
  gMotions.push_back({window, x, y});
}

std::vector<PointerMotion> TakePointerMotions(Window window) {
  std::vector<PointerMotion> taken;
  std::vector<PointerMotion> others;
  for (const auto& motion : gMotions) (motion.Target == window ? taken : others).push_back(motion);
  gMotions = std::move(others);
  return taken;
}

namespace {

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

}  // namespace

void SetWindowClass(Window window) {
  // The class is the name with a capital first letter ("quorlune",
  // "Quorlune"), as FLTK writes it for the windows it manages itself.
  std::string name = ResourceName(), className = name;
  if (!className.empty())
    className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
  XClassHint hint{name.data(), className.data()};
  XSetClassHint(fl_display, window, &hint);
}

namespace {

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

}  // namespace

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
    Fl::add_system_handler(RecordPointerMotion, nullptr);
    gDefaultXErrorHandler = XSetErrorHandler(HandleXError);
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

bool Trapped(const std::function<bool()>& query) {
  Display* display = OpenDisplay();
  XSync(display, False);
  auto previous = XSetErrorHandler(RecordXError);
  gXError = false;
  bool result = query();
  XSync(display, False);
  XSetErrorHandler(previous);
  return result && !gXError;
}

std::map<TForm*, TCursor> gHoverCursors;  // the shape of the control under the pointer

void RegisterForm(TForm* form) { gForms.push_back(form); }
void UnregisterForm(TForm* form) {
  gForms.erase(std::remove(gForms.begin(), gForms.end(), form), gForms.end());
  gHoverCursors.erase(form);
  if (gKeyboardOwner == form) gKeyboardOwner = nullptr;
  if (form->Handle() != 0 && form->Handle() == gLockedWindow) gLockedWindow = 0;
  gDeferred.erase(std::remove_if(gDeferred.begin(), gDeferred.end(),
                                 [form](TControl* c) { return c->Internals().Form == form; }),
                  gDeferred.end());
}
const std::vector<TForm*>& AllForms() { return gForms; }

TForm* FormOfWindow(HWND window) {
  if (window == 0) return nullptr;
  for (TForm* form : gForms)
    if (form->Handle() == window) return form;
  return nullptr;
}

namespace {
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
  for (TForm* form : gForms) ApplyCursor(*form);
}

void SetKeyboardOwner(TForm* form) { gKeyboardOwner = form; }

KeyboardGrabPause::KeyboardGrabPause() : FOwner(gKeyboardOwner) {
  if (FOwner && fl_display) {
    XUngrabKeyboard(fl_display, CurrentTime);
    XFlush(fl_display);
  }
}

KeyboardGrabPause::~KeyboardGrabPause() {
  if (FOwner && gKeyboardOwner == FOwner && FOwner->Visible() && FOwner->Handle()) {
    XGrabKeyboard(fl_display, FOwner->Handle(), True, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSetInputFocus(fl_display, FOwner->Handle(), RevertToParent, CurrentTime);
    XFlush(fl_display);
  }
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

namespace {

// The classic Windows dialog faces are seldom installed here, and fontconfig's
// usual stand-in for them (DejaVu Sans) is a good tenth wider, which pushes
// captions under the controls beside them. Where the face itself is missing,
// these take the metric twin of Arial, whose widths are close to all three.
const char* const kNarrowStandIn = "Liberation Sans";
bool IsClassicDialogFace(const std::string& name) {
  return strcasecmp(name.c_str(), "MS Sans Serif") == 0 ||
         strcasecmp(name.c_str(), "Tahoma") == 0 || strcasecmp(name.c_str(), "Arial") == 0;
}

// True when fontconfig has a face of exactly this family.
bool FaceInstalled(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  return found;
}

std::string FaceFor(const std::string& name) {
  if (!IsClassicDialogFace(name) || FaceInstalled(name)) return name;
  static const bool standInInstalled = FaceInstalled(kNarrowStandIn);
  return standInInstalled ? kNarrowStandIn : name;
}

}  // namespace

Fl_Font FontIndex(const TFont& font) {
  // FLTK's Xft fonts take a fontconfig family after a style letter (' ' =
  // regular, 'B' = bold); fontconfig substitutes a close face for a missing
  // one. FLTK keeps the name pointer, so the names live here for good.
  static std::deque<std::string> names;
  static std::map<std::string, Fl_Font> indexes;
  std::string name = (font.Bold ? "B" : " ") + FaceFor(font.Name);
  auto found = indexes.find(name);
  if (found != indexes.end()) return found->second;
  Fl_Font index = static_cast<Fl_Font>(FL_FREE_FONT + indexes.size());
  names.push_back(name);
  Fl::set_font(index, names.back().c_str());
  indexes[name] = index;
  return index;
}

Fl_Color ColorOf(TColor color) {
  color = ColorToRGB(color);  // system colours by their table
  return fl_rgb_color(static_cast<uchar>(color & 0xFF), static_cast<uchar>((color >> 8) & 0xFF),
                      static_cast<uchar>((color >> 16) & 0xFF));
}

TColor ColorFromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

HWND LockedWindow() { return gLockedWindow; }

void DeferPaint(TControl& control) {
  if (std::find(gDeferred.begin(), gDeferred.end(), &control) == gDeferred.end())
    gDeferred.push_back(&control);
}

void ForgetDeferred(TControl& control) {
  gDeferred.erase(std::remove(gDeferred.begin(), gDeferred.end(), &control), gDeferred.end());
}

void PresentDeferred() {
  auto pending = std::move(gDeferred);
  gDeferred.clear();
  for (TControl* control : pending) control->Internals().PaintNow();
}

int& CursorCount() { return gCursorCount; }

}  // namespace ui

// ---- TApplication

namespace {

// The running application's quit request, for loops of its boxes.
bool gQuitPosted = false;

// While a quit request waits, the loop must not sleep: FLTK waits no longer
// than zero while an idle callback is installed.
void WakeLoop(void*) {}

}  // namespace

struct TApplication::Impl {
  std::vector<std::unique_ptr<TForm>> Forms;  // in creation order; [0] = main form
  bool QuitPosted = false;
  bool Terminated = false;
  Window Handle = 0;
};

TApplication::TApplication() : FImpl(std::make_unique<Impl>()) {
  Application = this;
  gQuitPosted = false;
  ui::ReadToolkitOptions();  // before any control asks FLTK for one
  Screen = new TScreen;
  // The system's message box is there from the start, before Initialize,
  // as on the system the program was made for.
  SetMessageBoxHandler(ui::ShowMessageDialog);
}

TApplication::~TApplication() {
  // Forms run their OnDestroy while whole; the main form goes last.
  for (auto it = FImpl->Forms.rbegin(); it != FImpl->Forms.rend(); ++it) {
    TForm* form = it->get();
    if (form->OnDestroy) ui::Guard([form] { form->OnDestroy(form); });
    it->reset();
  }
  FImpl->Forms.clear();
  Fl::remove_idle(WakeLoop);
  if (FImpl->Handle && fl_display) XDestroyWindow(fl_display, FImpl->Handle);
  SetMessageBoxHandler(nullptr);
  delete Screen;
  Screen = nullptr;
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {}

HWND TApplication::Handle() {
  if (!FImpl->Handle) {
    Display* display = ui::OpenDisplay();
    FImpl->Handle = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XStoreName(display, FImpl->Handle, Title.c_str());
    ui::SetWindowPid(FImpl->Handle);
    ui::SetWindowClass(FImpl->Handle);
    XFlush(display);
  }
  return static_cast<HWND>(FImpl->Handle);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  TForm* created = form.get();
  FImpl->Forms.push_back(std::move(form));
  if (created->OnCreate) ui::Guard([created] { created->OnCreate(created); });
}

TForm* TApplication::MainForm() const {
  return FImpl->Forms.empty() ? nullptr : FImpl->Forms.front().get();
}

void TApplication::Terminate() {
  if (!FImpl->QuitPosted) Fl::add_idle(WakeLoop);
  FImpl->QuitPosted = true;
  if (Application == this) gQuitPosted = true;
}

bool ui::QuitRequested() { return gQuitPosted; }

bool TApplication::Terminated() const { return FImpl->Terminated; }

void TApplication::Run() {
  if (FImpl->QuitPosted) {
    // A quit request from start-up: the loop reads it first, so no form
    // is ever shown.
    FImpl->Terminated = true;
    Fl::remove_idle(WakeLoop);
    return;
  }
  if (MainForm() && ShowMainForm) MainForm()->Show();
  while (!FImpl->QuitPosted) Fl::wait(1.0);
  FImpl->Terminated = true;
  Fl::remove_idle(WakeLoop);
}

void TApplication::ProcessMessages() {
  Fl::check();
  if (FImpl->QuitPosted) {
    FImpl->Terminated = true;
    Fl::remove_idle(WakeLoop);
  }
}

// ---- window styles, desktop, cursor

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

TRect VirtualScreenRect() {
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

bool LockWindowUpdate(HWND window) {
  if (window == 0) {
    ui::gLockedWindow = 0;
    ui::PresentDeferred();
    return true;
  }
  if (ui::gLockedWindow != 0 && ui::gLockedWindow != window) return false;
  ui::gLockedWindow = window;
  return true;
}

}  // namespace qv

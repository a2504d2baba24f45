// The application on Win32: the message loop and the application's hidden
// window (the rest of TApplication is ui/Application.cpp), the window
// classes and procedure every window of the program shares, and the
// program-wide state of the forms (cursor, fonts).
#include "platform/ui/win32/Win32Internals.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace qv {

namespace ui {

const char* const kFormClass = "QvForm";
const char* const kControlClass = "QvControl";

namespace {

constexpr const char* kImplProperty = "QvControlImpl";
// Wakes GetMessage after a quit request made outside the loop.
constexpr UINT kWakeMessage = WM_APP + 0x51;

int gCursorCount = 0;

// Controls by their child-window id: WM_MEASUREITEM names the control by
// id alone, and arrives while its window is being created.
std::map<UINT, TControl::Impl*> gControlsById;
UINT gNextControlId = 1000;

// What the system tells a parent about one of its children, and which
// child it is about.
TControl::Impl* NotifiedChild(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      return lParam ? ImplOfWindow(reinterpret_cast<::HWND>(lParam)) : nullptr;
    case WM_NOTIFY:
      return ImplOfWindow(reinterpret_cast<NMHDR*>(lParam)->hwndFrom);
    case WM_DRAWITEM:
      return ImplOfWindow(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem);
    case WM_MEASUREITEM: {
      auto found = gControlsById.find(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID);
      return found == gControlsById.end() ? nullptr : found->second;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_HSCROLL:
    case WM_VSCROLL:
      return lParam ? ImplOfWindow(reinterpret_cast<::HWND>(lParam)) : nullptr;
    default:
      (void)wParam;
      return nullptr;
  }
}

// Every window of the program: notifications go back to the child they are
// about, everything else to the window's own Impl.
LRESULT Dispatch(TControl::Impl* impl, ::HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (TControl::Impl* child = NotifiedChild(message, wParam, lParam); child && child != impl) {
    LRESULT result = 0;
    if (child->Notify(message, wParam, lParam, result)) return result;
  }
  if (impl) return impl->Handle(message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK ProgramWindowProc(::HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* impl = static_cast<TControl::Impl*>(create->lpCreateParams);
    if (impl) {
      SetPropA(window, kImplProperty, impl);
      impl->Window = window;
    }
  }
  TControl::Impl* impl = ImplOfWindow(window);
  if (message == WM_NCDESTROY) {
    RemovePropA(window, kImplProperty);
    if (impl && impl->Window == window) impl->Window = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return Dispatch(impl, window, message, wParam, lParam);
}

// A system class's window, subclassed.
LRESULT CALLBACK SubclassProc(::HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TControl::Impl* impl = ImplOfWindow(window);
  if (!impl) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    WNDPROC base = impl->BaseProc;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
    RemovePropA(window, kImplProperty);
    impl->Window = nullptr;
    return CallWindowProcA(base, window, message, wParam, lParam);
  }
  return Dispatch(impl, window, message, wParam, lParam);
}

}  // namespace

void RegisterClasses() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    for (const char* name : {kFormClass, kControlClass}) {
      WNDCLASSEXA windowClass{};
      windowClass.cbSize = sizeof windowClass;
      windowClass.style = CS_DBLCLKS;
      windowClass.lpfnWndProc = ProgramWindowProc;
      windowClass.hInstance = ModuleInstance();
      // The cursor is set for each WM_SETCURSOR (the screen cursor, the
      // control's); no background: Paint covers the whole client area.
      windowClass.hCursor = nullptr;
      windowClass.hbrBackground = nullptr;
      windowClass.lpszClassName = name;
      windowClass.hIcon = LoadIconA(ModuleInstance(), MAKEINTRESOURCEA(1));
      if (!RegisterClassExA(&windowClass))
        throw Exception("Cannot register the window class: " + SystemErrorText(GetLastError()));
    }
    return true;
  }();
  (void)registered;
}

namespace {

// The message loop's look at each message before it is dispatched: the
// keys, which follow the form library's rules rather than the window that
// has the focus. True when the message was handled here.
bool PreTranslate(MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  TForm* form = FormOfWindow(message.hwnd);
  if (!form || !form->Enabled()) return false;
  // Alt+F4 and the system menu keep their meaning.
  if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4) return false;
  auto key = static_cast<std::uint16_t>(message.wParam);
  const TShiftState shift = ShiftStateNow();
  if (form->KeyPreview && form->OnKeyDown) {
    Guard([form, &key, shift] { form->OnKeyDown(form, key, shift); });
    if (key == 0) return true;
  }
  TControl::Impl* control = ImplOfWindow(message.hwnd);
  // A child window of a control (a combo box's edit) counts as the control.
  for (::HWND up = message.hwnd; !control && up; up = GetParent(up)) control = ImplOfWindow(up);
  if (control && control->Owner != form && !control->Passive()) {
    message.wParam = key;
    if (control->WantsKey(key)) return false;  // the control's own window takes it
    if (key == VK_TAB) {
      ::HWND next = GetNextDlgTabItem(FormWindow(form), message.hwnd, (shift & ssShift) != 0);
      if (next) SetFocus(next);
      return true;
    }
    if (key == VK_RETURN || key == VK_ESCAPE) {
      PressDialogKey(form, key);
      return true;
    }
    return false;
  }
  DispatchFormKey(form, key, shift);
  if (key == VK_TAB) {
    ::HWND first = GetNextDlgTabItem(FormWindow(form), nullptr, false);
    if (first) SetFocus(first);
  }
  return true;
}

void Pump(const MSG& constMessage) {
  MSG message = constMessage;
  if (PreTranslate(message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

}  // namespace

HINSTANCE ModuleInstance() { return GetModuleHandleA(nullptr); }

TControl::Impl* ImplOfWindow(::HWND window) {
  return window ? static_cast<TControl::Impl*>(GetPropA(window, kImplProperty)) : nullptr;
}

TForm* FormOfWindow(::HWND window) {
  for (::HWND up = window; up; up = GetAncestor(up, GA_PARENT)) {
    TControl::Impl* impl = ImplOfWindow(up);
    if (impl && impl->Form) return impl->Form;
  }
  return nullptr;
}

::HWND CreateControlWindow(TControl::Impl& impl, const char* className, DWORD style, DWORD exStyle,
                           ::HWND parent, const char* text) {
  RegisterClasses();
  if (!parent) parent = FormWindow(impl.Form);
  const UINT id = gNextControlId++;
  gControlsById[id] = &impl;
  const bool ours = std::string_view(className) == kControlClass;
  style |= WS_CHILD | WS_CLIPSIBLINGS;
  if (impl.Visible) style |= WS_VISIBLE;
  if (!impl.Enabled) style |= WS_DISABLED;
  ::HWND window = CreateWindowExA(exStyle, className, text, style, impl.Left, impl.Top, impl.Width,
                                  impl.Height, parent, reinterpret_cast<HMENU>(std::uintptr_t{id}),
                                  ModuleInstance(), ours ? &impl : nullptr);
  if (!window) {
    gControlsById.erase(id);
    throw Exception(String("Cannot create a window of class ") + className + ": " +
                    SystemErrorText(GetLastError()));
  }
  if (!ours) {
    SetPropA(window, kImplProperty, &impl);
    impl.Window = window;
    impl.BaseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  }
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(impl.Font)), FALSE);
  return window;
}

::HWND CreateControlWindow(TControl::Impl& impl, const ControlDefaults& defaults,
                           const char* className, DWORD style, DWORD exStyle) {
  impl.Width = defaults.Width;
  impl.Height = defaults.Height;
  impl.Font = defaults.Font;
  return CreateControlWindow(impl, className, style, exStyle);
}

namespace {

template <typename Key>
HFONT CachedFont(const Key& key, const String& name, int height, bool bold, bool underline) {
  static std::map<Key, HFONT> fonts;
  auto found = fonts.find(key);
  if (found != fonts.end()) return found->second;
  // A negative height asks for the character height, as the forms give it.
  HFONT font = CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, name.c_str());
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts.emplace(key, font);
  return font;
}

}  // namespace

HFONT FontHandle(const TFont& font) {
  return CachedFont(std::make_tuple(font.Name, font.Height, font.Bold, font.Underline), font.Name,
                    font.Height, font.Bold, font.Underline);
}

HFONT FontHandle(const TCanvasFont& font) {
  return CachedFont(std::make_tuple(font.Name, font.Height, font.Bold, font.Underline), font.Name,
                    font.Height, font.Bold, font.Underline);
}

::HWND gApplicationWindow = nullptr;
::HWND ApplicationWindow() { return gApplicationWindow; }

int& CursorCount() { return gCursorCount; }

void ApplyCursor() {
  // WM_SETCURSOR picks the shape; asking for it now changes the pointer at
  // once, also inside a handler that keeps the loop from running.
  POINT point;
  if (!GetCursorPos(&point)) return;
  ::HWND under = WindowFromPoint(point);
  if (under && FormOfWindow(under))
    SendMessageA(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                 MAKELPARAM(SendMessageA(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)),
                            WM_MOUSEMOVE));
}

// The shape for a window of the program under the pointer (WM_SETCURSOR).
bool SetCursorFor(TControl* control) {
  LPCSTR shape = IDC_ARROW;
  if (Screen && Screen->Cursor() == TCursor::crHourGlass)
    shape = IDC_WAIT;
  else if (Screen && Screen->Cursor() == TCursor::crHandPoint)
    shape = IDC_HAND;
  else if (control && control->Cursor == TCursor::crHandPoint)
    shape = IDC_HAND;
  SetCursor(LoadCursorA(nullptr, shape));
  return true;
}

TShiftState ShiftStateNow() {
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (GetKeyState(VK_LBUTTON) < 0) shift |= ssLeft;
  return shift;
}

bool PressDialogKey(TForm* form, std::uint16_t key) {
  if (!form) return false;
  if (key == VK_RETURN) {
    TControl::Impl* focused = ImplOfWindow(GetFocus());
    auto* button = focused ? dynamic_cast<TButton*>(focused->Owner) : nullptr;
    if (button && focused->Form == form && button->Enabled()) {
      Guard([button] { button->Click(); });
      return true;
    }
  }
  // The buttons are the form's child windows, in creation order.
  for (::HWND child = GetWindow(FormWindow(form), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    TControl::Impl* impl = ImplOfWindow(child);
    auto* button = impl ? dynamic_cast<TButton*>(impl->Owner) : nullptr;
    if (button && IsWindowVisible(child) && IsWindowEnabled(child) &&
        (key == VK_RETURN ? button->Default : button->Cancel)) {
      Guard([button] { button->Click(); });
      return true;
    }
  }
  return false;
}

}  // namespace ui

// ---- the system's half of TApplication

namespace ui {

void StartToolkit() {
  // The system's message box (MessageBoxA) is the platform core's default;
  // nothing to install here.
}

void EndToolkit(HWND applicationWindow) {
  if (applicationWindow) DestroyWindow(Native(applicationWindow));
  gApplicationWindow = nullptr;
}

HWND CreateApplicationWindow(const String& title) {
  RegisterClasses();
  // Never shown: it owns the forms (which then get no task-bar entry of
  // their own while it is a tool window).
  gApplicationWindow = CreateWindowExA(0, kFormClass, title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                                       nullptr, ModuleInstance(), nullptr);
  return HandleOf(gApplicationWindow);
}

void WakeLoop() { PostThreadMessageA(GetCurrentThreadId(), kWakeMessage, 0, 0); }
// The wake message is read as any other.
void StopWaking() {}

void RunLoop(const bool& quitPosted) {
  MSG message;
  while (!quitPosted) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got <= 0) break;  // WM_QUIT (or an error): the loop ends
    Pump(message);
  }
}

bool PumpPending() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return false;
    Pump(message);
  }
  return true;
}

void LockSystemWindow(HWND window) {
  // The view's frames wait for the unlock in the program as well: Wine only
  // records the system's lock.
  ::LockWindowUpdate(window ? Native(window) : nullptr);
}

}  // namespace ui

// ---- window styles, desktop, cursor

std::int32_t GetWindowLong(HWND window, int index) {
  if (window == 0 || !::IsWindow(ui::Native(window))) return 0;
  return static_cast<std::int32_t>(::GetWindowLongA(ui::Native(window), index));
}

std::int32_t SetWindowLong(HWND window, int index, std::int32_t value) {
  if (window == 0 || !::IsWindow(ui::Native(window))) return 0;
  return static_cast<std::int32_t>(::SetWindowLongA(ui::Native(window), index, value));
}

// The forms' own windows are the desktop's: nothing else to choose.
bool UseSessionDisplayForShow(TShowLayer) { return false; }

TRect VirtualScreenRect() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return TRect{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
               top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

int TScreen::PixelsPerInch() const {
  HDC screen = GetDC(nullptr);
  const int ppi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return std::max(96, ppi);
}

void TScreen::Cursor(TCursor cursor) {
  FCursor = cursor;
  ui::ApplyCursor();
}

int ShowCursor(bool show) {
  // The system keeps the count; the program's copy is for the forms.
  ui::CursorCount() = ::ShowCursor(show ? TRUE : FALSE);
  return ui::CursorCount();
}

}  // namespace qv

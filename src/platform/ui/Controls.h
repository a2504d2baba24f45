// Forms and controls: the form, the timer, the label, the picture view.
#pragma once
#include "platform/picture/IEBitmap.h"
#include "platform/ui/Forms.h"

namespace qv {

// A font as the forms name it; fontconfig picks the nearest installed face
// (a bold sans-serif for "Tahoma" bold where Tahoma is missing).
struct TFont {
  String Name = "Tahoma";
  int Height = 13;  // character height in pixels
  bool Bold = false;
  TColor Color = clBlack;
  bool Underline = false;
  bool operator==(const TFont&) const = default;
};

// Base of the visible parts: bounds, visibility, font, tag, click and key
// events. Controls other than forms live on a form, which owns them.
class TControl : public TObject {
 public:
  ~TControl() override;
  int Tag = 0;
  virtual bool Visible() const;
  virtual void Visible(bool visible);
  // Bounds in the parent's client coordinates (a form's in the screen's).
  virtual void SetBounds(int left, int top, int width, int height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  const TFont& Font() const;
  void Font(const TFont& font);
  // Draws the control at once, also inside a handler that blocks the loop.
  virtual void Repaint();
  // A disabled control takes no input and is drawn greyed.
  bool Enabled() const;
  virtual void Enabled(bool enabled);
  // The tooltip, shown while ShowHint is true.
  String Hint() const;
  void Hint(const String& hint);
  bool ShowHint() const;
  void ShowHint(bool show);
  // The pointer's shape over the control (while the screen cursor is the
  // default one).
  TCursor Cursor = TCursor::crDefault;
  // Keyboard focus: controls that take it (edits, buttons, lists).
  bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  // The control's click: runs OnClick.
  virtual void Click();
  // The form the control lives on (a form's own is itself).
  TForm* ParentForm() const;

  TNotifyEvent OnClick;
  // Keys reach the form's focused control (a visible picture view), else
  // the form; with the form's KeyPreview the form sees them first.
  TKeyEvent OnKeyDown;
  TMouseMoveEvent OnMouseMove;

  struct Impl;
  Impl& Internals() { return *FImpl; }

 protected:
  explicit TControl(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> FImpl;
};

// A top-level window. Derived forms create their components and bind their
// handlers in their constructor; the application then runs OnCreate.
//
// A borderless stay-on-top form is the show's window: it stays above every
// other window, panels included, has no task-bar entry and takes the
// keyboard while shown, so keys reach it whatever had the focus.
class TForm : public TControl {
 public:
  TForm();
  ~TForm() override;

  // The window title; takes effect at the next Show().
  String Caption;
  TFormBorderStyle BorderStyle() const;
  void BorderStyle(TFormBorderStyle style);
  TFormStyle FormStyle() const;
  void FormStyle(TFormStyle style);
  TColor Color() const;
  void Color(TColor color);
  bool KeyPreview = false;
  bool DoubleBuffered = false;
  int ClientWidth() const;
  int ClientHeight() const;
  void ClientWidth(int width);
  void ClientHeight(int height);
  // The form's window; 0 until the form is first shown (on Linux an X
  // window, which exists once shown).
  HWND Handle();
  // The window the form's view and label present into: 0 = the form's own.
  // Given another program's window (a screen-saver host's), the form is
  // never shown; its controls draw straight into that window at their
  // bounds, and the form's size is the caller's to keep equal to it.
  HWND TargetWindow() const;
  void TargetWindow(HWND window);

  // Makes the form visible: maps it, takes the keyboard, then runs OnShow.
  // A visible form is only brought to the front.
  void Show();
  void Hide();
  bool Visible() const override;
  void Visible(bool visible) override;
  // Asks to close: runs OnCloseQuery; when allowed, hides the form (and ends
  // the loop when it is the main form).
  void Close();

  TNotifyEvent OnCreate;
  // Runs when the application frees the form, before its parts are freed.
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TCloseQueryEvent OnCloseQuery;
  // The desktop the show's form covers changed while it was shown (an
  // output came or went on a Wayland compositor): VirtualScreenRect tells
  // the new one. X11 and Windows never raise it.
  TNotifyEvent OnDesktopChange;
};

namespace ui {
struct TimerClock;
}  // namespace ui

// A timer on the message loop. Enabling starts a new period of Interval ms.
// A tick never overlaps another: a tick that falls due while the handler
// runs a nested loop waits until the handler has ended, unless the handler
// itself started a new period (disabled and enabled the timer, as the show's
// tick does before it reports an error in a modal box).
class TTimer : public TObject {
 public:
  explicit TTimer(TForm* owner);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void Enabled(bool enabled);
  std::uint32_t Interval() const { return FInterval; }
  // Changing it while enabled starts a new period.
  void Interval(std::uint32_t milliseconds);
  int Tag = 0;
  TNotifyEvent OnTimer;

 private:
  void Arm();
  void ArmQuietly();
  void Disarm();
  // The system's clock ran out (the period is over, FArmed false): runs the
  // handler and starts the next period.
  void Tick();
  // What the system calls when the clock runs out (each system's Timer.cpp).
  friend struct ui::TimerClock;
  TForm* FOwner;
  int FClock = -1;  // the system's handle of the period's clock; -1 = none
  bool FEnabled = false;
  bool FArmed = false;
  bool FInTick = false;
  bool FRearmedInTick = false;  // the running handler started a new period
  std::uint32_t FInterval = 1000;
};

// A text label. Text centred both ways when Layout is centred; CR LF line
// breaks kept. The background is the form's colour.
enum class TAlignment { taLeftJustify, taCenter, taRightJustify };
enum class TTextLayout { tlTop, tlCenter };

class TLabel : public TControl {
 public:
  explicit TLabel(TForm* owner);
  ~TLabel() override;
  String Caption() const;
  // Takes effect at the next paint (Repaint() for one at once).
  void Caption(const String& text);
  TAlignment Alignment = TAlignment::taCenter;
  TTextLayout Layout = TTextLayout::tlCenter;
  void Repaint() override;
};

// A push button (for dialogs): a click runs OnClick.
class TButton : public TControl {
 public:
  explicit TButton(TForm* owner);
  ~TButton() override;
  String Caption() const;
  void Caption(const String& text);
  // Enter presses the default button, Escape the cancel button.
  bool Default = false;
  bool Cancel = false;

 protected:
  TButton(TForm* owner, bool ownerDraw);
};

// The picture view: shows its 24-bit bitmap, the size of the control.
// How a frame reaches the screen is the system's: on Linux a window-sized
// copy of a prepared picture into the bitmap is only noted, and the view
// shows it from the picture's copy in the X server, at most once per
// refresh of the display (the latest one); other frames are sent whole,
// through the X shared-memory extension where the server offers it, plain
// image transfer where not (or when QV_NO_XSHM=1 is set). On Windows each
// Update is one frame from a DIB section.
class TImageEnView : public TControl {
 public:
  explicit TImageEnView(TForm* owner);
  ~TImageEnView() override;
  TColor Background = clBlack;
  // The view's bitmap; the program writes frames into it.
  TIEBitmap& IEBitmap();
  // Takes the bitmap's new content and puts it on the screen, in one
  // transfer; while the form is locked (LockWindowUpdate) at the unlock.
  void Update();
  // The moment a frame given to Update now reaches the screen, on the clock
  // of TickCountMicroseconds: where the system tells when the display
  // refreshes (X with the Present extension), the refresh that frame will
  // be shown at; else when the view's pacing sends it, or now.
  std::int64_t NextFrameTime() const;
  // Called just before a frame the view holds back for the display's next
  // refresh goes out, so that the owner brings the bitmap up to that
  // frame's moment (NextFrameTime). Views that send every frame at once
  // never call it.
  TNotifyEvent OnFrameDue;
  // How the last frame went to the screen (for tests and benchmarks): sent
  // through shared memory, or copied from the picture held by the display
  // (on Linux the X server; false where the system has no such way).
  bool UsesSharedMemory() const;
  bool UsesServerPicture() const;
  // Whether the last frame went to a refresh chosen by the display's clock
  // (for tests; false where the system gives no such clock).
  bool TimedByDisplay() const;
};

}  // namespace qv

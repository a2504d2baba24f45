// Forms and controls: the form, the timer, the label, the picture view.
#pragma once
#include "platform/picture/IEBitmap.h"
#include "platform/ui/Forms.h"

namespace qv {

// Base of the visible parts: bounds, visibility, tag, click and key events.
class TControl : public TObject {
 public:
  ~TControl() override;
  int Tag = 0;
  virtual bool Visible() const;
  virtual void Visible(bool visible);
  virtual void SetBounds(int left, int top, int width, int height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  // Draws the control at once, also inside a handler that blocks the loop.
  virtual void Repaint();

  TNotifyEvent OnClick;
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
class TForm : public TControl {
 public:
  TForm();
  ~TForm() override;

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
  HWND Handle();

  void Show();
  // Asks to close: runs OnCloseQuery; when allowed, hides the form (and ends
  // the loop when it is the main form).
  void Close();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TCloseQueryEvent OnCloseQuery;
};

// A timer on the message loop. Enabling starts a new period of Interval ms;
// a tick never overlaps another (the handler runs to its end first).
class TTimer : public TObject {
 public:
  explicit TTimer(TForm* owner);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void Enabled(bool enabled);
  std::uint32_t Interval() const { return FInterval; }
  void Interval(std::uint32_t milliseconds);
  int Tag = 0;
  TNotifyEvent OnTimer;

 private:
  void Arm();
  void Disarm();
  static void Fire(void* self);
  bool FEnabled = false;
  std::uint32_t FInterval = 1000;
};

// A text label. Text centred both ways when Layout is centred; CR LF line
// breaks kept.
enum class TAlignment { taLeftJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter };
struct TFont {
  String Name = "Tahoma";
  int Height = 13;  // character height in pixels
  bool Bold = false;
  TColor Color = clBlack;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TForm* owner);
  ~TLabel() override;
  String Caption() const;
  void Caption(const String& text);
  TAlignment Alignment = TAlignment::taCenter;
  TTextLayout Layout = TTextLayout::tlCenter;
  void Font(const TFont& font);
  const TFont& Font() const;
};

// The picture view: shows its 24-bit bitmap, the size of the control.
class TImageEnView : public TControl {
 public:
  explicit TImageEnView(TForm* owner);
  ~TImageEnView() override;
  TColor Background = clBlack;
  // The view's bitmap; the program writes frames into it.
  TIEBitmap& IEBitmap();
  // Takes the bitmap's new content and puts it on the screen.
  void Update();
};

}  // namespace qv

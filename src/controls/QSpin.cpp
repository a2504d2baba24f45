/*
 * Keeps the number only as the edit's text: Value parses it and writes it back clamped, with
 * ZeroText standing for 0. The arrow control holds no value; it stays pinned at position 50 of its
 * 0..100 range, and each change it reports becomes a StepUp or StepDown and a re-pin. Typed
 * characters pass through CharAllowed, the Up and Down keys step, and leaving the field clamps.
 * SetBounds enforces MinimumHeight and places the arrows inside the right border, beside the text.
 */
#include "controls/QSpin.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "platform/ui/KeyCodes.h"

namespace qv {

namespace {
constexpr char kDecimalSeparator = '.';
// The arrows' width, a system metric.
int UpDownWidth() { return ScaledToScreen(16); }
// The 3-D border of the edit on each side.
constexpr int kEditBorder = 2;

bool IsNumberKey(char key) {
  return key == '+' || key == '-' || (key >= '0' && key <= '9') || key == kDecimalSeparator;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

// The arrows exist and are hooked before the closing SetBounds, so that call can place them;
// re-applying the current bounds enforces the minimum height.
TQSpinEdit::TQSpinEdit(TForm* owner) : TCustomEdit(owner, true) {
  FUpDown = std::make_unique<TUpDown>(owner, this);
  FUpDown->Min = 0;
  FUpDown->Max = 100;
  FFocusTarget = this;
  FUpDown->OnChanging = [this](TObject* sender, bool& allow, int newValue,
                               TUpDownDirection direction) {
    UpDownChanging(sender, allow, newValue, direction);
  };
  ResetUpDown();
  Text("0");
  Increment = 1;
  EditorEnabled = true;
  SetBounds(Left(), Top(), Width(), Height());
}

TQSpinEdit::~TQSpinEdit() { FUpDown.reset(); }

std::int32_t TQSpinEdit::Value() const {
  String text = Text();
  // Compared without regard to case, so with ZeroText "none" a text "NONE" reads 0; any other
  // unparsable text reads as MinValue.
  if (!ZeroText.empty() && UpperCase(text) == UpperCase(ZeroText)) return 0;
  auto value = TryStrToInt(text);
  return value ? *value : MinValue;
}

void TQSpinEdit::Value(std::int32_t value) {
  std::int32_t clamped = ClampValue(value);
  // Clamped first, so with limits 1..10 writing 0 gives "1"; ZeroText appears only when 0 survives
  // the clamp.
  Text(!ZeroText.empty() && clamped == 0 ? ZeroText : IntToStr(clamped));
}

std::int32_t TQSpinEdit::ClampValue(std::int32_t value) const {
  if (MinValue == MaxValue) return value;
  if (value < MinValue) return MinValue;
  if (value > MaxValue) return MaxValue;
  return value;
}

bool TQSpinEdit::CharAllowed(char key) const {
  unsigned char code = static_cast<unsigned char>(key);
  // Control characters pass except Enter, and ZeroText's first character as written; with the
  // editor disabled every printable key and Backspace are refused.
  bool allowed = IsNumberKey(key) || (code < 32 && key != '\r');
  if (!ZeroText.empty() && key == ZeroText[0]) allowed = true;
  if (!EditorEnabled && allowed && (code >= 32 || key == '\b')) allowed = false;
  return allowed;
}

namespace {
// Steps in 64 bits, then back into 32 as the platform's integers wrap.
std::int32_t Wrapped(std::int64_t value) {
  // Example: 2147483647 + 1 is 2147483648 in 64 bits and comes back as -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}
}  // namespace

void TQSpinEdit::StepUp(TObject*) {
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  std::int32_t value = Wrapped(static_cast<std::int64_t>(Value()) + Increment);
  // The hook runs only when the text is exactly ZeroText, case included, unlike in Value; its
  // value then goes through the same clamping write.
  if (!ZeroText.empty() && Text() == ZeroText && OnGetDefaultValue) OnGetDefaultValue(this, value);
  Value(value);
}

void TQSpinEdit::StepDown(TObject*) {
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  std::int32_t value = Wrapped(static_cast<std::int64_t>(Value()) - Increment);
  if (!ZeroText.empty() && Text() == ZeroText && OnGetDefaultValue) OnGetDefaultValue(this, value);
  Value(value);
}

int TQSpinEdit::MinimumHeight() const {
  TCanvas system;
  system.Font = TCanvasFont{"Sans", 13};
  TCanvas own;
  own.Font = TCanvasFont{Font().Name, Font().Height, clWindowText, Font().Bold, false};
  int s = system.TextHeight("0"), f = own.TextHeight("0");
  const int borderLine = 1;  // SM_CYBORDER
  // Example: own font 16 high, system font 13: 16 + 13/4 + 4 + 2 = 25 pixels.
  return f + std::min(s, f) / 4 + 4 * borderLine + 2;
}

void TQSpinEdit::SetBounds(int left, int top, int width, int height) {
  TCustomEdit::SetBounds(left, top, width, height);
  int minimum = MinimumHeight();
  // A too-small height re-enters with the minimum and returns, so the arrows are placed once, by
  // the inner call.
  if (height < minimum) {
    SetBounds(left, top, width, minimum);
    return;
  }
  if (FUpDown) {
    FUpDown->SetBounds(left + kEditBorder + (width - UpDownWidth() - 5), top + kEditBorder,
                       UpDownWidth(), height - 5);
    UpdateTextArea();
  }
}

void TQSpinEdit::UpdateTextArea() {
  // The text stays left of the arrows.
  TextAreaRightInset(UpDownWidth() + 2 + 1);
}

void TQSpinEdit::Enabled(bool enabled) {
  TCustomEdit::Enabled(enabled);
  if (FUpDown) FUpDown->Enabled(enabled);
}

void TQSpinEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (key == VK_UP)
    StepUp(this);
  else if (key == VK_DOWN)
    StepDown(this);
  TCustomEdit::KeyDown(key, shift);
}

void TQSpinEdit::KeyPressed(char& key) {
  if (!CharAllowed(key)) {
    key = 0;
    MessageBeep(0);
  }
  // A key equal to ZeroText's first letter in either case, and no digit or sign, sets 0 and is
  // swallowed; keys CharAllowed refused are already 0 and skip this.
  if (!ZeroText.empty() && key != 0 && (key == Lower(ZeroText[0]) || key == Upper(ZeroText[0])) &&
      !IsNumberKey(key)) {
    Value(0);
    key = 0;
  }
  if (key != 0) TCustomEdit::KeyPressed(key);
}

void TQSpinEdit::DoExit() {
  TCustomEdit::DoExit();
  // Only an out-of-range number is rewritten; with MinValue below MaxValue, unparsable text reads
  // as MinValue, clamps to itself and stays as typed.
  if (ClampValue(Value()) != Value()) Value(Value());
}

bool TQSpinEdit::PasteAllowed() const { return EditorEnabled && !ReadOnly(); }
bool TQSpinEdit::CutAllowed() const { return EditorEnabled && !ReadOnly(); }

void TQSpinEdit::UpDownChanging(TObject*, bool&, int, TUpDownDirection direction) {
  if (FResetting) return;
  if (FFocusTarget && FFocusTarget->CanFocus() && !FFocusTarget->Focused())
    FFocusTarget->SetFocus();
  if (ReadOnly()) {
    MessageBeep(0);
  } else if (direction == TUpDownDirection::updUp) {
    StepUp(this);
  } else if (direction == TUpDownDirection::updDown) {
    StepDown(this);
  }
  // Re-pinning at 50 leaves both arrows room within the 0..100 range.
  ResetUpDown();
}

void TQSpinEdit::ResetUpDown() {
  FResetting = true;
  try {
    FUpDown->Position(50);
  } catch (...) {
  }
  FResetting = false;
}

}  // namespace qv

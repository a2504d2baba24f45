// The single-line edit on the system's EDIT class: its keys and typed
// characters pass the program's handlers first, pasting and cutting pass
// its gates.
#include "platform/ui/win32/DialogControls.h"

#include "platform/ui/private/EditAccess.h"

namespace qv {

namespace {

// Keys and characters pass EditAccess before the system's EDIT procedure sees them. Clipboard keys
// and messages are checked against CutAllowed and PasteAllowed. EN_CHANGE becomes OnChange, and
// the right margin and length limit are kept here.
struct EditImpl : TControl::Impl {
  EditImpl(TCustomEdit* edit, TForm* form, bool withChildren) : TControl::Impl(edit, form) {
    // Children (the spin edit's arrows) are left out of the edit's painting.
    ui::CreateControlWindow(*this, ui::kEditDefaults, "EDIT",
                            WS_TABSTOP | ES_AUTOHSCROLL | (withChildren ? WS_CLIPCHILDREN : 0),
                            WS_EX_CLIENTEDGE);
  }
  TCustomEdit& Edit() const { return *static_cast<TCustomEdit*>(Owner); }
  bool Passive() const override { return false; }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_KEYDOWN: {
        std::uint16_t key = static_cast<std::uint16_t>(wParam);
        TShiftState shift = ui::ShiftStateNow();
        // The handler may change key; 0 drops the message. When Guard reports failure, the message
        // is also dropped and the edit never sees the key.
        bool ok = ui::Guard([&] { EditAccess::KeyDown(Edit(), key, shift); });
        if (!ok || key == 0) return 0;
        // A single line: nothing to move to.
        if (key == VK_UP || key == VK_DOWN) return 0;
        // The clipboard keys of the key-down message pass the gates.
        bool ctrl = shift & ssCtrl, shiftKey = shift & ssShift;
        if (shiftKey && key == VK_DELETE && !EditAccess::CutAllowed(Edit())) return 0;
        if (shiftKey && key == VK_INSERT && !EditAccess::PasteAllowed(Edit())) return 0;
        if (ctrl && key == 'X' && !EditAccess::CutAllowed(Edit())) return 0;
        if (ctrl && key == 'V' && !EditAccess::PasteAllowed(Edit())) return 0;
        // The key after the handler is passed on, not the original wParam.
        return TControl::Impl::Handle(message, key, lParam);
      }
      case WM_CHAR: {
        char ch = static_cast<char>(wParam);
        const char original = ch;
        // Control characters of the clipboard keys are the gates' (above).
        if (ch == 0x03 || ch == 0x16 || ch == 0x18 || ch == 0x1A)
          return TControl::Impl::Handle(message, wParam, lParam);
        // KeyPressed may replace ch; 0 drops the character.
        bool ok = ui::Guard([&] { EditAccess::KeyPressed(Edit(), ch); });
        if (!ok || ch == 0) return 0;
        if (ch == '\r' || ch == 27) return 0;  // a single line takes neither
        // A changed character goes through unsigned char so bytes above 127 stay positive: char
        // -23 becomes wParam 233, not a sign-extended value.
        if (ch != original)
          return TControl::Impl::Handle(message, static_cast<unsigned char>(ch), lParam);
        return TControl::Impl::Handle(message, wParam, lParam);
      }
      case WM_PASTE:
        // This gate covers every WM_PASTE, including the one PasteFromClipboard sends; allowed
        // pastes go to the default handling below.
        if (!EditAccess::PasteAllowed(Edit())) return 0;
        break;
      case WM_CUT:
      // WM_CLEAR deletes the selection, so it takes the same gate as a cut.
      case WM_CLEAR:
        if (!EditAccess::CutAllowed(Edit())) return 0;
        break;
      case WM_SETFOCUS: {
        // The system takes the focus first; selecting before that could be undone.
        LRESULT result = TControl::Impl::Handle(message, wParam, lParam);
        // The focus arriving by key selects the text; a click places the caret.
        bool byMouse = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
        if (Edit().AutoSelect && !byMouse) SendMessageA(Window, EM_SETSEL, 0, -1);
        ui::Guard([this] { EditAccess::Enter(Edit()); });
        return result;
      }
      case WM_KILLFOCUS: {
        LRESULT result = TControl::Impl::Handle(message, wParam, lParam);
        // Exit runs after the system has handled losing the focus.
        ui::Guard([this] { EditAccess::Exit(Edit()); });
        return result;
      }
      default:
        break;
    }
    return TControl::Impl::Handle(message, wParam, lParam);
  }

  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // SetWindowTextA in Text() also raises EN_CHANGE, so OnChange runs for changes the program
    // makes as well.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
      TCustomEdit* edit = &Edit();
      if (edit->OnChange) ui::Guard([edit] { edit->OnChange(edit); });
      result = 0;
      return true;
    }
    return TControl::Impl::Notify(message, wParam, lParam, result);
  }

  void FontChanged() override {
    TControl::Impl::FontChanged();
    ApplyMargins();
  }

  void ApplyMargins() {
    // A 1-pixel left margin; the right one is RightInset, so TextAreaRightInset(16) keeps the text
    // 16 pixels clear of the right edge.
    SendMessageA(Window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, RightInset));
  }

  int RightInset = 0;
  int MaxLength = 0;
};

// The static_cast holds because each TCustomEdit is built with an EditImpl.
EditImpl& ImplOf(const std::unique_ptr<TControl::Impl>& impl) {
  return static_cast<EditImpl&>(*impl);
}

String WindowText(::HWND window) {
  int length = GetWindowTextLengthA(window);
  // One extra byte holds the terminating NUL.
  String text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
  int got = GetWindowTextA(window, text.data(), length + 1);
  // The size follows what was actually copied: length 5 gives a 6-byte buffer, got 5, size 5; a
  // failure (0) gives empty text.
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

}  // namespace

TCustomEdit::TCustomEdit(TForm* owner) : TCustomEdit(owner, false) {}
TCustomEdit::TCustomEdit(TForm* owner, bool withChildren)
    : TControl(std::make_unique<EditImpl>(this, owner, withChildren)) {
  ui::AttachControl(owner, this);
}
TCustomEdit::~TCustomEdit() = default;

String TCustomEdit::Text() const { return WindowText(FImpl->Window); }
void TCustomEdit::Text(const String& text) {
  if (text == Text()) return;
  // The edit reports the change (EN_CHANGE), which runs OnChange.
  SetWindowTextA(FImpl->Window, text.c_str());
}

int TCustomEdit::SelStart() const {
  DWORD start = 0, end = 0;
  SendMessageA(FImpl->Window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  // EM_GETSEL's two ends may come in either order; the smaller is the start.
  return static_cast<int>(std::min(start, end));
}
int TCustomEdit::SelLength() const {
  DWORD start = 0, end = 0;
  SendMessageA(FImpl->Window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  // The distance between the ends, in either order.
  return static_cast<int>(start > end ? start - end : end - start);
}
void TCustomEdit::SelectAll() { SendMessageA(FImpl->Window, EM_SETSEL, 0, -1); }

bool TCustomEdit::ReadOnly() const {
  // EM_SETREADONLY sets this style bit, so the style is the state.
  return (GetWindowLongA(FImpl->Window, GWL_STYLE) & ES_READONLY) != 0;
}
void TCustomEdit::ReadOnly(bool readOnly) {
  SendMessageA(FImpl->Window, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}
int TCustomEdit::MaxLength() const { return ImplOf(FImpl).MaxLength; }
void TCustomEdit::MaxLength(int length) {
  // A negative length is stored and sent as 0.
  ImplOf(FImpl).MaxLength = std::max(length, 0);
  // 0 lifts the limit to the system's largest.
  SendMessageA(FImpl->Window, EM_SETLIMITTEXT, static_cast<WPARAM>(std::max(length, 0)), 0);
}

void TCustomEdit::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
}

void TCustomEdit::TextAreaRightInset(int pixels) {
  ImplOf(FImpl).RightInset = std::max(0, pixels);
  ImplOf(FImpl).ApplyMargins();
  InvalidateRect(FImpl->Window, nullptr, TRUE);
}

void TCustomEdit::AddChild(TControl& child) {
  ::HWND window = child.Internals().Window;
  // The child becomes a child window of the edit; WS_CLIPCHILDREN, set when the edit was made
  // withChildren, keeps it out of the edit's painting.
  SetParent(window, FImpl->Window);
  // Its bounds stay in the form's coordinates; the window moves to match.
  child.Internals().BoundsChanged();
}

void TCustomEdit::PasteFromClipboard() {
  // Checked here and again in Handle's WM_PASTE case.
  if (PasteAllowed()) SendMessageA(FImpl->Window, WM_PASTE, 0, 0);
}
void TCustomEdit::CutToClipboard() {
  if (CutAllowed()) SendMessageA(FImpl->Window, WM_CUT, 0, 0);
}

}  // namespace qv

/*
 * Routes every message box through an installable handler and falls back to the system box when
 * none is set. SetMessageBoxHandler swaps the handler under a lock. MessageBox copies the handler
 * under the same lock and calls the copy after releasing it, so a handler can install another
 * handler without deadlock. MessageDlg turns a dialog kind and button set into a caption and
 * flags, then goes through MessageBox.
 */
#include "platform/core/MessageBox.h"

#include <mutex>
#include <utility>

#include "platform/core/SystemMessageBox.h"

namespace qv {

namespace {

std::mutex handlerLock;
MessageBoxHandler& InstalledHandler() {
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> guard(handlerLock);
  MessageBoxHandler previous = std::move(InstalledHandler());
  InstalledHandler() = std::move(handler);
  return previous;
}

int MessageBox(HWND owner, const String& text, const String& caption, std::uint32_t flags) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> guard(handlerLock);
    // The copy lets the call run outside the lock while another thread replaces the handler.
    handler = InstalledHandler();
  }
  if (handler) return handler(owner, text, caption, flags);
  return SystemMessageBox(owner, text, caption, flags);
}

int MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  struct Kind {
    TMsgDlgType type;
    const char* caption;
    std::uint32_t icon;
  };
  static constexpr Kind kKinds[] = {
      {TMsgDlgType::mtWarning, "Warning", MB_ICONWARNING},
      {TMsgDlgType::mtError, "Error", MB_ICONERROR},
      {TMsgDlgType::mtInformation, "Information", MB_ICONINFORMATION},
      {TMsgDlgType::mtConfirmation, "Confirm", MB_ICONQUESTION},
  };
  static constexpr std::pair<TMsgDlgButtons, std::uint32_t> kButtons[] = {
      {TMsgDlgButtons::mbOK, MB_OK},
      {TMsgDlgButtons::mbOKCancel, MB_OKCANCEL},
      {TMsgDlgButtons::mbYesNo, MB_YESNO},
  };
  String caption;
  std::uint32_t flags = 0;
  // A type missing from the table leaves the caption empty and the flags at 0.
  for (const Kind& kind : kKinds) {
    if (kind.type != type) continue;
    caption = kind.caption;
    flags = kind.icon;
  }
  // A button set missing from the table adds nothing, which leaves the flags the same as mbOK.
  for (const auto& [choice, buttonFlags] : kButtons)
    if (choice == buttons) flags |= buttonFlags;
  return MessageBox(0, text, caption, flags);
}

}  // namespace qv

#include "platform/core/MessageBox.h"

#include <mutex>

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
    handler = InstalledHandler();
  }
  if (handler) return handler(owner, text, caption, flags);
  return SystemMessageBox(owner, text, caption, flags);
}

int MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  String caption;
  std::uint32_t flags = 0;
  switch (type) {
    case TMsgDlgType::mtWarning:
      caption = "Warning";
      flags = MB_ICONWARNING;
      break;
    case TMsgDlgType::mtError:
      caption = "Error";
      flags = MB_ICONERROR;
      break;
    case TMsgDlgType::mtInformation:
      caption = "Information";
      flags = MB_ICONINFORMATION;
      break;
    case TMsgDlgType::mtConfirmation:
      caption = "Confirm";
      flags = MB_ICONQUESTION;
      break;
  }
  switch (buttons) {
    case TMsgDlgButtons::mbOK:
      flags |= MB_OK;
      break;
    case TMsgDlgButtons::mbOKCancel:
      flags |= MB_OKCANCEL;
      break;
    case TMsgDlgButtons::mbYesNo:
      flags |= MB_YESNO;
      break;
  }
  return MessageBox(0, text, caption, flags);
}

}  // namespace qv

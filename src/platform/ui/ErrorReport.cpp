// An error that escapes an event handler goes to the application's error
// report (a message box) instead of ending the program.
#include <exception>
#include <functional>

#include "platform/core/MessageBox.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/private/FormParts.h"

namespace qv {

namespace ui {

bool Guard(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    if (Application) Application->ShowException(error);
  } catch (...) {
    if (Application) Application->ShowException(Exception("An unknown error occurred"));
  }
  return false;
}

}  // namespace ui

void TApplication::ShowException(const std::exception& error) {
  MessageBox(0, error.what(), Title, MB_OK | MB_ICONERROR);
}

void TApplication::CallGuarded(const std::function<void()>& handler) { ui::Guard(handler); }

}  // namespace qv

/*
 * Turns a Win32 error code into the system's message. The buffer the system allocates is freed,
 * trailing line breaks and spaces are trimmed, and "error <code>" stands in when no text remains.
 */
#include "platform/core/win32/Win32Text.h"

namespace qv {

String SystemErrorText(DWORD error) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  String text = length && buffer ? String(buffer, length) : String();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? "error " + std::to_string(error) : text;
}

}  // namespace qv

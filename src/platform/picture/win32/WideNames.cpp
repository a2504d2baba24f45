// File names between the 8-bit form and the wide form the loader takes. On
// Windows the program's 8-bit texts are in the system's ANSI code page (it
// calls the ...A entry points), so that is what converts them.
#include <windows.h>

#include "platform/picture/ImageEnIO.h"

namespace qv {

WideString AnsiToWide(const String& s) {
  if (s.empty()) return WideString();
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  WideString out(static_cast<std::size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0)
    MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()),
                        reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

String WideToAnsi(const WideString& s) {
  if (s.empty()) return String();
  const auto* wide = reinterpret_cast<const wchar_t*>(s.data());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(s.size()), nullptr, 0,
                                    nullptr, nullptr);
  String out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

}  // namespace qv

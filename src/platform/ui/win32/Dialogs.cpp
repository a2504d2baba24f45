// The open-picture dialog (GetOpenFileNameA with the engine's format list)
// and the host window's enabled state and focus, on Win32.
#include "platform/ui/win32/DialogControls.h"
// After the system's headers, which the one above brings.
#include <cderr.h>
#include <commdlg.h>

namespace qv {

namespace {

// Room for the names of a selection of many files in long folders.
constexpr size_t kNamesRoom = 1 << 20;

// "Text\0patterns\0...\0\0" as the system reads the file types.
String SystemFilter(const std::vector<TOpenImageEnDialog::FilterEntry>& entries) {
  String filter;
  for (const auto& entry : entries) {
    filter += entry.Text;
    filter += '\0';
    // The system's pattern for every file is "*.*".
    filter += entry.Patterns == "*" ? String("*.*") : entry.Patterns;
    filter += '\0';
  }
  filter += '\0';
  return filter;
}

bool IsFile(const String& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The names the dialog returns: one full path, or a folder followed by the
// chosen names in it, each ended by a NUL, the whole ended by another.
std::vector<String> SelectedFiles(const char* names, size_t size) {
  std::vector<String> parts;
  size_t at = 0;
  while (at < size && names[at] != '\0') {
    size_t end = at;
    while (end < size && names[end] != '\0') ++end;
    parts.emplace_back(names + at, end - at);
    at = end + 1;
  }
  if (parts.size() <= 1) return parts;
  String folder = parts.front();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  std::vector<String> files;
  for (size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
  return files;
}

bool TOpenImageEnDialog::Execute() {
  Files.clear();
  String filter = SystemFilter(FilterEntries());
  std::vector<char> names(kNamesRoom, '\0');
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = FOwner ? ui::FormWindow(FOwner) : nullptr;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = names.data();
  dialog.nMaxFile = static_cast<DWORD>(names.size());
  dialog.lpstrTitle = Title.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                 (AllowMultiSelect ? OFN_ALLOWMULTISELECT : 0) |
                 (FileMustExist ? OFN_FILEMUSTEXIST : 0);
  if (!GetOpenFileNameA(&dialog)) {
    DWORD error = CommDlgExtendedError();
    if (error == FNERR_BUFFERTOOSMALL) throw Exception("Too many files were chosen at once");
    if (error != 0) throw Exception("The file dialog could not be shown (error " + IntToStr(static_cast<std::int32_t>(error)) + ")");
    return false;  // cancelled
  }
  for (const String& file : SelectedFiles(names.data(), names.size()))
    if (!FileMustExist || IsFile(file)) Files.push_back(file);
  return !Files.empty();
}

bool EnableWindow(HWND window, bool enable) {
  return ::EnableWindow(ui::Native(window), enable ? TRUE : FALSE) != 0;
}

bool KeepAbove(TForm& form, HWND owner) {
  ::HWND self = ui::FormWindow(&form);
  ::HWND above = ui::Native(owner);
  if (!self || !IsWindow(self) || owner == 0 || !IsWindow(above)) return false;
  // An owned window stays above its owner.
  SetWindowLongPtrA(self, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(above));
  SetWindowPos(self, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return true;
}

bool SetForegroundWindow(HWND window) {
  ::HWND target = ui::Native(window);
  if (window == 0 || !IsWindow(target)) return false;
  ::SetForegroundWindow(target);
  return true;
}

}  // namespace qv

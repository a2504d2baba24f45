#include "platform/core/FileIO.h"
#include "platform/core/TextFiles.h"
#include "platform/core/WriteFailureHook.h"

#include <algorithm>

#include "platform/core/win32/Win32Text.h"

namespace qv {

namespace {

class TFileHandle {
 public:
  explicit TFileHandle(::HANDLE handle) : FHandle(handle) {}
  ~TFileHandle() { Close(); }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ::HANDLE Get() const { return FHandle; }
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  bool Close() {
    bool ok = true;
    if (Valid()) ok = ::CloseHandle(FHandle) != FALSE;
    FHandle = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  ::HANDLE FHandle;
};

// Writes everything, honouring the test hook; false with the last error set
// on failure.
bool WriteAll(::HANDLE file, const String& contents) {
  const PlannedWrite plan = PlanWrite(contents.size());
  const size_t limit = plan.bytes;
  size_t written = 0;
  while (written < limit) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(limit - written, 1u << 20));
    DWORD done = 0;
    if (!::WriteFile(file, contents.data() + written, chunk, &done, nullptr)) return false;
    written += done;
  }
  if (plan.failsAfterwards) {
    ::SetLastError(ERROR_DISK_FULL);
    return false;
  }
  return true;
}

String FolderOf(const String& fileName) {
  const auto delimiter = fileName.find_last_of("\\/");
  if (delimiter == String::npos) return ".";
  return fileName.substr(0, delimiter + 1);
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::optional<String> ReadWholeFileIfPresent(const String& fileName, std::size_t maxBytes) {
  // Others may read, write and rename the file meanwhile (an atomic
  // replacement by another process must not fail because of us).
  TFileHandle file(::CreateFileA(fileName.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = ::GetLastError();
    if (IsMissing(error)) return std::nullopt;
    throw Exception("Cannot open file \"" + fileName + "\". " + SystemErrorText(error));
  }
  // A device or a pipe in the file's place could block or never end.
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK) {
    throw Exception("Cannot open file \"" + fileName + "\". It is not a regular file.");
  }
  String contents;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr)) {
      throw Exception("Cannot read file \"" + fileName + "\". " +
                      SystemErrorText(::GetLastError()));
    }
    if (n == 0) break;
    if (contents.size() + n > maxBytes) {
      throw Exception("The file \"" + fileName + "\" is larger than " + std::to_string(maxBytes) +
                      " bytes.");
    }
    contents.append(buffer, n);
  }
  return contents;
}

String ReadWholeFile(const String& fileName, std::size_t maxBytes) {
  if (auto contents = ReadWholeFileIfPresent(fileName, maxBytes)) return std::move(*contents);
  throw Exception("Cannot open file \"" + fileName + "\". " +
                  SystemErrorText(ERROR_FILE_NOT_FOUND));
}

// The new contents go to a temporary file in the same folder, are flushed to
// disk, and replace the old file in one rename that is itself written
// through. File modes do not exist here: a new file takes the folder's
// permissions, a replaced one those of its temporary file's folder, which
// is the same.
void ReplaceFileAtomically(const String& fileName, const String& contents, unsigned) {
  const String folder = FolderOf(fileName);
  char temporaryName[MAX_PATH + 1];
  if (!::GetTempFileNameA(folder.c_str(), "qv", 0, temporaryName)) {
    throw Exception("Cannot create file \"" + fileName + "\". " +
                    SystemErrorText(::GetLastError()));
  }
  TFileHandle file(::CreateFileA(temporaryName, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  auto fail = [&](DWORD error) {
    file.Close();
    ::DeleteFileA(temporaryName);
    throw Exception("Cannot write file \"" + fileName + "\". " + SystemErrorText(error));
  };
  if (!file.Valid()) fail(::GetLastError());
  if (!WriteAll(file.Get(), contents)) fail(::GetLastError());
  if (!::FlushFileBuffers(file.Get())) fail(::GetLastError());
  if (!file.Close()) fail(::GetLastError());
  if (!::MoveFileExA(temporaryName, fileName.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail(::GetLastError());
  }
}

// The ANSI code page; a character it cannot hold fails rather than turn
// into a question mark that names another file.
std::optional<String> WideToSystemText(const WideString& text) {
  if (text.empty()) return String();
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  BOOL defaultUsed = FALSE;
  const int size =
      ::WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, &defaultUsed);
  if (size <= 0 || defaultUsed) return std::nullopt;
  String result(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide, length, result.data(), size, nullptr, nullptr);
  return result;
}

}  // namespace qv

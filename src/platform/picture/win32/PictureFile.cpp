// A picture file's bytes, read with Win32 calls by the wide name, so that
// names the ANSI code page cannot spell open too.
#include "platform/picture/PictureFile.h"

#include "platform/core/win32/Win32Text.h"

namespace qv {
namespace {

[[noreturn]] void CannotOpen(const String& path, const String& reason) {
  throw EIEError("Cannot open file \"" + path + "\": " + reason);
}

class THandle {
 public:
  explicit THandle(HANDLE h) : FHandle(h) {}
  ~THandle() {
    if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
  }
  HANDLE Get() const { return FHandle; }

 private:
  HANDLE FHandle;
};

}  // namespace

TPictureBytes ReadPictureFile(const String& path, const WideString& fileName) {
  const auto* name = reinterpret_cast<const wchar_t*>(fileName.c_str());
  const DWORD attributes = GetFileAttributesW(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    CannotOpen(path, "Is a directory");
  THandle file(CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) CannotOpen(path, SystemErrorText(GetLastError()));
  // Pipes, consoles and devices could block or never end.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) CannotOpen(path, "Not a regular file");
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) CannotOpen(path, SystemErrorText(GetLastError()));
  if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > PictureByteLimit())
    throw FileTooLarge(path, static_cast<std::uint64_t>(size.QuadPart));
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  bytes->reserve(static_cast<std::size_t>(size.QuadPart));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.Get(), chunk, sizeof chunk, &n, nullptr))
      CannotOpen(path, SystemErrorText(GetLastError()));
    if (n == 0) break;
    if (bytes->size() + n > PictureByteLimit()) throw FileTooLarge(path, bytes->size() + n);
    bytes->insert(bytes->end(), chunk, chunk + n);
  }
  return bytes;
}

// No decoder of this build reads a file piecewise (the imaging component
// reads its own stream), so nothing asks for this; it reads the whole file.
TPictureFileRef OpenPictureFile(const String& path, const WideString& fileName) {
  return PictureFileOfBytes(ReadPictureFile(path, fileName));
}

}  // namespace qv

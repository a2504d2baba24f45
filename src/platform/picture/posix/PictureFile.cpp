// A picture file's bytes, read with POSIX calls.
#include "platform/picture/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv {
namespace {

[[noreturn]] void CannotOpen(const String& path, int error) {
  throw EIEError("Cannot open file \"" + path + "\": " + std::strerror(error));
}

class TFileHandle {
 public:
  explicit TFileHandle(int fd) : FFd(fd) {}
  ~TFileHandle() {
    if (FFd >= 0) close(FFd);
  }
  int Get() const { return FFd; }

 private:
  int FFd;
};

}  // namespace

// The 8-bit name is the file system's own here.
TPictureBytes ReadPictureFile(const String& path, const WideString& /*fileName*/) {
  // Non-blocking, so that a pipe named like a picture cannot hang the load;
  // only regular files are read.
  TFileHandle file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) CannotOpen(path, errno);
  struct stat info;
  if (fstat(file.Get(), &info) != 0) CannotOpen(path, errno);
  if (S_ISDIR(info.st_mode)) CannotOpen(path, EISDIR);
  if (!S_ISREG(info.st_mode))
    throw EIEError("Cannot open file \"" + path + "\": Not a regular file");
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > PictureByteLimit())
    throw EIEError("The file \"" + path + "\" is too large to load");
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  bytes->reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    ssize_t n = read(file.Get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      CannotOpen(path, errno);
    }
    if (n == 0) break;
    if (bytes->size() + static_cast<std::size_t>(n) > PictureByteLimit())
      throw EIEError("The file \"" + path + "\" is too large to load");
    bytes->insert(bytes->end(), chunk, chunk + n);
  }
  return bytes;
}

}  // namespace qv

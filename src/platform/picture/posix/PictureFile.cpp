// Picture files read with POSIX calls: whole, or kept open and read where a
// decoder asks.
#include "platform/picture/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace qv {
namespace {

[[noreturn]] void CannotOpen(const String& path, int error) {
  throw EIEError("Cannot open file \"" + path + "\": " + std::strerror(error));
}

class TFileHandle {
 public:
  explicit TFileHandle(int fd) : FFd(fd) {}
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle() {
    if (FFd >= 0) close(FFd);
  }
  int Get() const { return FFd; }

 private:
  int FFd;
};

// Opens a regular file for reading and returns its size. Non-blocking, so
// that a pipe named like a picture cannot hang the load. A file to be read
// whole must fit the picture byte limit; one read piecewise may be any size.
std::uint64_t OpenRegularFile(const String& path, int& fd, bool whole) {
  fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) CannotOpen(path, errno);
  struct stat info;
  if (fstat(fd, &info) != 0) CannotOpen(path, errno);
  if (S_ISDIR(info.st_mode)) CannotOpen(path, EISDIR);
  if (!S_ISREG(info.st_mode))
    throw EIEError("Cannot open file \"" + path + "\": Not a regular file");
  if (info.st_size < 0) CannotOpen(path, EINVAL);
  if (whole && static_cast<std::uint64_t>(info.st_size) > PictureByteLimit())
    throw FileTooLarge(path, static_cast<std::uint64_t>(info.st_size));
  return static_cast<std::uint64_t>(info.st_size);
}

// A file kept open and read where the decoder asks (pread, so the decoder
// thread and any other reader never share a file position). The bitmap
// holds it while the picture is pending; the descriptor goes with it.
class TOpenPictureFile : public TPictureFile {
 public:
  explicit TOpenPictureFile(const String& path) {
    int fd = -1;
    try {
      FSize = OpenRegularFile(path, fd, false);
    } catch (...) {
      if (fd >= 0) close(fd);
      throw;
    }
    FFile = std::make_unique<TFileHandle>(fd);
  }
  std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) const override {
    std::size_t done = 0;
    while (done < count && offset + done < FSize) {
      const ssize_t n = pread(FFile->Get(), static_cast<std::uint8_t*>(dest) + done, count - done,
                              static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // shrunk, or unreadable: the decoder sees the data end
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  std::unique_ptr<TFileHandle> FFile;
};

}  // namespace

// The 8-bit name is the file system's own here.
TPictureBytes ReadPictureFile(const String& path, const WideString& /*fileName*/) {
  int fd = -1;
  std::uint64_t size = 0;
  try {
    size = OpenRegularFile(path, fd, true);
  } catch (...) {
    if (fd >= 0) close(fd);
    throw;
  }
  TFileHandle file(fd);
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  bytes->reserve(static_cast<std::size_t>(size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    ssize_t n = read(file.Get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      CannotOpen(path, errno);
    }
    if (n == 0) break;
    if (bytes->size() + static_cast<std::size_t>(n) > PictureByteLimit())
      throw FileTooLarge(path, bytes->size() + static_cast<std::size_t>(n));
    bytes->insert(bytes->end(), chunk, chunk + n);
  }
  return bytes;
}

TPictureFileRef OpenPictureFile(const String& path, const WideString& /*fileName*/) {
  return std::make_shared<TOpenPictureFile>(path);
}

}  // namespace qv

#include "platform/core/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

std::atomic<long long> writeFailureAfter{-1};

String ErrorText(int error) { return std::strerror(error); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : FFd(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return FFd; }
  int Close() {
    int result = 0;
    if (FFd >= 0) result = ::close(FFd);
    FFd = -1;
    return result;
  }

 private:
  int FFd;
};

// Writes everything, honouring the test hook; false with errno set on failure.
bool WriteAll(int fd, const String& contents) {
  size_t limit = contents.size();
  const long long failAfter = writeFailureAfter.load();
  const bool simulateFailure = failAfter >= 0;
  if (simulateFailure && static_cast<size_t>(failAfter) < limit) {
    limit = static_cast<size_t>(failAfter);
  }
  size_t written = 0;
  while (written < limit) {
    const ssize_t n = ::write(fd, contents.data() + written, limit - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  if (simulateFailure) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

String FolderOf(const String& fileName) {
  const auto slash = fileName.rfind('/');
  if (slash == String::npos) return ".";
  if (slash == 0) return "/";
  return fileName.substr(0, slash);
}

String BaseNameOf(const String& fileName) {
  const auto slash = fileName.rfind('/');
  return slash == String::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace

std::optional<String> ReadWholeFileIfPresent(const String& fileName, std::size_t maxBytes) {
  // Not blocking on open, so that a FIFO in the file's place cannot hang us.
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw Exception("Cannot open file \"" + fileName + "\". " + ErrorText(errno));
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    throw Exception("Cannot read file \"" + fileName + "\". " + ErrorText(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    throw Exception("Cannot open file \"" + fileName + "\". It is not a regular file.");
  }
  String contents;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception("Cannot read file \"" + fileName + "\". " + ErrorText(errno));
    }
    if (n == 0) break;
    if (contents.size() + static_cast<size_t>(n) > maxBytes) {
      throw Exception("The file \"" + fileName + "\" is larger than " + std::to_string(maxBytes) +
                      " bytes.");
    }
    contents.append(buffer, static_cast<size_t>(n));
  }
  return contents;
}

String ReadWholeFile(const String& fileName, std::size_t maxBytes) {
  if (auto contents = ReadWholeFileIfPresent(fileName, maxBytes)) return std::move(*contents);
  throw Exception("Cannot open file \"" + fileName + "\". " + ErrorText(ENOENT));
}

namespace {

// A file name that is a symbolic link (a settings file kept elsewhere and
// linked in) has the file it points to replaced, so the link survives. A
// link whose file is missing has that file created, for the same reason.
String ReplacementTarget(const String& fileName) {
  String name = fileName;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
    if (char* real = ::realpath(name.c_str(), nullptr)) {
      String target = real;
      std::free(real);
      return target;
    }
    String target(4096, '\0');
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return name;
    target.resize(static_cast<size_t>(length));
    name = target[0] == '/' ? target : FolderOf(name) + "/" + target;
  }
  return name;
}

}  // namespace

void ReplaceFileAtomically(const String& linkOrFileName, const String& contents,
                           unsigned newFileMode) {
  const String fileName = ReplacementTarget(linkOrFileName);
  const String folder = FolderOf(fileName);
  String temporaryName = folder + "/." + BaseNameOf(fileName) + ".XXXXXX";
  FileDescriptor file(::mkostemp(temporaryName.data(), O_CLOEXEC));
  if (file.Get() < 0) {
    throw Exception("Cannot create file \"" + fileName + "\". " + ErrorText(errno));
  }

  auto fail = [&](int error) {
    file.Close();
    ::unlink(temporaryName.c_str());
    throw Exception("Cannot write file \"" + fileName + "\". " + ErrorText(error));
  };

  struct stat old {};
  mode_t mode;
  if (::stat(fileName.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = static_cast<mode_t>(newFileMode) & ~mask;
  }
  if (::fchmod(file.Get(), mode) != 0) fail(errno);
  if (!WriteAll(file.Get(), contents)) fail(errno);
  if (::fsync(file.Get()) != 0) fail(errno);
  if (file.Close() != 0) fail(errno);
  if (::rename(temporaryName.c_str(), fileName.c_str()) != 0) fail(errno);

  // The rename is durable only once the folder itself is on disk.
  FileDescriptor folderHandle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderHandle.Get() >= 0) ::fsync(folderHandle.Get());
}

void SetWriteFailureForTesting(std::optional<std::size_t> failAfterBytes) {
  writeFailureAfter.store(failAfterBytes ? static_cast<long long>(*failAfterBytes) : -1);
}

}  // namespace qv

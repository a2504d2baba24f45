#include "platform/core/FileIO.h"
#include "platform/core/TextFiles.h"
#include "platform/core/WriteFailureHook.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace qv {

namespace {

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
  void Reset(int fd) {
    Close();
    FFd = fd;
  }

 private:
  int FFd;
};

// Writes everything, honouring the test hook; false with errno set on failure.
bool WriteAll(int fd, const String& contents) {
  const PlannedWrite plan = PlanWrite(contents.size());
  const size_t limit = plan.bytes;
  size_t written = 0;
  while (written < limit) {
    const ssize_t n = ::write(fd, contents.data() + written, limit - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  if (plan.failsAfterwards) {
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

namespace {

// Temporary files are named "." + the file's name + ".saving-" + six
// characters, as mkostemp makes them: a name no user gives a file, so the
// clean-up below never takes one of theirs (".FileList.txt.backup").
constexpr size_t TemporarySuffixLength = 6;

String TemporaryPrefix(const String& folder, const String& baseName) {
  return folder + "/." + baseName + ".saving-";
}

bool IsTemporaryOf(const char* entry, const String& baseName) {
  const String prefix = "." + baseName + ".saving-";
  const size_t length = std::strlen(entry);
  return length == prefix.size() + TemporarySuffixLength &&
         std::strncmp(entry, prefix.c_str(), prefix.size()) == 0;
}

// Removes the temporary files of fileName that a writer killed part-way
// left behind. Every writer holds an exclusive lock on its temporary file
// until it has been renamed, so one that can be locked has no writer any
// more; it is removed only if its name still holds the file that was locked.
void RemoveStaleTemporaries(const String& folder, const String& baseName) {
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return;
  DIR* entries = ::fdopendir(folderFd);
  if (!entries) {
    ::close(folderFd);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (!IsTemporaryOf(entry->d_name, baseName)) continue;
    FileDescriptor file(
        ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {}, named {};
    if (file.Get() < 0 || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      ::unlinkat(folderFd, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

String RandomSuffix() {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 generator{std::random_device{}() ^
                                                static_cast<std::uint64_t>(::getpid())};
  String suffix;
  for (size_t i = 0; i < TemporarySuffixLength; ++i)
    suffix += Letters[generator() % (sizeof Letters - 1)];
  return suffix;
}

// The file being written: an unnamed one (O_TMPFILE) where the file system
// offers it, else a named temporary file. Either way it is locked for as
// long as it lives, which marks it as in use for RemoveStaleTemporaries.
struct TTemporaryFile {
  FileDescriptor File{-1};
  String Name;  // empty while unnamed
};

void OpenTemporary(const String& folder, const String& baseName, TTemporaryFile& temporary,
                   const String& fileName) {
#ifdef O_TMPFILE
  temporary.File.Reset(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
#endif
  if (temporary.File.Get() < 0) {
    temporary.Name = TemporaryPrefix(folder, baseName) + "XXXXXX";
    temporary.File.Reset(::mkostemp(temporary.Name.data(), O_CLOEXEC));
    if (temporary.File.Get() < 0) {
      throw Exception("Cannot create file \"" + fileName + "\". " + ErrorText(errno));
    }
  }
  ::flock(temporary.File.Get(), LOCK_EX | LOCK_NB);
}

// Gives the unnamed file a temporary name in the folder, for the rename.
bool NameTemporary(const String& folder, const String& baseName, TTemporaryFile& temporary) {
  const String fdPath = "/proc/self/fd/" + std::to_string(temporary.File.Get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const String name = TemporaryPrefix(folder, baseName) + RandomSuffix();
    if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary.Name = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

void ReplaceFileAtomically(const String& linkOrFileName, const String& contents,
                           unsigned newFileMode) {
  const String fileName = ReplacementTarget(linkOrFileName);
  const String folder = FolderOf(fileName);
  const String baseName = BaseNameOf(fileName);
  RemoveStaleTemporaries(folder, baseName);

  TTemporaryFile temporary;
  OpenTemporary(folder, baseName, temporary, fileName);
  auto fail = [&](int error) {
    temporary.File.Close();
    if (!temporary.Name.empty()) ::unlink(temporary.Name.c_str());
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
  if (::fchmod(temporary.File.Get(), mode) != 0) fail(errno);
  if (!WriteAll(temporary.File.Get(), contents)) fail(errno);
  if (::fsync(temporary.File.Get()) != 0) fail(errno);
  // A process killed up to here leaves nothing: the file has no name yet.
  if (temporary.Name.empty() && !NameTemporary(folder, baseName, temporary)) fail(errno);
  if (::rename(temporary.Name.c_str(), fileName.c_str()) != 0) fail(errno);
  temporary.Name.clear();
  // Closed only now: the lock marked the temporary name as in use.
  if (temporary.File.Close() != 0) fail(errno);

  // The rename is durable only once the folder itself is on disk.
  FileDescriptor folderHandle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderHandle.Get() >= 0) ::fsync(folderHandle.Get());
}

// UTF-8, with surrogate pairs joined; an unpaired surrogate fails.
std::optional<String> WideToSystemText(const WideString& text) {
  String result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
    if (c < 0x80) {
      result += static_cast<char>(c);
    } else if (c < 0x800) {
      result += static_cast<char>(0xC0 | (c >> 6));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      result += static_cast<char>(0xE0 | (c >> 12));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      result += static_cast<char>(0xF0 | (c >> 18));
      result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      result += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return result;
}

}  // namespace qv

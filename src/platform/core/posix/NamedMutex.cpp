#include "platform/core/NamedMutex.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

// The mutex is a Unix-domain socket bound to a name in the abstract
// namespace: the kernel frees the name when the last descriptor of the socket
// closes, which happens however the holder ends, SIGKILL included, and no
// file is left behind. The name carries the user id, so each user has their
// own mutexes. (The abstract namespace belongs to the network namespace: a
// process in another one, such as a sandbox, does not see the mutex.)

namespace qv {

namespace {

// FNV-1a, to fit names that are too long for a socket address.
std::uint64_t HashName(const String& name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

socklen_t MakeAddress(const String& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  String abstractName = "quindle-mutex/" + std::to_string(getuid()) + "/";
  const size_t room = sizeof(address.sun_path) - 1;  // the leading NUL
  if (abstractName.size() + name.size() <= room) {
    abstractName += name;
  } else {
    char hashText[32];
    std::snprintf(hashText, sizeof hashText, "#%016llx",
                  static_cast<unsigned long long>(HashName(name)));
    abstractName += hashText;
  }
  std::memcpy(address.sun_path + 1, abstractName.data(), abstractName.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size());
}

// A bound socket's descriptor, -1 with errno set when the name is taken or
// no socket can be had.
int BindName(const String& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address;
  const socklen_t length = MakeAddress(name, address);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

// Binding succeeds only while nobody holds the name; the trial socket is
// closed at once, which frees the name again.
bool NamedMutexExists(const String& name) {
  const int fd = BindName(name);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == EADDRINUSE;
}

// Handles are descriptors plus one, so that 0 stays "none".
HANDLE CreateNamedMutex(const String& name) {
  const int fd = BindName(name);
  return fd < 0 ? 0 : static_cast<HANDLE>(fd) + 1;
}

// bind() tests and takes the name in one step.
HANDLE ClaimNamedMutex(const String& name, bool& heldElsewhere) {
  const int fd = BindName(name);
  heldElsewhere = fd < 0 && errno == EADDRINUSE;
  return fd < 0 ? 0 : static_cast<HANDLE>(fd) + 1;
}

void CloseNamedMutex(HANDLE handle) {
  if (handle > 0) ::close(static_cast<int>(handle - 1));
}

}  // namespace qv

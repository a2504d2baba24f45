/*
 * Implements the fuzz targets' shared helpers. Fail prints the broken property and aborts, and
 * SplitAtNul cuts the input into text pieces. PrivateHome makes one temporary folder per process,
 * points the test folders' environment variables into it and registers its removal at exit.
 * WriteFile and ReadFile move whole files in binary mode, so bytes pass unchanged, and WriteFile
 * stops the run when its bytes cannot be flushed.
 */
#include "FuzzSupport.h"

#include "../support/TestFolders.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qvfuzz {

void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

std::vector<std::string> SplitAtNul(const std::uint8_t* data, std::size_t size) {
  // Starts with one empty piece, so n NUL bytes always give n + 1 pieces: "a\0\0" gives "a", ""
  // and "".
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  return pieces;
}

namespace {

std::string gHome;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void RemoveHome() {
  // FTW_DEPTH visits each entry after its contents, so every folder is empty when removed;
  // FTW_PHYS keeps links from being followed out of the folder.
  if (!gHome.empty()) ::nftw(gHome.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

const std::string& PrivateHome() {
  // Later calls return the folder made by the first, so the environment is set and the removal
  // registered only once.
  if (!gHome.empty()) return gHome;
  // The targets write their files on every run: memory is faster than disk.
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) Fail(__FILE__, __LINE__, "mkdtemp");
  qv::test::MakeTestFolders(pattern);
  for (const auto& [name, folder] : qv::test::TestFolderEnvironment(pattern))
    ::setenv(name.c_str(), folder.c_str(), 1);
  // The trailing slash lets callers append names directly, as in PrivateHome() + "config/quindle".
  gHome = pattern + "/";
  std::atexit(RemoveHome);
  return gHome;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) Fail(__FILE__, __LINE__, ("cannot write " + name).c_str());
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened yields nothing here and gives an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace qvfuzz

// The main program of a fuzz target outside libFuzzer: feeds the target every
// kept input of the folders or files given, in name order, and fails on the
// first input whose run does not return (a crash, a broken property) the way
// the fuzzer would.
//
// Like the fuzzer's -rss_limit_mb, an input that drives the process's peak
// memory past kPeakLimitMb fails: a few hostile bytes must not cost
// gigabytes, even where they end in a clean error.
//
// Inputs are kept as hex text, since the repository holds no binary files:
// pairs of hex digits, blanks and line breaks between them ignored, and
// "#" starting a comment to the end of the line (what the input found).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#if defined(__unix__)
#include <sys/resource.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The fuzz runs' memory cap (tests/fuzz/run.sh).
constexpr long kPeakLimitMb = 512;

// The process's peak resident memory so far in MB; 0 where it cannot be had.
long PeakMb() {
#if defined(__unix__)
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) == 0) return usage.ru_maxrss / 1024;
#endif
  return 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool DecodeHex(const std::string& text, std::vector<std::uint8_t>& bytes) {
  int high = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  return high < 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path given = argv[i];
    if (std::filesystem::is_directory(given)) {
      for (const auto& entry : std::filesystem::directory_iterator(given))
        if (entry.path().extension() == ".hex") files.push_back(entry.path());
    } else {
      files.push_back(given);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no kept inputs found\n");
    return 1;
  }
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::uint8_t> bytes;
    if (!in || !DecodeHex(text.str(), bytes)) {
      std::fprintf(stderr, "%s: not hex text\n", file.c_str());
      return 1;
    }
    std::printf("%s (%zu bytes)\n", file.filename().c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    if (PeakMb() > kPeakLimitMb) {
      std::fprintf(stderr, "%s: the peak memory reached %ld MB, more than the %ld MB allowed\n",
                   file.c_str(), PeakMb(), kPeakLimitMb);
      return 1;
    }
  }
  std::printf("%zu kept inputs replayed\n", files.size());
  return 0;
}

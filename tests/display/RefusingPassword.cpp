// A stand-in for the system's password-verification library that refuses
// every password, noting each call in the file named by QV_TEST_PASSWORD_LOG.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) std::int32_t VerifyScreenSavePwd(
    std::uint32_t window) {
  if (const char* log = std::getenv("QV_TEST_PASSWORD_LOG")) {
    if (std::FILE* file = std::fopen(log, "a")) {
      std::fprintf(file, "refused %u\n", window);
      std::fclose(file);
    }
  }
  return 0;
}

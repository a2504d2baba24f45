// Stand-ins for the system's password libraries, built in several variants
// (see CMakeLists.txt): a verification library answering yes or no, a change
// library that records its arguments, and libraries lacking their entry
// points. Each writes what it was given to the file named by an environment
// variable, so a test can check the arguments, and notes when it is loaded
// and released.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#define QV_EXPORT extern "C" __declspec(dllexport)
#define QV_SYSTEM_CALL __stdcall
#else
#define QV_EXPORT extern "C" __attribute__((visibility("default")))
#define QV_SYSTEM_CALL
#endif

namespace {

void Record(const char* variable, const char* text) {
  const char* fileName = std::getenv(variable);
  if (!fileName || !*fileName) return;
  if (std::FILE* f = std::fopen(fileName, "ab")) {
    std::fputs(text, f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

// Loading and releasing are recorded too, so a test sees whether the
// library was loaded at all and whether it was given back.
__attribute__((constructor)) void RecordLoad() { Record("QV_TEST_LOAD_LOG", "loaded"); }
__attribute__((destructor)) void RecordRelease() { Record("QV_TEST_LOAD_LOG", "released"); }

}  // namespace

#if defined(QV_TEST_VERIFY_ANSWER)
// Answers with more than the low byte set, so only the low byte may count.
QV_EXPORT std::int32_t QV_SYSTEM_CALL VerifyScreenSavePwd(std::uint32_t window) {
  char line[64];
  std::snprintf(line, sizeof line, "%u", window);
  Record("QV_TEST_VERIFY_LOG", line);
  return static_cast<std::int32_t>(QV_TEST_VERIFY_ANSWER);
}
#endif

#if defined(QV_TEST_CHANGE_RECORDER)
QV_EXPORT std::int32_t QV_SYSTEM_CALL PwdChangePasswordA(const char* provider, std::uint32_t window,
                                          std::int32_t reserved1, std::int32_t reserved2) {
  char line[256];
  std::snprintf(line, sizeof line, "%s %u %d %d", provider ? provider : "(null)", window, reserved1,
                reserved2);
  Record("QV_TEST_CHANGE_LOG", line);
  return 1;
}
#endif

#if defined(QV_TEST_NO_ENTRY)
// A library that loads but offers none of the entry points asked for.
QV_EXPORT int SomethingElse() { return 0; }
#endif

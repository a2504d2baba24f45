// ShellExecute with a stand-in xdg-open on the path: what arrives is one
// argument vector, untouched by any shell; without xdg-open it fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/core/ShellApi.h"
#include "support/Poll.h"
#include "support/TempEnv.h"

namespace qv {
namespace {

// Opens the file in binary mode so the NUL separators the script writes survive into the returned
// string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Puts a shell script named xdg-open first on PATH; it records every argument it gets,
// NUL-terminated, into the file at record.
struct ShellExecuteTest : ::testing::Test {
  test::TempEnv env;
  std::string bin, record;
  void SetUp() override {
    bin = env.Root() + "/bin";
    record = env.Root() + "/args";
    mkdir(bin.c_str(), 0755);
    // Writes each argument followed by a NUL byte, then renames the file
    // into place so the test never reads half of it.
    test::WriteFileBytes(bin + "/xdg-open",
                         "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record +
                             ".part'\nmv '" + record + ".part' '" + record + "'\n");
    // Without the execute bit, the PATH lookup could not run the script.
    chmod((bin + "/xdg-open").c_str(), 0755);
    // The script's folder comes first so it wins over any system xdg-open; /usr/bin and /bin stay
    // so the script's own mv resolves.
    env.SetVariable("PATH", bin + ":/usr/bin:/bin");
  }
  // Waits up to ten seconds for the renamed record to appear, then deletes it so the next call
  // waits for a fresh launch.
  std::string Received() {
    EXPECT_TRUE(test::WaitUntil([&] { return access(record.c_str(), F_OK) == 0; },
                                std::chrono::seconds(10)));
    std::string got = ReadAll(record);
    unlink(record.c_str());
    return got;
  }
};

TEST_F(ShellExecuteTest, ArgumentsArriveAsOneVectorUninterpreted) {
  const std::string folder = env.Root() + "/pics";
  mkdir(folder.c_str(), 0755);
  // Quotes, $( ), backticks and a semicolon would all change meaning if a shell parsed this name.
  const std::string tricky = folder + "/my \"best\" 'pano' $(touch PWNED) `id` ;.jpg";
  test::WriteFileBytes(tricky, "x");
  EXPECT_GT(ShellExecute(0, "open", tricky, "", "", SW_SHOWNORMAL), 32);
  // Exactly one argument arrives: the name byte for byte plus its terminating NUL.
  EXPECT_EQ(Received(), tricky + std::string(1, '\0'));

  const std::string address = "http://www.quindle.example/?q=$(id)&x='1'";
  EXPECT_GT(ShellExecute(0, "open", address, "", "", SW_SHOWMAXIMIZED), 32);
  EXPECT_EQ(Received(), address + std::string(1, '\0'));
  EXPECT_GT(ShellExecute(0, "", address, "", "", SW_SHOWNORMAL), 32) << "no verb is open";
  // Consumes this launch's record so it cannot satisfy the next Received.
  Received();

  // A relative name with a leading "-" cannot pass for an option.
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(folder.c_str()), 0);
  test::WriteFileBytes("--help me.png", "x");
  std::intptr_t result = ShellExecute(0, "open", "--help me.png", "", "", SW_SHOWNORMAL);
  EXPECT_GT(result, 32);
  // The "./" prefix keeps the name from starting with "-".
  EXPECT_EQ(Received(), std::string("./--help me.png") + '\0');
  EXPECT_EQ(access("PWNED", F_OK), -1) << "no shell ran the name";
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(ShellExecuteTest, FailuresAreThirtyTwoOrLess) {
  const std::string file = env.Root() + "/photo.jpg";
  test::WriteFileBytes(file, "x");
  // A missing file, the verb "print" and an empty name each return 32 or less.
  EXPECT_LE(ShellExecute(0, "open", env.Root() + "/missing.jpg", "", "", SW_SHOWNORMAL), 32);
  EXPECT_LE(ShellExecute(0, "print", file, "", "", SW_SHOWNORMAL), 32);
  EXPECT_LE(ShellExecute(0, "open", "", "", "", SW_SHOWNORMAL), 32);
  env.SetVariable("PATH", env.Root() + "/nowhere");
  EXPECT_LE(ShellExecute(0, "open", file, "", "", SW_SHOWNORMAL), 32) << "no xdg-open";
  EXPECT_LE(ShellExecute(0, "open", "http://www.quindle.example/", "", "", SW_SHOWNORMAL), 32);
}

}  // namespace
}  // namespace qv

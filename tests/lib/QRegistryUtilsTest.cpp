/*
 * Checks ReadCommonSetting against a registry that TRegistry fills inside the temporary
 * environment. The lookups ignore case and return "" for a missing section or value or for a value
 * that is not text. With nothing stored, reading returns "" and creates no key.
 */
#include <gtest/gtest.h>

#include "lib/QRegistryUtils.h"
#include "support/TempEnv.h"

namespace qv {
namespace {

class ReadCommonSettingTest : public test::TempEnvTest {};

TEST_F(ReadCommonSettingTest, ReadsTheSectionKey) {
  {
    // The writer lives only in this block, so the reads below run with no TRegistry of the test
    // still open.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Quindle\\Common", true));
    registry.WriteString("Vorlune_Path", "/usr/share/pictures/");
    registry.WriteInteger("Number", 5);
    // The leading backslash makes the path start from the root. Sub is created beside the values
    // written above, not below the open key.
    ASSERT_TRUE(registry.OpenKey("\\Software\\Quindle\\Common\\Sub", true));
    registry.WriteString("Inner", "deep");
  }
  EXPECT_EQ(ReadCommonSetting("Common", "", "Vorlune_Path"), "/usr/share/pictures/");
  EXPECT_EQ(ReadCommonSetting("COMMON", "", "vorlune_path"), "/usr/share/pictures/");
  EXPECT_EQ(ReadCommonSetting("Common", "Sub", "Inner"), "deep");
  EXPECT_EQ(ReadCommonSetting("Common", "", "Missing"), "");
  EXPECT_EQ(ReadCommonSetting("Common", "", "Number"), "") << "a value that is not text";
  EXPECT_EQ(ReadCommonSetting("Elsewhere", "", "Vorlune_Path"), "");
  EXPECT_EQ(ReadRegistryString("Software\\Quindle\\Common", "Vorlune_Path"),
            "/usr/share/pictures/");
}

TEST_F(ReadCommonSettingTest, NothingThereGivesEmptyAndCreatesNothing) {
  EXPECT_EQ(ReadCommonSetting("Common", "", "Vorlune_Path"), "");
  // KeyExists shows that a read that finds nothing leaves no key behind.
  EXPECT_FALSE(TRegistry().KeyExists("Software\\Quindle\\Common"));
  test::WriteFileBytes(Env.ConfigHome() + "/quindle", "");  // not even a folder
  // A file where the config folder would be must still give "" rather than fail.
  EXPECT_EQ(ReadCommonSetting("Common", "", "Vorlune_Path"), "");
}

}  // namespace
}  // namespace qv

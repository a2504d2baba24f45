/*
 * Table-driven tests of the text-to-integer conversion in SysUtils.h. TryStrToInt must return
 * nullopt exactly where StrToInt throws EConvertError. The table covers decimal and hexadecimal
 * forms with "$", "x" and "0x" prefixes, signs, leading spaces and the 32-bit range. The file also
 * checks that UpperCase, LowerCase and SameText change only ASCII letters.
 */
#include <gtest/gtest.h>

#include "platform/core/SysUtils.h"

namespace qv {
namespace {

struct TConversionCase {
  const char* Text;
  // nullopt marks text that must be refused.
  std::optional<std::int32_t> Expected;
};

// Decimal text is refused one step past either end of the int32 range. Hexadecimal is read as 32
// raw bits and then negated by a leading minus, so "$FFFFFFFF" is -1 and "-$FFFFFFFF" is -(-1) =
// 1.
const TConversionCase ConversionCases[] = {
    {"0", 0},
    {"1234", 1234},
    {"   1234", 1234},
    {"+7", 7},
    {"-7", -7},
    {"007", 7},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"$1F", 31},
    {"x1f", 31},
    {"X1F", 31},
    {"0x1F", 31},
    {"0X1f", 31},
    {"-$10", -16},
    {"$7FFFFFFF", 2147483647},
    {"$80000000", INT32_MIN},  // hexadecimal is taken bit for bit
    {"$FFFFFFFF", -1},
    {"-$FFFFFFFF", 1},
    {"$00000000FF", 255},  // leading zeros do not count towards the 32 bits
    {"$100000000", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"-", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"1234 ", std::nullopt},  // nothing may follow the digits
    {"12a", std::nullopt},
    {"abc", std::nullopt},
    {"--1", std::nullopt},
    {"+-1", std::nullopt},
    {"- 1", std::nullopt},
    {"\t1", std::nullopt},  // only spaces are skipped
    {"1.0", std::nullopt},
    {"1e3", std::nullopt},
    {"$G", std::nullopt},
    {"0x-1", std::nullopt},
};

TEST(IntegerConversion, FollowsTheTable) {
  for (const auto& c : ConversionCases) {
    SCOPED_TRACE(std::string("text '") + c.Text + "'");
    EXPECT_EQ(TryStrToInt(c.Text), c.Expected);
    // Each row drives both functions, so they cannot disagree on any row.
    if (c.Expected) {
      EXPECT_EQ(StrToInt(c.Text), *c.Expected);
    } else {
      EXPECT_THROW(StrToInt(c.Text), EConvertError);
    }
  }
}

TEST(IntegerConversion, FailureNamesTheText) {
  try {
    StrToInt("12a");
    FAIL() << "no error raised";
  } catch (const EConvertError& e) {
    // The message quotes the rejected text in single quotes.
    EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
  }
}

// Bytes above 0x7F pass through untouched. So the two-byte accented letters keep their case, and
// SameText treats them as different.
TEST(TextCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpperCase("abc-xyz \xc3\xa9"), "ABC-XYZ \xc3\xa9");
  EXPECT_EQ(LowerCase("ABC-XYZ \xc3\x89"), "abc-xyz \xc3\x89");
  EXPECT_TRUE(SameText("Software\\Quindle", "SOFTWARE\\quindle"));
  EXPECT_FALSE(SameText("abc", "abcd"));
  EXPECT_FALSE(SameText("\xc3\xa9", "\xc3\x89"));
}

}  // namespace
}  // namespace qv

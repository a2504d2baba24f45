/*
 * Table tests of text and rectangle helpers: TextToBool and its round trip through BoolToText,
 * ReplaceText, the signed RectWidth and RectHeight, and TrimChars with TrimRightChars.
 */
#include <gtest/gtest.h>

#include "lib/QRoutine.h"

namespace qv {
namespace {

// Only the exact texts "yes", "true" and "-1" give true, and "no", "false" and "0" give false,
// without regard to case. Anything else, such as "1", padded text, "", "T" or "00", returns
// Default.
TEST(TextToBool, Table) {
  struct TCase {
    const char* Text;
    bool Default;
    bool Expected;
  };
  const TCase cases[] = {
      {"yes", false, true},   {"Yes", false, true},    {"TRUE", false, true},
      {"True", false, true},  {"-1", false, true},     {"No", true, false},
      {"false", true, false}, {"FALSE", true, false},  {"0", true, false},
      {"1", false, false},    {"1", true, true},       {" true", false, false},
      {" true", true, true},  {"true ", false, false}, {"", false, false},
      {"", true, true},       {"T", true, true},       {"On", false, false},
      {"00", true, true},     {"-0", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.Text + "' default " + (c.Default ? "true" : "false"));
    EXPECT_EQ(TextToBool(c.Text, c.Default), c.Expected);
  }
}

TEST(BoolToText, RoundTrip) {
  EXPECT_EQ(BoolToText(true), "True");
  EXPECT_EQ(BoolToText(false), "False");
  for (bool value : {true, false}) {
    // The default is the opposite of the value, so a pass needs BoolToText's text to be recognised
    // rather than fall back to the default.
    EXPECT_EQ(TextToBool(BoolToText(value), !value), value);
  }
}

// Matching continues after each inserted text, so "aaa" gives "aa" and a replacement that contains
// the pattern cannot loop. An empty pattern leaves the text unchanged.
TEST(ReplaceText, Table) {
  struct TCase {
    const char* Text;
    const char* Old;
    const char* New;
    bool CaseSensitive;
    const char* Expected;
  };
  const TCase cases[] = {
      {"*.jpg,*.png,*.gif", ",", ";", false, "*.jpg;*.png;*.gif"},
      {"aAaA", "a", "b", false, "bbbb"},
      {"aAaA", "a", "b", true, "bAbA"},
      {"aaa", "aa", "a", false, "aa"},  // no rescan of replaced text
      {"abab", "ab", "abab", false, "abababab"},
      {"abc", "", "x", false, "abc"},
      {"", "a", "b", false, ""},
      {"Hello World", "WORLD", "there", false, "Hello there"},
      {"Hello World", "WORLD", "there", true, "Hello World"},
      {"x,y", ",", "", false, "xy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ReplaceText(c.Text, c.Old, c.New, c.CaseSensitive), c.Expected);
  }
}

// Width is Right minus Left and height is Bottom minus Top, with no swapping or clamping. For
// example {10, 0, 4, 0} gives 4 - 10 = -6.
TEST(RectSizes, SignedAndUnclamped) {
  EXPECT_EQ(RectWidth(TRect{10, 0, 4, 0}), -6);
  EXPECT_EQ(RectHeight(TRect{0, 3, 0, 10}), 7);
  EXPECT_EQ(RectHeight(TRect{0, 10, 0, 3}), -7);
  EXPECT_EQ(RectWidth(TRect{-5, 0, 5, 0}), 10);
  // Extreme coordinates wrap as 32-bit arithmetic does, without overflow.
  EXPECT_EQ(RectWidth(TRect{INT32_MIN, 0, INT32_MAX, 0}), -1);
}

// Only set characters at the chosen ends go, so the inner ", " stays. Text made wholly of set
// characters becomes "".
TEST(TrimChars, Table) {
  const TCharSet punctuation{' ', ',', '.'};
  struct TCase {
    const char* Text;
    bool AtStart, AtEnd;
    const char* Expected;
  };
  const TCase cases[] = {
      {" ,Hello, world. ,", true, true, "Hello, world"},
      {" ,Hello, ", false, true, " ,Hello"},
      {" ,Hello, ", true, false, "Hello, "},
      {" ,Hello, ", false, false, " ,Hello, "},
      {" ,. ", true, true, ""},
      {"", true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TrimChars(c.Text, punctuation, c.AtStart, c.AtEnd), c.Expected);
  }
  EXPECT_EQ(TrimRightChars("Hello, ", punctuation), "Hello");
  TCharSet high;
  // '\xff' checks that a byte above 127, which is negative where char is signed, is still found in
  // the set.
  high.Include('\xff');
  EXPECT_EQ(TrimRightChars("a\xff\xff", high), "a");
  // An empty set trims nothing.
  EXPECT_EQ(TrimRightChars("a", TCharSet{}), "a");
}

}  // namespace
}  // namespace qv

/*
 * Tests the registry-export text format in RegHive.h. ParseHive turns text into a THive of keys
 * with typed values. FormatHive writes it back as REGEDIT4 with CRLF line ends, and FindKey,
 * FindValue and KeyExists ignore case. The tests cover exact round-trips, lenient spacing,
 * comments and continuations, other editors' encodings, syntax errors that name their line, and a
 * randomized damage run that must never crash.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/core/RegHive.h"

namespace qv {
namespace {

// A hive as an export of the registry editor writes it, with every kind of
// value the program meets and one it does not use (hex(7)).
const char* const ExportedHive =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Quindle]\r\n"
    "@=\"default text\"\r\n"
    "\"Path\"=\"C:\\\\Pictures\\\\\\\"quoted\\\"\"\r\n"
    "\"Count\"=dword:0000002a\r\n"
    "\"Expand\"=hex(2):25,55,53,45,52,50,52,4f,46,49,4c,45,25,5c,50,69,63,74,75,72,65,\\\r\n"
    "  73,00\r\n"
    "\"Multi\"=hex(7):61,00,62,00,00\r\n"
    "\"Bytes\"=hex:01,02,ff\r\n"
    "\r\n";

TEST(RegHive, ParsesAnExport) {
  THive hive = ParseHive(ExportedHive);
  // Only the two keys in the text appear; parsing adds no parent keys.
  ASSERT_EQ(hive.Keys.size(), 2u);
  // Lookup ignores case, but Path keeps the spelling from the text.
  THiveKey* key = hive.FindKey("hkey_current_user\\SOFTWARE\\quindle");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Path, "HKEY_CURRENT_USER\\Software\\Quindle");
  ASSERT_NE(key->FindValue(""), nullptr);
  EXPECT_EQ(key->FindValue("")->AsText(), "default text");
  // Inside quotes, "\\\\" becomes one backslash and "\\\"" a quote.
  EXPECT_EQ(key->FindValue("path")->AsText(), "C:\\Pictures\\\"quoted\"");
  EXPECT_EQ(key->FindValue("COUNT")->Type, REG_DWORD);
  // dword:0000002a is hexadecimal 2a, which is 42. DwordData builds the bytes compared against.
  EXPECT_EQ(key->FindValue("COUNT")->Data, DwordData(42));
  EXPECT_EQ(key->FindValue("Expand")->Type, REG_EXPAND_SZ);
  // hex(2) holds text bytes ending in a zero byte, and AsText returns the text without that zero
  // byte.
  EXPECT_EQ(key->FindValue("Expand")->AsText(), "%USERPROFILE%\\Pictures");
  // An unused type is kept by its number.
  EXPECT_EQ(key->FindValue("Multi")->Type, 7u);
  EXPECT_EQ(key->FindValue("Bytes")->Data, "\x01\x02\xff");
}

TEST(RegHive, WritesBackWhatItRead) {
  // Byte equality means the formatter reproduces key order, value order, name case and escapes. It
  // also reproduces where the long hex(2) list wraps, with its two-space indent.
  EXPECT_EQ(FormatHive(ParseHive(ExportedHive)), ExportedHive);
}

TEST(RegHive, ToleratesLineEndsBlanksAndComments) {
  // The parser accepts a blank line before the header, ';' comments, spaces around '=' and after a
  // value, an upper-case "DWORD", and spaces after commas. It also accepts a continuation ending
  // in a backslash before a bare LF.
  THive hive = ParseHive(
      "\nREGEDIT4\n; a comment\n[HKEY_CURRENT_USER\\A]\n  \"x\" = \"1\"  \n\"y\"=DWORD:FF\n"
      "\"z\"=hex(2):41, 42,\\\n    43,00\n");
  THiveKey* key = hive.FindKey("HKEY_CURRENT_USER\\A");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->FindValue("x")->AsText(), "1");
  EXPECT_EQ(key->FindValue("y")->Data, DwordData(255));
  EXPECT_EQ(key->FindValue("z")->AsText(), "ABC");
  // Empty or blank text gives an empty hive rather than a missing-header error.
  EXPECT_TRUE(ParseHive("").Keys.empty());
  EXPECT_TRUE(ParseHive("\r\n  \r\n").Keys.empty());
}

TEST(RegHive, TextWithLineBreaksSurvivesARewrite) {
  THive hive;
  // A REG_SZ with line breaks cannot fit in a one-line quoted string, so FormatHive writes it as
  // hex(1). Parsing that hex(1) form gives the same text back.
  hive.CreateKey("HKEY_CURRENT_USER\\A").SetValue("Lines", REG_SZ, TextData("one\r\ntwo\nthree"));
  const String text = FormatHive(hive);
  EXPECT_NE(text.find("\"Lines\"=hex(1):"), String::npos);
  THive again = ParseHive(text);
  EXPECT_EQ(again.FindKey("HKEY_CURRENT_USER\\A")->FindValue("Lines")->AsText(),
            "one\r\ntwo\nthree");
}

TEST(RegHive, LongByteListsAreWrapped) {
  THive hive;
  // 300 bytes take about 900 characters as hex, so the list must wrap onto continuation lines.
  hive.CreateKey("HKEY_CURRENT_USER\\A").SetValue("Big", REG_BINARY, String(300, 'x'));
  const String text = FormatHive(hive);
  size_t longest = 0, start = 0;
  // Every CRLF-terminated line is measured; text after the last CRLF is not.
  for (size_t end = text.find("\r\n"); end != String::npos; end = text.find("\r\n", start)) {
    longest = std::max(longest, end - start);
    start = end + 2;
  }
  EXPECT_LE(longest, 80u);
  EXPECT_EQ(ParseHive(text).FindKey("HKEY_CURRENT_USER\\A")->FindValue("Big")->Data,
            String(300, 'x'));
}

TEST(RegHive, CreateKeyAddsMissingParentsBelowTheRoot) {
  THive hive;
  // The parents below the hive root are created first, so there are three keys and none for
  // "HKEY_CURRENT_USER" itself. The same path in another case adds nothing.
  hive.CreateKey("HKEY_CURRENT_USER\\Software\\Quindle\\Common");
  ASSERT_EQ(hive.Keys.size(), 3u);
  EXPECT_EQ(hive.Keys[0].Path, "HKEY_CURRENT_USER\\Software");
  EXPECT_EQ(hive.Keys[2].Path, "HKEY_CURRENT_USER\\Software\\Quindle\\Common");
  hive.CreateKey("HKEY_CURRENT_USER\\SOFTWARE\\quindle\\common");
  EXPECT_EQ(hive.Keys.size(), 3u);
  EXPECT_TRUE(hive.KeyExists("HKEY_CURRENT_USER\\software"));
  // KeyExists compares whole path components, so a prefix of a name does not match.
  EXPECT_FALSE(hive.KeyExists("HKEY_CURRENT_USER\\Soft"));
}

TEST(RegHive, ValueNamesKeepTheirFirstCase) {
  THiveKey key;
  key.Path = "K";
  key.SetValue("Speed", REG_SZ, TextData("1"));
  // A name that differs only in case replaces the data but keeps the stored spelling. Deleting a
  // name that is already gone returns false.
  key.SetValue("SPEED", REG_SZ, TextData("2"));
  ASSERT_EQ(key.Values.size(), 1u);
  EXPECT_EQ(key.Values[0].Name, "Speed");
  EXPECT_EQ(key.Values[0].AsText(), "2");
  EXPECT_TRUE(key.DeleteValue("speed"));
  EXPECT_FALSE(key.DeleteValue("speed"));
}

struct TBadHive {
  const char* Text;
  // This is the 1-based line number the EHiveSyntaxError must report.
  int Line;
};

// The same hive as other editors save it: UTF-8 with a byte-order mark,
// lines ending in a lone CR, and the registry editor's UTF-16 export, whose
// hex forms of texts are UTF-16 too. Each reads as the REGEDIT4 text does.
TEST(RegHive, ReadsTheEncodingsOfOtherEditors) {
  // Each character is paired with a zero byte after a byte-order mark. This is correct only for
  // the ASCII text it is given.
  auto utf16 = [](const String& text, bool little) {
    String bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : text) bytes += little ? String{c, '\0'} : String{'\0', c};
    return bytes;
  };
  const String body =
      "\r\n[HKEY_CURRENT_USER\\Software\\Quindle]\r\n\"Speed\"=\"42\"\r\n"
      "\"Count\"=dword:0000002a\r\n";
  // In the version 5 form, the hex(2) bytes are UTF-16 with a two-byte terminator. They must parse
  // to the same value as the 8-bit form.
  const String regedit4 = "REGEDIT4\r\n" + body + "\"Expand\"=hex(2):25,41,25,00\r\n\r\n";
  const String version5 = "Windows Registry Editor Version 5.00\r\n" + body +
                          "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n\r\n";
  String crOnly = regedit4;
  // Erasing the LF after each CR leaves lone CRs. Each search starts from the front, which works
  // because no CRLF remains before the point just erased.
  for (size_t at; (at = crOnly.find("\r\n")) != String::npos;) crOnly.erase(at + 1, 1);
  // Every encoding must format to exactly the bytes the plain REGEDIT4 text formats to.
  const String expected = FormatHive(ParseHive(regedit4));
  for (const auto& [name, bytes] : std::vector<std::pair<String, String>>{
           {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + regedit4},
           {"CR line ends", crOnly},
           {"UTF-16 export, little endian", utf16(version5, true)},
           {"UTF-16 export, big endian", utf16(version5, false)},
           {"version 5 header in 8-bit text", version5}}) {
    THive hive;
    // The catch lets a refused encoding report its name and lets the remaining encodings still
    // run.
    try {
      hive = ParseHive(bytes);
    } catch (const EHiveSyntaxError& e) {
      ADD_FAILURE() << name << ": " << e.Message();
      continue;
    }
    EXPECT_EQ(FormatHive(hive), expected) << name;
  }
}

TEST(RegHive, RejectsWhatIsNotAHiveNamingTheLine) {
  const TBadHive cases[] = {
      {"\xFF\xFEW", 1},  // UTF-16 cut in the middle of a character
      {"garbage", 1},
      {"REGEDIT4\n\"a\"=\"1\"\n", 2},  // a value before any key
      {"REGEDIT4\n[A]\n\"a\"=\"1\n", 3},
      {"REGEDIT4\n[A]\n\"a\"\"1\"\n", 3},
      {"REGEDIT4\n[A]\n\"a\"=\"1\" junk\n", 3},
      {"REGEDIT4\n[A]\n\"a\"=dword:\n", 3},
      {"REGEDIT4\n[A]\n\"a\"=dword:123456789\n", 3},
      {"REGEDIT4\n[A]\n\"a\"=dword:12xy\n", 3},
      {"REGEDIT4\n[A]\n\"a\"=hex:1g\n", 3},
      {"REGEDIT4\n[A]\n\"a\"=hex:01,\n", 3},
      {"REGEDIT4\n[A]\n\"a\"=hex(2:41\n", 3},
      {"REGEDIT4\n[A]\n\"a\"=hex:41,\\\n", 3},
      {"REGEDIT4\n[A]\n\"a\"=-\n", 3},
      {"REGEDIT4\n[A\n", 2},
      {"REGEDIT4\n[]\n", 2},
      {"REGEDIT4\n[-A]\n", 2},
      {"REGEDIT4\n[A]\nplain words\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      ParseHive(c.Text);
      ADD_FAILURE() << "parsed";
    } catch (const EHiveSyntaxError& e) {
      EXPECT_EQ(e.Line, c.Line) << e.Message();
    }
  }
  // The explicit length of 23 keeps the embedded NUL in the string. A NUL inside a quoted value
  // must be refused on its own line.
  const String withNul("REGEDIT4\n[A]\n\"a\"=\"x\0y\"\n", 23);
  try {
    ParseHive(withNul);
    ADD_FAILURE() << "parsed a NUL byte";
  } catch (const EHiveSyntaxError& e) {
    EXPECT_EQ(e.Line, 3);
  }
}

// Damaged hives (bytes changed, cut short, lines repeated) either parse or
// raise EHiveSyntaxError; whatever parses writes back to a text that parses
// to the same hive.
TEST(RegHive, DamagedTextNeverCrashes) {
  const String original = ExportedHive;
  // A fixed seed makes all 3000 rounds identical on every run, so a failure can be reproduced.
  std::mt19937 generator(20261212);
  const char replacements[] = {'\0', '\n', '\r', '"', '\\', '[', ']', '=', ',', ':', '@', 'x', ' '};
  for (int round = 0; round < 3000; ++round) {
    String text = original;
    // Each round makes one to four edits. An edit replaces a byte with a syntax character, cuts
    // the text at a position, or repeats up to 39 bytes in place.
    const int edits = 1 + static_cast<int>(generator() % 4);
    // The loop stops once a cut empties the text, since taking a value modulo a size of 0 is
    // undefined.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = generator() % text.size();
      switch (generator() % 3) {
        case 0:
          text[at] = replacements[generator() % sizeof replacements];
          break;
        case 1:
          text.resize(at);
          break;
        default:
          text.insert(at, text.substr(at, generator() % 40));
      }
    }
    try {
      const String written = FormatHive(ParseHive(text));
      // Formatting must be stable: re-parsing formatted output and formatting it again gives the
      // same text. On failure, the damaged input is printed.
      EXPECT_EQ(FormatHive(ParseHive(written)), written) << testing::PrintToString(text);
    } catch (const EHiveSyntaxError& e) {
      // Even damaged input gets a real line number.
      EXPECT_GE(e.Line, 1);
    }
  }
}

}  // namespace
}  // namespace qv

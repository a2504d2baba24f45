// Key symbols become the virtual-key codes the show's handlers compare.
#include <gtest/gtest.h>

#include "platform/ui/KeyCodes.h"

namespace qv {
namespace {

// Each case gives an X keysym, the virtual-key code expected from VirtualKeyFromKeysym and a label
// naming the key.
TEST(KeyCodesTest, KeysymsGiveVirtualKeys) {
  struct Case {
    unsigned keysym;
    std::uint16_t code;
    const char* what;
  };
  // The cases pin the mapping rules: both cases of a letter give its capital, '!' gives the code
  // of its digit key, left and right modifiers share one code, keypad Enter matches Return, a key
  // with no code of its own gives 0xFF and 0 gives 0.
  const Case cases[] = {
      {'c', 0x43, "lower-case letter as its capital"},
      {'C', 0x43, "upper-case letter"},
      {'n', 0x4E, "N"},
      {'d', 0x44, "D"},
      {'s', 0x53, "S"},
      {'z', 0x5A, "last letter"},
      {'0', 0x30, "digit"},
      {'!', 0x31, "shifted digit"},
      {0xffbe, VK_F1, "F1"},
      {0xffc9, 0x7B, "F12"},
      {0xff51, VK_LEFT, "Left"},
      {0xff54, VK_DOWN, "Down"},
      {0xffe1, VK_SHIFT, "left Shift alone"},
      {0xffe2, VK_SHIFT, "right Shift alone"},
      {0xffe3, VK_CONTROL, "left Ctrl alone"},
      {0xffe4, VK_CONTROL, "right Ctrl alone"},
      {0xffe9, VK_MENU, "left Alt alone"},
      {0xfe03, VK_MENU, "AltGr alone"},
      {0xff1b, VK_ESCAPE, "Escape"},
      {0xff0d, VK_RETURN, "Return"},
      {0xff8d, VK_RETURN, "keypad Enter"},
      {0x20, VK_SPACE, "Space"},
      {0xffb7, 0x67, "keypad 7"},
      {';', VK_OEM_1, "semicolon"},
      {'[', VK_OEM_4, "bracket"},
      {'\'', VK_OEM_7, "quote"},
      {0x00e9, 0xFF, "a key without a code of its own (e acute)"},
      {0, 0, "no key"},
  };
  // The label is streamed into the failure message so a miss names its key.
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.code) << c.what;
}

}  // namespace
}  // namespace qv

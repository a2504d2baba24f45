/*
 * Wraps xkbcommon. The constructor makes a context, and Load compiles the keymap that the
 * compositor shares through a file descriptor and builds a state for it. Modifiers feeds the
 * compositor's masks into that state, and Symbol and the modifier queries read it. Until a Load
 * succeeds, Symbol returns 0 and every modifier reads as inactive.
 */
#include "platform/ui/wayland/KeyboardMap.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

namespace qv::ui::wayland {

// A keymap larger than this is no keyboard's.
constexpr std::uint32_t kMostKeymapBytes = 16u << 20;

KeyboardMap::KeyboardMap() : FContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

KeyboardMap::~KeyboardMap() {
  if (FState) xkb_state_unref(FState);
  if (FKeymap) xkb_keymap_unref(FKeymap);
  if (FContext) xkb_context_unref(FContext);
}

bool KeyboardMap::Load(int fd, std::uint32_t size) {
  // A missing context, an empty map or one over 16 MiB is refused before mapping, and any earlier
  // keymap stays in use.
  if (!FContext || size == 0 || size > kMostKeymapBytes) return false;
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (text == MAP_FAILED) return false;
  // The text ends with a zero byte inside the size.
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(FContext, static_cast<const char*>(text),
                                                  size - 1, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
  // The text is unmapped right after compiling, whether or not compiling succeeded.
  munmap(text, size);
  if (!keymap) return false;
  xkb_state* state = xkb_state_new(keymap);
  if (!state) {
    xkb_keymap_unref(keymap);
    return false;
  }
  // The old pair is released only after the new keymap and state both exist, so a failed Load
  // keeps the previous layout.
  if (FState) xkb_state_unref(FState);
  if (FKeymap) xkb_keymap_unref(FKeymap);
  FKeymap = keymap;
  FState = state;
  return true;
}

void KeyboardMap::Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                            std::uint32_t group) {
  // The group goes in as the locked layout, with the depressed and latched layouts set to 0.
  if (FState) xkb_state_update_mask(FState, depressed, latched, locked, 0, 0, group);
}

// For example, evdev code 30 is looked up as XKB keycode 38.
std::uint32_t KeyboardMap::Symbol(std::uint32_t key) const {
  // Evdev codes are 8 below XKB's.
  return FState ? xkb_state_key_get_one_sym(FState, key + 8) : 0;
}

bool KeyboardMap::Active(const char* modifier) const {
  return FState &&
         xkb_state_mod_name_is_active(FState, modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
}

bool KeyboardMap::Shift() const { return Active(XKB_MOD_NAME_SHIFT); }
bool KeyboardMap::Ctrl() const { return Active(XKB_MOD_NAME_CTRL); }
bool KeyboardMap::Alt() const { return Active(XKB_MOD_NAME_ALT); }

}  // namespace qv::ui::wayland

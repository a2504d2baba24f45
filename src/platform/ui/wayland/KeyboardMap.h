// The seat's keyboard layout, as the compositor sends it: key codes to key
// symbols (the same numbers as X11's, so the forms' key table serves both)
// and the modifiers' state.
#pragma once
#include <cstdint>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace qv::ui::wayland {

class KeyboardMap {
 public:
  KeyboardMap();
  ~KeyboardMap();
  KeyboardMap(const KeyboardMap&) = delete;
  KeyboardMap& operator=(const KeyboardMap&) = delete;

  // The compositor's keymap in XKB's text form, in a descriptor to map;
  // false when it cannot be read (the keys are then unknown).
  bool Load(int fd, std::uint32_t size);
  void Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                 std::uint32_t group);
  // The symbol of a key pressed now (evdev code); 0 without a keymap.
  std::uint32_t Symbol(std::uint32_t key) const;
  bool Shift() const;
  bool Ctrl() const;
  bool Alt() const;

 private:
  bool Active(const char* modifier) const;
  xkb_context* FContext = nullptr;
  xkb_keymap* FKeymap = nullptr;
  xkb_state* FState = nullptr;
};

}  // namespace qv::ui::wayland

// Windows a test makes as a screen-saver host would: a window to draw in,
// placed inside a container so that it is not a direct child of the root
// (as XSecureLock's is not), with a background colour of the test's choice.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "support/XServer.h"

namespace qv::test {

class HostWindow {
 public:
  // A width x height window at (x, y) of the root, inside a container of
  // its own; background as 0xRRGGBB. Not mapped yet. An input-only window
  // (no background, nothing can be drawn in it) when inputOnly is true.
  HostWindow(const std::string& displayName, int x, int y, int width, int height,
             std::uint32_t background, bool inputOnly = false);
  ~HostWindow();  // destroys what is left
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  XWindow Id() const { return FWindow; }
  int X() const { return FX; }
  int Y() const { return FY; }
  void Map();
  void Unmap();
  void Resize(int width, int height);
  void Destroy();
  // Paints the window's background over all of it.
  void Clear();

 private:
  void* FDisplay;  // Display*
  XWindow FContainer = 0, FWindow = 0;
  int FX, FY;
};

// Whether a client can take the keyboard now (nobody else holds a grab).
bool KeyboardIsFree(const std::string& displayName);

// The window id as hosts write it.
std::string HexId(XWindow window, bool upper = true);

}  // namespace qv::test

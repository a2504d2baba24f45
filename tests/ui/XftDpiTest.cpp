// The desktop's resolution read from the X resource database's text.
#include <gtest/gtest.h>

#include "platform/ui/posix/XftDpi.h"

namespace qv::ui {
namespace {

TEST(XftDpi, ReadFromTheResourceManagerText) {
  struct Case {
    const char* resources;
    int expected;
  };
  const Case cases[] = {
      {"", 96},
      {"Xft.dpi:\t192\n", 192},
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"Xft.dpi: 120.4\n", 120},
      {"Xft.dpi:\t191.6", 192},            // no line end after the last line
      {"Xft.dpi:\t72\n", 96},              // never below the dialog's own size
      {"Xft.dpi:\t100000\n", 960},         // bounded
      {"Xft.dpi:\tlarge\n", 96},           // not a number
      {"Xft.dpi:\t192px\n", 96},           // not only a number
      {"Xft.dpi:\t-192\n", 96},
      {"Xft.dpi:\tnan\n", 96},
      {"Xft.dpi:\t120\nXft.dpi:\t192\n", 192},  // the last one counts
      {"*dpi:\t192\nXft.dpiX:\t192\n", 96},     // other resources
      {"Xft.dpi", 96},                          // no value
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopPixelsPerInch(c.resources), c.expected) << c.resources;
}

}  // namespace
}  // namespace qv::ui

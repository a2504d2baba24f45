// Tests of another program's window by its id: present or not, visible or
// not, where it is; an id that names nothing is no error.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Forms.h"
// Xlib last: its macros clash with GoogleTest's names.
#include <X11/Xlib.h>

namespace qv {
namespace {

TEST(ForeignWindowTest, WindowsOfAnotherClient) {
  TApplication application;
  Display* other = XOpenDisplay(test::PrivateServer().DisplayName().c_str());
  ASSERT_NE(other, nullptr);
  Window parent = XCreateSimpleWindow(other, DefaultRootWindow(other), 100, 50, 300, 200, 0, 0, 0);
  Window child = XCreateSimpleWindow(other, parent, 10, 20, 160, 120, 0, 0, 0);
  XMapWindow(other, child);
  XSync(other, False);

  // The child is mapped but its parent is not: not visible.
  EXPECT_TRUE(IsWindow(child));
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetParent(parent), 0u);

  XMapWindow(other, parent);
  XSync(other, False);
  EXPECT_TRUE(IsWindowVisible(child));
  TRect rect;
  ASSERT_TRUE(GetWindowRect(child, rect));
  EXPECT_EQ(rect.Left, 110);
  EXPECT_EQ(rect.Top, 70);
  EXPECT_EQ(rect.Right, 270);
  EXPECT_EQ(rect.Bottom, 190);

  XDestroyWindow(other, parent);
  XSync(other, False);
  XCloseDisplay(other);
  for (HWND gone :
       {static_cast<HWND>(child), static_cast<HWND>(parent), HWND{0}, HWND{0x7FFFFFF0}}) {
    EXPECT_FALSE(IsWindow(gone)) << gone;
    EXPECT_FALSE(IsWindowVisible(gone)) << gone;
    EXPECT_FALSE(GetWindowRect(gone, rect)) << gone;
  }
}

}  // namespace
}  // namespace qv

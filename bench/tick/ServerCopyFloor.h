// The X server's own floor for a show that changes the whole screen once
// per refresh: a bare client copying a screen-sized window of a wide pixmap
// (one column further each time) into a screen-sized window 60 times a
// second, each copy finished (XSync) before the next period, as a paced
// show's frame is. What no way of presenting
// a new whole frame per refresh can go below on that server.
#pragma once
#include <unistd.h>

#include <string>

// The X server's (serverPid) share of one core over five seconds, in
// percent; -1 when it could not be measured.
double ServerCopyFloor(const std::string& displayName, int W, int H, int pictureWidth,
                       pid_t serverPid);

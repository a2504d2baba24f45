// The preview picture the host's preview pane shows: a floodlit building at
// night, drawn by the picture generator at build time and compiled in.
#pragma once

namespace qv {

constexpr int PreviewPictureWidth = 160;
constexpr int PreviewPictureHeight = 120;
// R G B bytes, rows top-down, PreviewPictureWidth * PreviewPictureHeight * 3.
extern const unsigned char PreviewPicturePixels[];

}  // namespace qv

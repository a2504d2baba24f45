// GIF files that ask for much: a logical screen of 65535 x 16384 around a
// one-pixel frame, and a megabyte of comment blocks before a small picture.
#include "CraftedFiles.h"

namespace qvgen {
namespace {

Bytes Screen(unsigned width, unsigned height) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(gif, width);
  Put16(gif, height);
  gif.insert(gif.end(), {0xF0, 0, 0});                // a colour table of two
  gif.insert(gif.end(), {0, 0, 0, 255, 255, 255});  // black, white
  return gif;
}

// A comment extension of `blocks` full sub-blocks.
void PutComment(Bytes& gif, int blocks) {
  gif.insert(gif.end(), {0x21, 0xFE});
  for (int i = 0; i < blocks; ++i) {
    gif.push_back(255);
    gif.insert(gif.end(), 255, 'c');
  }
  gif.push_back(0);
}

// A 1 x 1 frame of colour 1 (white) at the top left, and the trailer: the
// 3-bit codes clear, 1, end.
void PutPixelAndEnd(Bytes& gif) {
  gif.push_back(0x2C);
  for (unsigned v : {0u, 0u, 1u, 1u}) Put16(gif, v);
  gif.push_back(0);
  gif.insert(gif.end(), {2, 2, 0x4C, 0x01, 0, 0x3B});
}

}  // namespace

std::vector<CraftedFile> CraftedGifFiles() {
  Bytes screen = Screen(65535, 16384);
  PutComment(screen, 1050);  // the size a picture of the screen's claim could hold
  PutPixelAndEnd(screen);
  Bytes comments = Screen(8, 8);
  PutComment(comments, 4100);
  PutPixelAndEnd(comments);
  return {
      {"gif-screen-65535x16384.gif", screen, "logical screen 65535 x 16384 (3.2 GB)"},
      {"gif-comment-1mb.gif", comments, "1 MB of comment blocks before an 8 x 8 picture"},
  };
}

}  // namespace qvgen

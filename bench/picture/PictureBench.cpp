// qv-picture-bench <file> <lanczos|linear> <height>: loads the file and
// resamples it to the height (width by aspect ratio), as the show prepares a
// picture; prints the seconds taken and the result's size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/picture/ImageEnIO.h"
#include "platform/picture/ImageEnProc.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qv-picture-bench <file> <lanczos|linear> <height>\n");
    return 2;
  }
  const bool lanczos = std::strcmp(argv[2], "lanczos") == 0;
  const int height = std::atoi(argv[3]);
  const auto start = std::chrono::steady_clock::now();
  try {
    qv::TIEBitmap bitmap;
    qv::TImageEnIO io;
    io.AttachedIEBitmap(&bitmap);
    io.LoadFromFileW(qv::AnsiToWide(argv[1]));
    qv::TImageEnProc proc;
    proc.AttachedIEBitmap(&bitmap);
    proc.Resample(-1, height,
                  lanczos ? qv::TResampleFilter::rfLanczos3 : qv::TResampleFilter::rfFastLinear);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f s, %d x %d\n", seconds, bitmap.Width(), bitmap.Height());
  } catch (const qv::Exception& e) {
    std::fprintf(stderr, "qv-picture-bench: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}

// How long the build spends on the shipped pictures: each one painted and
// encoded as the build step does it, timed separately, on one core.
//
//   bench_shipped_pictures [runs]   best of runs (default 3) per picture
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Encoders.h"
#include "Scenes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::printf("%-22s %12s %9s %9s %9s %10s\n", "picture", "size", "Mpixels", "paint s", "encode s",
              "file KB");
  double paintTotal = 0, encodeTotal = 0;
  for (const qvgen::ShippedPicture& p : qvgen::ShippedPictures()) {
    double paint = 1e9, encode = 1e9;
    size_t bytes = 0;
    for (int r = 0; r < runs; ++r) {
      const auto t0 = Clock::now();
      const qvgen::RgbImage image = qvgen::RenderScene(p.scene, p.width, p.height);
      const auto t1 = Clock::now();
      const qvgen::Bytes file = qvgen::EncodeByExtension(image, p.fileName);
      const auto t2 = Clock::now();
      paint = std::min(paint, Seconds(t0, t1));
      encode = std::min(encode, Seconds(t1, t2));
      bytes = file.size();
    }
    paintTotal += paint;
    encodeTotal += encode;
    std::printf("%-22s %5d x %-5d %9.2f %9.3f %9.3f %10zu\n", p.fileName.c_str(), p.width, p.height,
                p.width * static_cast<double>(p.height) / 1e6, paint, encode, bytes / 1024);
  }
  std::printf("%-22s %12s %9s %9.3f %9.3f\n", "total", "", "", paintTotal, encodeTotal);
  return 0;
}

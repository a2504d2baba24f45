// qv-picgen: writes the generator's pictures to files.
//   qv-picgen scene <name> <width> <height> <out-file>
//   qv-picgen pattern <name> <width> <height> <out-file>
//   qv-picgen shipped <out-dir>
//   qv-picgen fixtures <out-dir>
//   qv-picgen damaged <in-file> <out-file> <truncate|corrupt|huge|empty>
//   qv-picgen glyphs <out-file>   (.inc: C++ source of the dialog's glyphs;
//                                  a picture: the eight side by side)
// The format of an out-file follows its extension.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "Damage.h"
#include "DialogGlyphs.h"
#include "Encoders.h"
#include "Fixtures.h"
#include "Patterns.h"
#ifdef QV_HAVE_SCENES
#include "Scenes.h"
#endif

namespace {

using qvgen::Bytes;

// The stream is closed before its state is tested, so a failure while flushing the last buffered
// bytes also counts as a write error. An existing file is truncated.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // The whole file is read as raw bytes; binary mode keeps line ends unchanged.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Side(const char* text) {
  char* end = nullptr;
  // Only a whole decimal number from 1 to 1000000 passes. Trailing characters, as in "800px", fail
  // the *end test, and empty text converts to 0 and fails the range test.
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 1 || v > 1000000)
    throw std::invalid_argument(std::string("bad size: ") + text);
  return static_cast<int>(v);
}

std::string Dir(std::string d) {
  // Lets callers join a file name with +. An empty directory stays empty, so the files land in the
  // working directory.
  if (!d.empty() && d.back() != '/') d += '/';
  return d;
}

int Usage() {
  std::fprintf(stderr,
               "usage: qv-picgen scene <name> <width> <height> <out-file>\n"
               "       qv-picgen pattern <name> <width> <height> <out-file>\n"
               "       qv-picgen shipped <out-dir>\n"
               "       qv-picgen fixtures <out-dir>\n"
               "       qv-picgen damaged <in-file> <out-file> <truncate|corrupt|huge|empty>\n"
               "       qv-picgen glyphs <out-file>\n");
  // Exit code 2 marks a usage error, 1 a failed command and 0 success.
  return 2;
}

int Run(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  // Each command needs its exact argument count; a wrong count falls through to the usage text
  // instead of an error of its own.
  if (command == "pattern" && argc == 6) {
    WriteFile(argv[5], qvgen::EncodeByExtension(
                           qvgen::RenderPattern(argv[2], Side(argv[3]), Side(argv[4])), argv[5]));
    return 0;
  }
  if (command == "fixtures" && argc == 3) {
    const std::string dir = Dir(argv[2]);
    // Both fixture lists go into one directory, the second after the first, so a file name shared
    // between them ends up holding the second list's bytes.
    for (const auto& list : {qvgen::FormatFixtures(), qvgen::SamePictureEverywhere()})
      for (const qvgen::Fixture& f : list) WriteFile(dir + f.fileName, f.bytes);
    return 0;
  }
  if (command == "glyphs" && argc == 3) {
    const std::string out = argv[2];
    // Only a name longer than ".inc" that ends in it gets the C++ source; any other name is
    // encoded by its extension.
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ".inc") == 0) {
      const std::string source = qvgen::DialogGlyphsSource();
      WriteFile(out, Bytes(source.begin(), source.end()));
    } else {
      WriteFile(out, qvgen::EncodeByExtension(qvgen::DialogGlyphStrip(), out));
    }
    return 0;
  }
  if (command == "damaged" && argc == 5) {
    WriteFile(argv[3], qvgen::Damaged(ReadFile(argv[2]), argv[4]));
    return 0;
  }
#ifdef QV_HAVE_SCENES
  if (command == "scene" && argc == 6) {
    WriteFile(argv[5], qvgen::EncodeByExtension(
                           qvgen::RenderScene(argv[2], Side(argv[3]), Side(argv[4])), argv[5]));
    return 0;
  }
  if (command == "shipped" && argc == 3) {
    const std::string dir = Dir(argv[2]);
    for (const qvgen::ShippedPicture& p : qvgen::ShippedPictures())
      WriteFile(dir + p.fileName, qvgen::EncodeByExtension(
                                      qvgen::RenderScene(p.scene, p.width, p.height), p.fileName));
    return 0;
  }
#else
  // A build without scenes rejects both commands with exit code 1, not with the usage text.
  if (command == "scene" || command == "shipped") {
    std::fprintf(stderr, "qv-picgen: this build has no scenes\n");
    return 1;
  }
#endif
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qv-picgen: %s\n", e.what());
    return 1;
  }
}

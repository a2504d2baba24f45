// Simple test pictures for fixtures, fuzz seeds and benchmarks. All are
// deterministic: the same name and size give the same pixels.
#pragma once
#include <string>
#include <vector>

#include "RgbImage.h"

namespace qvgen {

// "gradient"  smooth ramps: red across, green down, blue along the diagonal
// "smooth"    slow sine waves in each channel (no edges anywhere)
// "checker"   8 x 8 squares in two colours
// "quadrants" four flat colours, red top left, green top right, blue bottom
//             left, white bottom right (shows any turn or mirror)
// "colors2", "colors16", "colors256"  flat tiles using exactly that many
//             colours (pictures a palette holds without loss)
// "noise"     pseudo-random pixels (the worst case for compressors)
std::vector<std::string> PatternNames();
RgbImage RenderPattern(const std::string& name, int width, int height);  // throws invalid_argument

// The number of distinct colours of a picture (counting stops past `limit`).
int CountColours(const RgbImage& image, int limit);

}  // namespace qvgen

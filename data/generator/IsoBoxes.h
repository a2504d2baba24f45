// HEIF files put together by hand where libheif cannot write them: a grid
// of separately encoded tiles, the way phone cameras store their pictures.
#pragma once
#include <vector>

#include "Encoders.h"

namespace qvgen {

// `tiles` are complete single-picture HEIF files (as libheif writes them),
// row by row, `columns` x `rows`, all of one size; the grid shows the top
// left `width` x `height` pixels of them, turned by `orientation` (the
// EXIF values 1 to 8, written as the container's irot and imir).
Bytes AssembleHeifGrid(const std::vector<Bytes>& tiles, int columns, int rows, int width,
                       int height, int orientation);

}  // namespace qvgen

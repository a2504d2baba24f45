// The landscapes the generator paints: the pictures shipped with the program
// and the inputs of tests and benchmarks. Deterministic: the same name and
// size always give the same pixels.
#pragma once
#include <string>
#include <vector>

#include "RgbImage.h"

namespace qvgen {

// Names of the scenes RenderScene knows ("mountains", "lake", ...).
std::vector<std::string> SceneNames();

// Paints a scene at any size from 1 x 1 up to 2^28 pixels and 16384:1.
// Unknown names and other sizes throw std::invalid_argument.
RgbImage RenderScene(const std::string& name, int width, int height);

// One picture shipped with the program: which scene, its size, and its file
// name (the extension picks the format).
struct ShippedPicture {
  std::string scene;
  int width;
  int height;
  std::string fileName;
};
std::vector<ShippedPicture> ShippedPictures();

}  // namespace qvgen

// One painter per landscape; Scenes.cpp maps names to them. Each paints the
// whole picture at any size of at least 1 x 1.
#pragma once
#include <cstddef>  // RgbImage.h uses size_t

#include "RgbImage.h"

namespace qvgen {

RgbImage PaintMountains(int width, int height);  // layered ridges in haze at dawn
RgbImage PaintLake(int width, int height);       // snowy peaks mirrored in a lake at sunset
RgbImage PaintCity(int width, int height);       // a city skyline over a harbour at night
RgbImage PaintDunes(int width, int height);      // desert dunes under a low sun
RgbImage PaintCoast(int width, int height);      // a sandy bay between headlands by day
RgbImage PaintAurora(int width, int height);     // northern lights over a forest lake
RgbImage PaintForest(int width, int height);     // forested hills in morning mist
RgbImage PaintFloodlit(int width, int height);   // a floodlit building at night (the preview)

}  // namespace qvgen

#pragma once
// Downscaling by area averaging: every target pixel is the mean of the
// source area it covers, weighted by coverage, in premultiplied space so
// transparent pixels lend no colour to their neighbours.

#include "orv/ui/bitmap.hpp"

namespace orv_ui {

// A bitmap of width x height (each at least 1 and at most the source's
// side: the scaler never enlarges) from a non-empty source.
Bitmap scale_area(const Bitmap& source, int width, int height);

}  // namespace orv_ui

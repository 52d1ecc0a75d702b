#pragma once
// Pictures drawn smaller than their pixels. Filtering a picture down on
// every paint costs far more than drawing it: it is averaged once to the
// device size it is drawn at and kept, in a small cache of the painting
// thread, while its source lives.

#include "orv/ui/bitmap.hpp"

namespace orv_ui {

// `source` averaged to width x height pixels (each at least 1 and below the
// source's side).
BitmapRef scaled_picture(const BitmapRef& source, int width, int height);

}  // namespace orv_ui

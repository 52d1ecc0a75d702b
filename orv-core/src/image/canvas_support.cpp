/*
 * Packs the canvas exports the tree offers into one word, with bitmap in bit 0, PDF in bit 8 and
 * PNG in bit 16.
 */
#include "orv/core/image/canvas_support.hpp"

#include <algorithm>
#include <vector>

namespace orv_core::image {

std::uint32_t ask_canvas_export_support(tree::NodeOps& tree) {
  const bool bitmap = tree.capability(Cap::CanvasBitmap) != Support::Unsupported;
  const bool pdf = tree.capability(Cap::CanvasPdf) != Support::Unsupported;
  bool png = false;
  if (bitmap) {
    constexpr std::uint8_t kPng = 0;
    const std::vector<std::uint8_t> formats = tree.export_formats();
    png = std::ranges::find(formats, kPng) != formats.end();
  }
  // Bitmap and PNG without PDF give 0x10001.
  return std::uint32_t{bitmap} | std::uint32_t{pdf} << 8 | std::uint32_t{png} << 16;
}

}  // namespace orv_core::image

#pragma once
// What an image export asks of the backend (the options of
// NodeOps::export_image): the size to encode at and the format.

#include <cstdint>
#include <optional>

#include "orv/core/layout/node_layout.hpp"

namespace orv_core::image {

struct ExportRequest {
  std::optional<layout::Size> size;  // none: the image's own
  std::uint8_t format = 0;           // 0 PNG, the only format backends write
  friend bool operator==(const ExportRequest&, const ExportRequest&) = default;
};

}  // namespace orv_core::image

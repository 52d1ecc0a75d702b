#pragma once
// One gzip member with a fixed header (no time stamp, no name, OS byte
// "unknown"), so the same input always gives the same bytes.

#include <span>

#include "orv/piece_map/writer/proto_writer.hpp"

namespace orv_piece_map::writer {

Bytes gzip(std::span<const std::uint8_t> data);

}  // namespace orv_piece_map::writer

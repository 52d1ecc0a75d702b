#pragma once
// The map's writer under its former test-support name, for suites that
// still include it from here.

#include "orv/piece_map/writer/archive_writer.hpp"
#include "orv/piece_map/writer/gzip_writer.hpp"
#include "orv/piece_map/writer/proto_writer.hpp"

namespace orv_piece_map::testing {
using namespace orv_piece_map::writer;
}  // namespace orv_piece_map::testing

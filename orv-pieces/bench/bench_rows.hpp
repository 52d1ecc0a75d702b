#pragma once
// The rows the list benchmarks show: a key and a label made from it.

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Row {
  std::uint64_t id = 0;
  std::string label;
};
using Rows = std::vector<Row>;

// `count` rows keyed from `first_id` up, labelled "row <id>".
inline Rows fresh_rows(std::uint64_t first_id, std::size_t count) {
  Rows rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) rows.push_back({first_id + i, fmt::format("row {}", first_id + i)});
  return rows;
}

}  // namespace bench

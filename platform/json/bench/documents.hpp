#pragma once
// The texts the benchmarks read. Generated deterministically, so every run
// measures the same bytes.

#include <string>
#include <vector>

namespace orv_json_bench {

// A tile-metadata-like document of about `target_bytes`: records with names,
// escaped texts, integers, floats, booleans, nulls and nested arrays.
std::string mixed_document(std::size_t target_bytes);

// A map style as such files are published: indented, about 70 KB, with
// sources, filters, expressions and zoom functions.
std::string map_style();

// Expression documents of the sizes a style holds by the hundred: zoom
// curves, matches on feature classes, label formats.
std::vector<std::string> expressions();

// "[d,d,d,...]" with `count` one-digit integers.
std::string digit_array(std::size_t count);

// An object of `count` members with short names in scrambled order.
std::string wide_object(std::size_t count);

}  // namespace orv_json_bench

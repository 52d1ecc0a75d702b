#pragma once
// The leading fields of a one-line record, for the small readers of the
// shim's reports and of the files the framework keeps.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orv {

// The first `N` fields of `record` at `separator`, the last of them possibly
// empty; whatever follows the `N`th field's own separator is ignored. None
// where the record has fewer fields.
template <std::size_t N>
constexpr std::optional<std::array<std::string_view, N>> leading_fields(std::string_view record,
                                                                        char separator) {
  std::array<std::string_view, N> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  while (count < N) {
    const std::size_t end = record.find(separator, start);
    fields[count++] = record.substr(start, end == std::string_view::npos ? end : end - start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (count < N) return std::nullopt;
  return fields;
}

}  // namespace orv

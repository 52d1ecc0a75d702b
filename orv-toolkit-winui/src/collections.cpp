/*
 * Small helpers that build lists: index ranges filtered by predicates, texts cut at a separator,
 * environment values and image file names. They keep no state, and results come in the order of
 * the input.
 */
#include "orv/toolkit_winui/collections.hpp"

#include <cstdlib>

#include "orv/base/utf8.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"

namespace orv_toolkit_winui {
namespace {

// A null pointer or an empty function excludes nothing. The second predicate is asked first, and
// the first one only if the second lets the index pass.
bool excluded(std::uint64_t index, const IndexPredicate* first, const IndexPredicate* second) {
  return (second != nullptr && *second && (*second)(index)) ||
         (first != nullptr && *first && (*first)(index));
}

}  // namespace

std::vector<std::uint64_t> indices_not_excluded(std::uint64_t begin, std::uint64_t end,
                                                const IndexPredicate* first,
                                                const IndexPredicate* second) {
  // The index that ends this loop is tested again by the next one, so a predicate must answer
  // alike both times. For 2 to 6 with 2 and 4 excluded, the result is 3 and 5.
  std::uint64_t index = begin;
  while (index < end && excluded(index, first, second)) ++index;
  std::vector<std::uint64_t> kept;
  for (; index < end; ++index)
    if (!excluded(index, first, second)) kept.push_back(index);
  return kept;
}

std::vector<std::uint64_t> indices_not_excluded_inclusive(std::uint64_t first_index,
                                                          std::uint64_t last_index,
                                                          const IndexPredicate* first,
                                                          const IndexPredicate* second) {
  // The loop below ends only on meeting last_index, so a reversed range must not reach it.
  if (first_index > last_index) return {};
  std::vector<std::uint64_t> kept;
  for (std::uint64_t index = first_index;; ++index) {
    if (!excluded(index, first, second)) kept.push_back(index);
    if (index == last_index) break;  // last_index may be the largest value
  }
  return kept;
}

std::vector<std::uint32_t> indices_matching(std::uint32_t begin, std::uint32_t end,
                                            const std::function<bool(std::uint32_t)>& keep) {
  std::vector<std::uint32_t> kept;
  for (std::uint32_t index = begin; index < end; ++index)
    if (keep(index)) kept.push_back(index);
  return kept;
}

// A text with n separators gives n + 1 pieces, empty ones included: "a,,b" gives "a", "" and "b",
// and an empty text gives one empty piece.
std::vector<std::string> split_text(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// A list that ends in a NUL therefore has an empty last piece.
std::vector<std::string> split_nul_list(std::string_view bytes) {
  std::vector<std::string> pieces;
  for (const std::string& piece : split_text(bytes, '\0'))
    pieces.push_back(orv::utf8::sanitize(piece));
  return pieces;
}

std::vector<std::string> set_environment_values(const std::vector<std::string_view>& names) {
  std::vector<std::string> values;
  // Unset names are skipped, so positions in the result need not match those in names. The copy
  // into a string supplies the terminator getenv needs.
  for (std::string_view name : names)
    if (const char* value = std::getenv(std::string(name).c_str())) values.emplace_back(value);
  return values;
}

std::vector<std::string> image_file_names(const std::vector<std::optional<std::string>>& names) {
  std::vector<std::string> files;
  files.reserve(names.size());
  // A missing name leaves an empty string, which keeps each file at the index of its name.
  for (const auto& name : names) files.push_back(name ? image_file_name(*name) : std::string());
  return files;
}

}  // namespace orv_toolkit_winui

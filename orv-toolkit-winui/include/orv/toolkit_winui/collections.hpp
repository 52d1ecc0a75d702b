#pragma once
// Small list builders shared by the backend's operations and callback
// bodies. Each returns a new list and leaves its input unchanged.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_toolkit_winui {

using IndexPredicate = std::function<bool(std::uint64_t)>;

// The indices of [begin, end), ascending, for which no given predicate
// holds; the second predicate is asked first. Allocates nothing when no
// index is kept.
std::vector<std::uint64_t> indices_not_excluded(std::uint64_t begin, std::uint64_t end,
                                                const IndexPredicate* first,
                                                const IndexPredicate* second);
// The same over [first_index, last_index]; first_index > last_index is empty.
std::vector<std::uint64_t> indices_not_excluded_inclusive(std::uint64_t first_index,
                                                          std::uint64_t last_index,
                                                          const IndexPredicate* first,
                                                          const IndexPredicate* second);
// The indices of [begin, end) for which `keep` holds.
std::vector<std::uint32_t> indices_matching(std::uint32_t begin, std::uint32_t end,
                                            const std::function<bool(std::uint32_t)>& keep);

// The pieces between occurrences of `separator` (the piece after the last
// one included) offered to `parse` in order; those it accepts, in order.
template <class Record>
std::vector<Record> parse_record_list(
    std::string_view text, std::string_view separator,
    const std::function<std::optional<Record>(std::string_view)>& parse) {
  std::vector<Record> records;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    const std::string_view piece =
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (auto record = parse(piece)) records.push_back(std::move(*record));
    if (at == std::string_view::npos) break;
    start = at + separator.size();
  }
  return records;
}

// Every piece between separators, empty ones included.
std::vector<std::string> split_text(std::string_view text, char separator);
// The pieces between NUL bytes, invalid UTF-8 replaced; a final NUL gives an
// empty last piece, an empty buffer one empty piece.
std::vector<std::string> split_nul_list(std::string_view bytes);

// The values of the named environment variables that are set, in order.
std::vector<std::string> set_environment_values(const std::vector<std::string_view>& names);

// Copies of the entries at `indices`, in index order; indices past the end
// are skipped.
template <class Entry>
std::vector<Entry> entries_at(const std::vector<std::size_t>& indices,
                              const std::vector<Entry>& table) {
  std::vector<Entry> out;
  for (std::size_t index : indices)
    if (index < table.size()) out.push_back(table[index]);
  return out;
}

// The mapped first list, then the mapped second list.
template <class A, class B, class MapA, class MapB>
std::vector<std::string> concat_mapped(const std::vector<A>& first, const std::vector<B>& second,
                                       MapA&& map_first, MapB&& map_second) {
  std::vector<std::string> out;
  out.reserve(first.size() + second.size());
  for (const A& a : first) out.push_back(map_first(a));
  for (const B& b : second) out.push_back(map_second(b));
  return out;
}

// For each name, the file name of the image found for it, or empty.
std::vector<std::string> image_file_names(const std::vector<std::optional<std::string>>& names);

}  // namespace orv_toolkit_winui

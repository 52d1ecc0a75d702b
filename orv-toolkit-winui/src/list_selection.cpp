// The selection a native list keeps: taps and selection updates name rows,
// but rows come, go and move while the same entries stay selected, so the
// record keeps the rows' keys and finds their rows again whenever it shows
// the selection.

#include <limits>
#include <unordered_map>

#include "orv/toolkit_winui/native_lists.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::list::ListDriver;

// The row of a kept key that no row has any more.
constexpr std::uint64_t kKeyGone = std::numeric_limits<std::uint64_t>::max();

// One pass over the rows for the keys that left the rows they were seen at;
// it ends as soon as every key is found.
void find_moved_keys(const std::vector<KeptRow*>& moved, const ListDriver& source, std::uint64_t count) {
  std::unordered_map<std::uint64_t, std::vector<KeptRow*>> wanted;
  for (KeptRow* kept : moved) {
    kept->row = kKeyGone;
    wanted[*kept->key].push_back(kept);
  }
  for (std::uint64_t row = 0; row < count && !wanted.empty(); ++row) {
    const auto it = wanted.find(source.display_key(row));
    if (it == wanted.end()) continue;
    for (KeptRow* kept : it->second) kept->row = row;
    wanted.erase(it);
  }
}

}  // namespace

KeptSelection keep_selection(const RowSelection& selection, const ListDriver& source) {
  const bool keyed = source.count && source.display_key;
  const std::uint64_t count = keyed ? source.count() : 0;
  KeptSelection kept;
  // Without keys to read the rows are kept as they are; with them a row
  // past the end names no entry and is left out.
  const auto keep = [&](std::uint64_t row) -> std::optional<KeptRow> {
    if (!keyed) return KeptRow{std::nullopt, row};
    if (row >= count) return std::nullopt;
    return KeptRow{source.display_key(row), row};
  };
  kept.rows.reserve(selection.rows.size());
  for (std::uint64_t row : selection.rows)
    if (const auto entry = keep(row)) kept.rows.push_back(*entry);
  if (selection.has_anchor) kept.anchor = keep(selection.anchor_row);
  return kept;
}

RowSelection current_selection(KeptSelection& kept, const ListDriver& source) {
  if (source.count && source.display_key) {
    const std::uint64_t count = source.count();
    std::vector<KeptRow*> moved;
    // A key still at its row costs one look; a row kept without a key
    // takes the key it has now.
    const auto settle = [&](KeptRow& entry) {
      if (entry.row < count) {
        const std::uint64_t key = source.display_key(entry.row);
        if (!entry.key) entry.key = key;
        if (*entry.key == key) return;
      } else if (!entry.key) {
        entry.row = kKeyGone;
        return;
      }
      moved.push_back(&entry);
    };
    for (KeptRow& entry : kept.rows) settle(entry);
    if (kept.anchor) settle(*kept.anchor);
    if (!moved.empty()) find_moved_keys(moved, source, count);
    std::erase_if(kept.rows, [](const KeptRow& entry) { return entry.row == kKeyGone; });
    if (kept.anchor && kept.anchor->row == kKeyGone) kept.anchor.reset();
  }
  RowSelection current;
  for (const KeptRow& entry : kept.rows) current.rows.insert(entry.row);
  current.has_anchor = kept.anchor.has_value();
  if (kept.anchor) current.anchor_row = kept.anchor->row;
  return current;
}

}  // namespace orv_toolkit_winui

// The selection a native list keeps: taps and selection updates name rows,
// but rows come, go and move while the same entries stay selected, so the
// record keeps the rows' keys and finds their rows again whenever it shows
// the selection.

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "orv/toolkit_winui/native_lists.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::list::ListDriver;

// The row of a kept key that no row has any more.
constexpr std::uint64_t kKeyGone = std::numeric_limits<std::uint64_t>::max();

// Whether the entry is still at the row it was seen at.
bool still_at(const KeptRow& entry, const ListDriver& source) {
  return source.display_key(entry.row) == *entry.key && is_header_or_inert(source, entry.row) == entry.header;
}

// One pass over the rows for the entries that left the rows they were seen
// at (marked gone until placed); it ends as soon as every one is placed. A row of the same key and kind
// that an entry still holds is taken by no other, and entries sharing a key
// take its free rows in turn.
void find_moved_keys(const std::vector<KeptRow*>& moved, const std::unordered_set<std::uint64_t>& held,
                     const ListDriver& source, std::uint64_t count) {
  std::unordered_map<std::uint64_t, std::vector<KeptRow*>> wanted;
  for (KeptRow* kept : moved) wanted[*kept->key].push_back(kept);
  std::size_t left = moved.size();
  for (std::uint64_t row = 0; row < count && left > 0; ++row) {
    if (held.contains(row)) continue;
    const auto it = wanted.find(source.display_key(row));
    if (it == wanted.end()) continue;
    const bool header = is_header_or_inert(source, row);
    std::vector<KeptRow*>& waiting = it->second;
    const auto match = std::ranges::find(waiting, header, &KeptRow::header);
    if (match == waiting.end()) continue;
    (*match)->row = row;
    waiting.erase(match);
    --left;
    if (waiting.empty()) wanted.erase(it);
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
    return KeptRow{source.display_key(row), row, is_header_or_inert(source, row)};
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
    // An anchor on a selected row follows that row, also where rows share
    // its key.
    const auto twin = kept.anchor ? std::ranges::find_if(kept.rows,
                                                         [&](const KeptRow& entry) {
                                                           return entry.row == kept.anchor->row &&
                                                                  entry.key == kept.anchor->key;
                                                         })
                                  : kept.rows.end();
    const std::ptrdiff_t twin_index = twin - kept.rows.begin();
    // A key still at its row costs one look; a row kept without a key
    // takes the key it has now. The others are looked for, gone until found.
    std::vector<KeptRow*> moved;
    const auto settle = [&](KeptRow& entry) {
      if (entry.row < count) {
        if (!entry.key) {
          entry.key = source.display_key(entry.row);
          entry.header = is_header_or_inert(source, entry.row);
          return;
        }
        if (still_at(entry, source)) return;
      }
      if (entry.key) moved.push_back(&entry);
      entry.row = kKeyGone;
    };
    for (KeptRow& entry : kept.rows) settle(entry);
    if (!moved.empty()) {
      std::unordered_set<std::uint64_t> held;
      for (const KeptRow& entry : kept.rows)
        if (entry.row != kKeyGone) held.insert(entry.row);
      find_moved_keys(moved, held, source, count);
    }
    if (kept.anchor) {
      if (twin_index < static_cast<std::ptrdiff_t>(kept.rows.size())) {
        kept.anchor->row = kept.rows[twin_index].row;
      } else {
        moved.clear();
        settle(*kept.anchor);
        if (!moved.empty()) find_moved_keys(moved, {}, source, count);
      }
    }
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

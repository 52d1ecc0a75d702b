/*
 * Turns a list's rows into one flat run of display entries: leading decorations, rows with a
 * header wherever the section key changes, then trailing decorations. The build step fills three
 * tables together, and the lookups rely on their agreement: the entries, the display index of each
 * row, and the section headers in ascending display order. A second path writes just the keys of
 * the same sequence into a vector, so a change to the order or to the header rule has to be made
 * in both.
 */
#include "orv/core/list/display_layout.hpp"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "key_index.hpp"

namespace orv_core::list {

// Two runs of one key get different ids: for a fixed key, the multiplication by an odd constant,
// the xors and the rotation are all reversible, so a different count of earlier runs gives a
// different result.
std::uint64_t section_id(std::uint64_t key, std::uint64_t earlier) {
  return std::rotl(key ^ (earlier * 0x9E3779B97F4A7C15ULL), 29) ^ 0xD1B54A32D192ED03ULL;
}

DisplayLayout DisplayLayout::build(std::uint64_t row_count, const SectionKeyFn* section_key,
                                   DecorationFlags flags) {
  DisplayLayout layout;
  layout.entries.reserve(row_count + row_count / 4 + 5);
  layout.row_positions.reserve(row_count);
  auto decorate = [&](Decoration d) {
    layout.entries.push_back({DisplayKind::Decoration, d, 0});
  };
  if (flags.top_spacer) decorate(Decoration::TopSpacer);
  if (flags.header_view) decorate(Decoration::HeaderView);
  if (row_count == 0 && flags.empty_view) decorate(Decoration::EmptyView);

  std::unordered_map<std::uint64_t, std::uint64_t> repeats;  // section key → sections so far
  std::uint64_t previous_key = 0;
  for (std::uint64_t row = 0; row < row_count; ++row) {
    if (section_key && *section_key) {
      auto key = (*section_key)(row);
      // The row 0 test gives a first section with key 0 its header, since previous_key also starts
      // at 0. With a header view and keys 7, 7, 9 the entries are view, header, row 0, row 1,
      // header, row 2, so row_positions is 2, 3, 5 and the headers sit at 1 and 4.
      if (row == 0 || key != previous_key) {
        auto id = section_id(key, repeats[key]++);
        // Recorded before the header is pushed, while the entry count is still the header's own
        // index.
        layout.sections.push_back({layout.entries.size(), id});
        layout.entries.push_back({DisplayKind::SectionHeader, Decoration::TopSpacer, row});
      }
      previous_key = key;
    }
    layout.row_positions.push_back(layout.entries.size());
    layout.entries.push_back({DisplayKind::Row, Decoration::TopSpacer, row});
  }

  if (flags.footer_view) decorate(Decoration::FooterView);
  if (flags.bottom_spacer) decorate(Decoration::BottomSpacer);
  return layout;
}

DisplayEntry DisplayLayout::entry_at(std::uint64_t display_index) const {
  return display_index < entries.size() ? entries[display_index] : DisplayEntry{};
}

std::optional<std::uint64_t> DisplayLayout::display_of_row(std::uint64_t row) const {
  if (row >= row_positions.size()) return std::nullopt;
  return row_positions[row];
}

std::optional<std::uint64_t> DisplayLayout::find_decoration(Decoration decoration) const {
  for (std::uint64_t i = 0; i < entries.size(); ++i)
    if (entries[i].kind == DisplayKind::Decoration && entries[i].decoration == decoration) return i;
  return std::nullopt;
}

std::optional<std::uint64_t> DisplayLayout::section_id_at(std::uint64_t display_index) const {
  // Binary search works because build appends sections in ascending display order. Only an exact
  // hit counts, so a row inside a section yields nullopt.
  auto it = std::ranges::lower_bound(sections, display_index, {}, &SectionStart::display_index);
  if (it == sections.end() || it->display_index != display_index) return std::nullopt;
  return it->id;
}

// Display index of row 0, or where it would go in an empty list: before the footer or bottom
// spacer, and after an empty view if one is shown.
std::uint64_t DisplayLayout::rows_start() const {
  if (!row_positions.empty()) return row_positions.front();
  if (auto footer = find_decoration(Decoration::FooterView)) return *footer;
  if (auto bottom = find_decoration(Decoration::BottomSpacer)) return *bottom;
  return entries.size();
}

std::optional<SectionRange> DisplayLayout::section_range(std::uint64_t display_index) const {
  auto entry = entry_at(display_index);
  if (entry.kind != DisplayKind::Row) return std::nullopt;
  // Display index minus row index is the same for all rows of one section, so callers can use it
  // to convert both ways within the range.
  std::uint64_t offset = display_index - entry.index;
  if (sections.empty())
    return SectionRange{row_positions.front(), row_positions.back(), offset};
  // The last section whose header precedes the entry.
  auto after = std::ranges::upper_bound(sections, display_index, {}, &SectionStart::display_index);
  if (after == sections.begin()) return std::nullopt;
  auto header = std::prev(after)->display_index;
  std::uint64_t first = header + 1;
  // The last section ends at the last row, not at the last entry, because a footer and bottom
  // spacer may follow.
  std::uint64_t last = after == sections.end() ? row_positions.back() : after->display_index - 1;
  return SectionRange{first, last, offset};
}

std::uint64_t DisplayLayout::display_key(
    std::uint64_t display_index, const std::function<std::uint64_t(std::uint64_t)>& row_key) const {
  auto entry = entry_at(display_index);
  switch (entry.kind) {
    case DisplayKind::Row: return row_key(entry.index);
    case DisplayKind::SectionHeader: return section_id_at(display_index).value_or(0);
    case DisplayKind::Decoration:
      return kDecorationKeyBase + static_cast<std::uint64_t>(entry.decoration);
    case DisplayKind::None: break;
  }
  return 0;
}

// Replaces the contents of keys but keeps its storage for reuse. row_keys must not view keys
// itself, which is cleared before the rows are read.
void display_keys_into(std::vector<std::uint64_t>& keys, std::span<const std::uint64_t> row_keys,
                       const std::vector<std::uint64_t>* section_keys, DecorationFlags flags) {
  // The entries in the order DisplayLayout::build lays them out, without
  // building one.
  keys.clear();
  keys.reserve(row_keys.size() + (section_keys ? row_keys.size() / 4 : 0) + 5);
  auto decorate = [&](Decoration d) { keys.push_back(kDecorationKeyBase + static_cast<std::uint64_t>(d)); };
  if (flags.top_spacer) decorate(Decoration::TopSpacer);
  if (flags.header_view) decorate(Decoration::HeaderView);
  if (row_keys.empty() && flags.empty_view) decorate(Decoration::EmptyView);
  if (section_keys) {
    thread_local KeyIndex repeats;  // section key -> sections so far
    repeats.reset(row_keys.size());  // room for a section per row
    // Rows past the section keys are in section 0.
    const std::size_t known = std::min(row_keys.size(), section_keys->size());
    const std::uint64_t* section_key = section_keys->data();
    // A header, then the section's rows at once.
    for (std::size_t row = 0; row < row_keys.size();) {
      const std::uint64_t key = row < known ? section_key[row] : 0;
      std::size_t end = row + 1;
      while (end < known && section_key[end] == key) ++end;
      // Once the known keys run out during a section 0 run, the remaining rows join it without a
      // second header. With section keys 5, 0 and four rows, the first pass emits a header and row
      // 0, the second a header and rows 1 to 3.
      if (end >= known && key == 0) end = row_keys.size();
      // emplace hands back the existing count for a repeated key, so the increment numbers its
      // runs 0, 1, 2.
      keys.push_back(section_id(key, repeats.emplace(key, 0).value++));
      keys.insert(keys.end(), row_keys.begin() + static_cast<std::ptrdiff_t>(row),
                  row_keys.begin() + static_cast<std::ptrdiff_t>(end));
      row = end;
    }
  } else {
    keys.insert(keys.end(), row_keys.begin(), row_keys.end());
  }
  if (flags.footer_view) decorate(Decoration::FooterView);
  if (flags.bottom_spacer) decorate(Decoration::BottomSpacer);
}

std::vector<std::uint64_t> display_keys_for(const std::vector<std::uint64_t>& row_keys,
                                            const std::vector<std::uint64_t>* section_keys,
                                            DecorationFlags flags) {
  std::vector<std::uint64_t> keys;
  display_keys_into(keys, row_keys, section_keys, flags);
  return keys;
}

}  // namespace orv_core::list

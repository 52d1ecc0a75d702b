#pragma once
// How a list's rows interleave with section headers and decorations (top
// spacer, header view, empty view, footer view, bottom spacer) in the
// entries the native list shows, and the display keys that name them.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::list {

enum class DisplayKind : std::uint8_t { SectionHeader = 0, Row = 1, Decoration = 2, None = 255 };

enum class Decoration : std::uint8_t {
  TopSpacer = 0, HeaderView = 1, EmptyView = 2, FooterView = 3, BottomSpacer = 4,
};

// Decorations' display keys: far from the small integers rows usually use.
inline constexpr std::uint64_t kDecorationKeyBase = 0x5DA75C0FF5E70001;

struct DisplayEntry {
  DisplayKind kind = DisplayKind::None;
  Decoration decoration = Decoration::TopSpacer;  // decorations only
  std::uint64_t index = 0;  // row; first row of the section for a header; 0 for a decoration
  friend bool operator==(const DisplayEntry&, const DisplayEntry&) = default;
};

struct SectionStart {
  std::uint64_t display_index = 0;
  std::uint64_t id = 0;
  friend bool operator==(const SectionStart&, const SectionStart&) = default;
};

// Which decorations a list has.
struct DecorationFlags {
  bool top_spacer = false;
  bool header_view = false;
  bool empty_view = false;
  bool footer_view = false;
  bool bottom_spacer = false;
  bool any() const { return top_spacer || header_view || empty_view || footer_view || bottom_spacer; }
};

// A row's section and where its rows lie, in display indices.
struct SectionRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::uint64_t offset = 0;  // display index minus row index
  friend bool operator==(const SectionRange&, const SectionRange&) = default;
};

using SectionKeyFn = std::function<std::uint64_t(std::uint64_t row)>;

// The section id of the `earlier`-th repeat of a section key within one
// layout, so that a key coming back later names a different section.
std::uint64_t section_id(std::uint64_t key, std::uint64_t earlier);

struct DisplayLayout {
  std::vector<DisplayEntry> entries;
  std::vector<std::uint64_t> row_positions;  // display index of each row
  std::vector<SectionStart> sections;        // ascending by display index

  static DisplayLayout build(std::uint64_t row_count, const SectionKeyFn* section_key,
                             DecorationFlags flags);

  std::uint64_t len() const { return entries.size(); }
  // Kind None past the end.
  DisplayEntry entry_at(std::uint64_t display_index) const;
  std::optional<std::uint64_t> display_of_row(std::uint64_t row) const;
  std::optional<std::uint64_t> find_decoration(Decoration decoration) const;
  std::optional<std::uint64_t> section_id_at(std::uint64_t display_index) const;
  // The first row's display index; with no rows the footer's or bottom
  // spacer's, else the entry count.
  std::uint64_t rows_start() const;
  std::optional<SectionRange> section_range(std::uint64_t display_index) const;
  // The display key of entry i: `row_key` for rows, section ids for headers.
  std::uint64_t display_key(std::uint64_t display_index,
                            const std::function<std::uint64_t(std::uint64_t)>& row_key) const;
};

// The display keys of every entry of a layout built for `row_keys`, into
// `keys` (emptied first, its storage kept).
void display_keys_into(std::vector<std::uint64_t>& keys, std::span<const std::uint64_t> row_keys,
                       const std::vector<std::uint64_t>* section_keys, DecorationFlags flags);
std::vector<std::uint64_t> display_keys_for(const std::vector<std::uint64_t>& row_keys,
                                            const std::vector<std::uint64_t>* section_keys,
                                            DecorationFlags flags);

}  // namespace orv_core::list

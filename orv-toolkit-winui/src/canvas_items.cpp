/*
 * Prepares canvas drawings for the shim. Text items first get their font family swapped for a font
 * source, remembered per thread; then the items are lowered to a run of numbers and one joined
 * text, whose pieces are told apart by a separator character. The lowering step swaps no families
 * itself.
 */
#include "orv/toolkit_winui/canvas_items.hpp"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "orv/base/borrow_cell.hpp"
#include "orv/base/utf8.hpp"
#include "orv/spec/asset_roots.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/thread_state.hpp"

namespace orv_toolkit_winui {
namespace {

struct FontSources {
  orv::BorrowCell<std::unordered_map<std::string, std::string>> by_family;
};

}  // namespace

std::string font_source(std::string_view family) {
  auto& cache = thread_state<FontSources>().by_family;
  {
    // This borrow ends with the block, because the insertion below borrows the same cell mutably.
    const auto known = cache.borrow("font sources already borrowed");
    if (const auto it = known->find(std::string(family)); it != known->end()) return it->second;
  }
  // A family without a file, or whose file yields no URL, stands for itself, and that answer is
  // cached too.
  std::string source(family);
  if (const auto file = orv_spec::find_font_by_family(family)) {
    if (auto url = font_source_url(file->string(), family)) source = std::move(*url);
  }
  cache.borrow_mut("font sources already borrowed")->emplace(std::string(family), source);
  return source;
}

std::vector<orv_spec::DrawItem> prepare_canvas_items(std::vector<orv_spec::DrawItem> items) {
  for (orv_spec::DrawItem& item : items) {
    auto* text = std::get_if<orv_spec::DrawItem::Text>(&item.value);
    if (text != nullptr && text->family) text->family = font_source(*text->family);
  }
  return items;
}

std::string join_texts(const std::vector<std::string>& texts, char32_t separator) {
  std::string mark;
  orv::utf8::append(mark, separator);
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += mark;
    // A separator inside a text would split it in two and hand every later
    // command the text before its own.
    std::string_view rest = texts[i];
    // With a comma as separator, the texts "a" and "b,c" join to "a,b c". An empty mark would
    // match at 0 without moving on, so it skips the loop.
    for (std::size_t at; !mark.empty() && (at = rest.find(mark)) != std::string_view::npos;
         rest.remove_prefix(at + mark.size())) {
      joined += rest.substr(0, at);
      joined += ' ';
    }
    joined += rest;
  }
  return joined;
}

ShimDrawing shim_drawing(std::span<const orv_spec::DrawItem> items) {
  ShimDrawing drawing{orv_spec::lower_draw_commands(items), 0, {}};
  // Whole records only, within what a 32-bit count reaches.
  constexpr std::size_t kMostNumbers = INT32_MAX / orv_spec::kCommandFields * orv_spec::kCommandFields;
  // Numbers past the limit stay in the lowered list but are not counted.
  drawing.number_count = static_cast<std::int32_t>(std::min(drawing.lowered.commands.size(), kMostNumbers));
  drawing.texts = to_shim_text(join_texts(drawing.lowered.strings, U'\x1F'));
  return drawing;
}

}  // namespace orv_toolkit_winui

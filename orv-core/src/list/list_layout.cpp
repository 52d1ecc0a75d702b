/*
 * Keeps a display layout cached for a list's state and rebuilds it on demand, when it is marked
 * dirty or the row count differs.
 */
#include "orv/core/list/list_layout.hpp"

namespace orv_core::list {

DecorationFlags decoration_flags(const ListConfig& config) {
  return {config.insets.top > 0, config.header_view.has_value(), config.empty_view.has_value(),
          config.footer_view.has_value(), config.insets.bottom > 0};
}

const DisplayLayout& ListLayout::current() {
  const auto& config = state_->config;
  auto count = config.row_count ? config.row_count() : 0;
  // Changed keys or reordered rows at an equal count go unnoticed here, so such changes need the
  // dirty mark.
  if (!dirty_ && layout_.row_positions.size() == count) return layout_;
  const SectionKeyFn* section_key = config.sections ? &config.sections->key : nullptr;
  layout_ = DisplayLayout::build(count, section_key, decoration_flags(config));
  dirty_ = false;
  return layout_;
}

std::uint64_t ListLayout::display_key(std::uint64_t display_index) {
  const auto& config = state_->config;
  return current().display_key(display_index, config.row_key);
}

}  // namespace orv_core::list

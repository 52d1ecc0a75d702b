#pragma once
// A list node's display layout, kept current for its rows: rebuilt on the
// first read after a reload, an applied update or a committed move, or when
// the row count no longer matches.

#include <memory>

#include "orv/core/list/display_layout.hpp"
#include "orv/core/list/list_config.hpp"

namespace orv_core::list {

DecorationFlags decoration_flags(const ListConfig& config);

class ListLayout {
 public:
  explicit ListLayout(std::shared_ptr<const tree::ListState> state) : state_(std::move(state)) {}

  void mark_dirty() { dirty_ = true; }
  bool dirty() const { return dirty_; }
  // The layout for the configuration's current rows.
  const DisplayLayout& current();
  std::uint64_t display_key(std::uint64_t display_index);

 private:
  std::shared_ptr<const tree::ListState> state_;
  DisplayLayout layout_;
  bool dirty_ = true;
};

using SharedListLayout = std::shared_ptr<ListLayout>;

}  // namespace orv_core::list

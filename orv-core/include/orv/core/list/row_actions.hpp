#pragma once
// Swiping, deleting and reordering rows: the driver entries the native list
// calls by display index (confined to the row's section), and the same
// actions by row index for automation, with their refusal texts.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orv/core/list/list_driver.hpp"
#include "orv/core/list/list_layout.hpp"

namespace orv_core::list {

// A piece's own reordering of a list node, which automation reorders go to.
using ReorderHandler =
    std::shared_ptr<const std::function<std::expected<std::uint64_t, std::string>(std::uint64_t,
                                                                                  std::uint64_t)>>;

// Fills the move, delete and swipe entries the configuration asks for.
// Deleting is offered only in lists without sections.
void add_row_action_entries(ListDriver& driver, std::shared_ptr<const tree::ListState> state,
                            SharedListLayout layout);

std::expected<std::string, std::string> list_swipe(const tree::ListState* state,
                                                   std::uint64_t row, SwipeSide side,
                                                   std::uint64_t action,
                                                   std::optional<std::string_view> expected_title);

// `reload` runs after a successful delete or reorder.
std::expected<void, std::string> list_delete_row(const tree::ListState* state, std::uint64_t row,
                                                 const std::function<void()>& reload);

std::expected<std::uint64_t, std::string> list_reorder(const ReorderHandler* handler,
                                                       const tree::ListState* state,
                                                       ListLayout* layout, std::uint64_t from,
                                                       std::uint64_t to,
                                                       const std::function<void()>& reload);

}  // namespace orv_core::list

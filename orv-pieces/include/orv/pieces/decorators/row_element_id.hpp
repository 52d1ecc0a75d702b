#pragma once
// The decorator around a tree row's content: it gives the content its
// row's element id and, when the native tree reuses the cell for another
// row, points the row's state at that row and sets the id again. It knows
// its tree only through the two callables of its value, so it serves a
// tree piece of any item type.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "orv/pieces/decorators/decorator.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::decorators {

// The row a tree cell shows: its row key and a level the tree keeps for it.
struct TreeRowRef {
  std::uint64_t key = 0;
  std::uint16_t level = 0;
  friend bool operator==(const TreeRowRef&, const TreeRowRef&) = default;
};

struct RowElementIdDecorator {
  struct Value {
    orv_reactive::Signal<TreeRowRef> row;  // the cell's; written when the cell is reused
    // Points the content's row state at row `key`.
    std::function<void(std::uint64_t key)> refresh;
    // The id of row `key`; none when the row is gone. Absent: rows have no id.
    std::function<std::optional<std::string>(std::uint64_t key)> element_id;
    std::shared_ptr<std::uint16_t> level;  // the level of the row shown now
  };

  AnyPiece inner;
  Value value;
  NodeId build(BuildCtx ctx) &&;
};

PieceWrapper row_element_id(RowElementIdDecorator::Value value);

}  // namespace orv_pieces::decorators

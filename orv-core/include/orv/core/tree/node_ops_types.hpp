#pragma once
// Values that cross the NodeOps interface besides NodeIds and backend values.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <orv/spec/drop_target.hpp>
#include <orv/spec/node_props.hpp>

#include "orv/core/backend/backend_values.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/core/list/list_config.hpp"
#include "orv/core/list/row_op.hpp"
#include "orv/core/list/tree_config.hpp"
#include "orv/core/menu/menu_item.hpp"

namespace orv_core::tree {

struct NativeEvent;

// What a piece registers on a node to receive its native events.
class NodeHandler {
 public:
  virtual ~NodeHandler() = default;
  virtual void handle(const NativeEvent& event) = 0;
};
using SharedHandler = std::shared_ptr<NodeHandler>;

enum class GestureKind : std::uint8_t {
  Tap, LongPress, DoubleTap, Press, Touches, Drag, Hover, Pinch, Rotate, Pan,
};

using MenuItems = menu::MenuItems;
using MenuBuilder = std::shared_ptr<const std::function<MenuItems()>>;

// Where scroll_to takes a scroll view or list: an edge (leading and trailing
// follow the layout direction), a content offset, or an identified element.
enum class ScrollEdge : std::uint8_t { Top, Bottom, Leading, Trailing };
struct ScrollOffset {
  double x = 0;
  double y = 0;
};
struct ScrollToElement {
  std::string element_id;
};
using ScrollTarget = std::variant<ScrollEdge, ScrollOffset, ScrollToElement>;

// Toolbar, drag and list records: passed through by this tree and read by
// the subsystems that own them. Toolbar items are the synchronisation's
// values (toolbar::ToolbarOps or toolbar::ToolbarItems), the model one
// toolbar::ToolbarItemUpdate.
using ToolbarItems = AnyValue;
using ToolbarModel = AnyValue;
using DragPayloadProvider = AnyValue;
using ListConfig = list::ListConfig;
using TreeConfig = list::TreeConfig;
using RowOps = std::vector<list::RowOp>;
// A realised cell's content: the scope that owns it and its index setter.
using CellContent = list::BuiltContent;

// A cell the native list shows, as NodeOps::list_rows reports it.
struct BoundCell {
  list::IndexSetter setter;
  std::uint64_t handle = 0;
  std::uint64_t display_key = 0;
  std::uint8_t kind = 0;
};
using BoundCells = std::vector<BoundCell>;

struct ScrollMetrics {
  layout::Size viewport;
  layout::Size content;
};

// A list or tree-piece cell node, and whether it was made for this call.
struct CellNode {
  NodeId node;
  bool fresh = false;
  orv_reactive::Scope scope;  // fresh cells: the scope their content is built in
  list::IndexSetter setter;   // reused cells: tells the content its new row
};

// One identified native node as assistive technology sees it.
struct AccessibilityRecord {
  std::string element_id;
  orv_spec::NodeProps props;
  std::string kind;
  AccessibilityDescription description;
};

}  // namespace orv_core::tree

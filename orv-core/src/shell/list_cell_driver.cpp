#include "orv/core/shell/list_cell_driver.hpp"

#include <cmath>
#include <optional>

#include "orv/core/list/cell_target.hpp"
#include "orv/core/list/visible_rows.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/list_wrappers.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"

namespace orv_core::shell {
namespace {

using list::BuiltContent;
using list::CellKind;
using list::CellTarget;
using list::IndexSetter;
using list::ListConfig;
using list::SharedListLayout;
using list::VisibleRows;
using tree::NodeOps;

IndexSetter no_setter() {
  static const IndexSetter ignore = std::make_shared<const std::function<void(std::uint64_t)>>(
      [](std::uint64_t) {});
  return ignore;
}

// Builds a fresh cell's content in the cell's own scope, so that disposing
// that scope disposes everything the builder made.
BuiltContent build_content(const ListConfig& config, CellTarget target, NodeId cell,
                           orv_reactive::Scope scope) {
  auto built = orv_reactive::with_scope(scope, [&]() -> std::optional<BuiltContent> {
    switch (target.kind) {
      case CellKind::SectionHeader:
        if (config.sections) return config.sections->header(target.index, cell);
        break;
      case CellKind::HeaderView:
        if (config.header_view) return (*config.header_view)(cell);
        return std::nullopt;
      case CellKind::EmptyView:
        if (config.empty_view) return (*config.empty_view)(cell);
        return std::nullopt;
      case CellKind::FooterView:
        if (config.footer_view) return (*config.footer_view)(cell);
        return std::nullopt;
      case CellKind::TopSpacer:
      case CellKind::BottomSpacer: return std::nullopt;
      case CellKind::Row: break;
    }
    if (config.row_builder) return config.row_builder(target.index, cell);
    return std::nullopt;
  });
  if (built && built->first != scope) {
    // A builder that made its scope elsewhere still has it go with the cell.
    scope.on_cleanup([own = built->first] { own.dispose(); });
  }
  IndexSetter setter = built && built->second ? built->second : no_setter();
  return {scope, std::move(setter)};
}

void make_cell(NodeId list, const std::shared_ptr<const tree::ListState>& state,
               const SharedListLayout& layout, std::uint64_t display_index, std::uint64_t handle,
               bool stale) {
  const CellTarget target = list::cell_target(layout.get(), display_index);
  const std::uint64_t key =
      layout ? layout->display_key(display_index) : state->config.row_key(display_index);
  const auto kind = static_cast<std::uint8_t>(target.kind);
  auto made = try_backend_call(
      [&](NodeOps& t) { return t.list_make_cell(list, handle, handle, kind, key); });
  if (!made) return;  // the tree is in use
  if (!*made) return;  // no such list
  tree::CellNode cell = std::move(**made);
  if (!cell.fresh) {
    if ((target.kind == CellKind::Row || target.kind == CellKind::SectionHeader) && cell.setter)
      (*cell.setter)(target.index);
  } else {
    BuiltContent content;
    try {
      content = build_content(state->config, target, cell.node, cell.scope);
    } catch (...) {
      discard_unbound_cell(cell.node, cell.scope);
      throw;
    }
    try_backend_call([&](NodeOps& t) {
      t.list_bind_row(list, handle, cell.node, std::move(content), kind, key);
    });
  }
  orv_reactive::Runtime::current().drain();
  try_backend_call([&](NodeOps& t) {
    t.list_layout_row(list, handle);
    if (stale) t.list_row_cleanup(list, handle);
  });
}

void report_visible_rows(VisibleRows& rows, std::uint64_t first, bool range, std::uint64_t last,
                         std::optional<double> value) {
  if (auto report = list::next_visible_rows(rows, first, range, last, value))
    send_node_event(rows.list.to_word(),
                    tree::NativeEvent{list::kVisibleRowsEvent, tree::AnyValue::of(*report)});
}

// Forgets the last report, so the next one is sent, and sends event 31.
void reset_visible_rows(VisibleRows& rows) {
  rows.last.reset();
  send_node_event(rows.list.to_word(), tree::NativeEvent{list::kVisibleRowsResetEvent, {}});
}

}  // namespace

void add_list_cell_entries(list::ListDriver& driver, NodeId list,
                           std::shared_ptr<const tree::ListState> state, SharedListLayout layout) {
  driver.make_cell = [list, state, layout](std::uint64_t i, std::uint64_t handle) {
    make_cell(list, state, layout, i, handle, false);
  };
  driver.make_cell_stale = [list, state, layout](std::uint64_t i, std::uint64_t handle) {
    make_cell(list, state, layout, i, handle, true);
  };
  driver.unbind_cell = [list](std::uint64_t handle) {
    try_backend_call([&](NodeOps& t) { t.list_clear_row_value(list, handle); });
  };
  // The native list may release a cell from inside a tree call (a reload
  // it runs at once): the release then waits for that call to end.
  driver.release_cell = [list](std::uint64_t handle) {
    run_or_defer([list, handle] {
      try_backend_call([&](NodeOps& t) { t.list_release_row(list, handle); });
    });
  };
  driver.set_cell_width = [list](std::uint64_t handle, double width) {
    try_backend_call([&](NodeOps& t) { t.list_set_row_value(list, handle, width); });
  };
  driver.cell_height = [list](std::uint64_t handle) {
    return try_backend_call([&](NodeOps& t) { return t.list_row_value(list, handle); });
  };

  const auto& config = state->config;
  if (config.report_visible_rows == 0 && config.reset_notification == 0) return;
  auto visible = std::make_shared<VisibleRows>(VisibleRows{list, state, layout, std::nullopt});
  if (config.report_visible_rows != 0) {
    driver.visible_first = [visible](std::uint64_t i) {
      report_visible_rows(*visible, i, false, i, std::nullopt);
    };
    // A distance to the end that is not a number was not measured: it is
    // passed on as none, not as 0, which would say the user is at the end.
    driver.visible_range = [visible](list::VisibleRange range) {
      std::optional<double> to_end;
      if (!std::isnan(range.value)) to_end = range.value > 0 ? range.value : 0.0;
      report_visible_rows(*visible, range.first, true, range.last, to_end);
    };
  }
  if (config.reset_notification != 0)
    driver.reset = [visible] { reset_visible_rows(*visible); };
}

void list_configure(NodeId list, ListConfig config) {
  backend_call([&](NodeOps& t) { t.list_configure(list, std::move(config)); });
}

}  // namespace orv_core::shell

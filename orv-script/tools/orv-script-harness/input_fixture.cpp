#include "input_fixture.hpp"

#include <chrono>
#include <memory>
#include <thread>

#include "orv/base/registry.hpp"
#include "orv/core/element_id/declarations.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/shell/app_localization.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tables/lookup_tables.hpp"
#include "orv/core/tables/web_eval_call.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/spec/drop_target.hpp"
#include "orv/testing/fake_native_list.hpp"
#include "orv/testing/describe_event.hpp"

namespace harness {
namespace {

using orv_core::tree::AnyValue;
using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;

// Prints "probe <id> <event>" for every event its node receives.
class Probe final : public orv_core::tree::NodeHandler {
 public:
  Probe(std::string id, Say say) : id_(std::move(id)), say_(std::move(say)) {}
  void handle(const orv_core::tree::NativeEvent& event) override {
    say_("probe " + id_ + " " + orv::testing::describe_event(event));
  }

 private:
  std::string id_;
  Say say_;
};

constexpr orv_localization::Catalog kCatalogs[] = {
    {"en", "trip-summary = { $name } has { $count } trips\n"},
};

NodeId add(NodeOps& tree, NodeId parent, std::string_view kind, AnyValue props, std::string id, const Say& say,
           bool native = true) {
  const NodeId node = tree.create_node(
      kind, std::move(props), native ? orv_core::layout::native_leaf_layout() : orv_core::layout::stack_layout({}),
      {}, native, false, orv_reactive::Scope::current());
  tree.append_child(parent, node);
  tree.add_handler(node, std::make_shared<Probe>(id, say));
  tree.set_element_id(node, std::move(id));
  return node;
}

orv_spec::NodeProps labelled(std::string label) {
  orv_spec::NodeProps props;
  props.label = std::move(label);
  return props;
}

orv_spec::DropTarget drop_zone_target(Say say) {
  orv_spec::DropTarget target;
  target.accepted_types = {"text/uri-list"};
  target.on_drop_handler = std::make_shared<const std::function<std::uint8_t(orv_spec::DropEvent)>>(
      [say](orv_spec::DropEvent event) {
        std::string uris;
        for (const auto& rep : event.payload.items.front().representations)
          if (rep.type_name == "text/uri-list") uris.assign(rep.data->begin(), rep.data->end());
        std::string line = "drop zone " + std::to_string(event.x) + " " + std::to_string(event.y);
        for (std::size_t at = 0; at < uris.size();) {
          const std::size_t end = uris.find("\r\n", at);
          line += " " + uris.substr(at, end - at);
          at = end + 2;
        }
        say(line);
        return std::uint8_t{1};
      });
  return target;
}

orv_core::menu::MenuItem command(std::string title, std::string said, const Say& say) {
  return orv_core::menu::MenuItem::command(
      {.title = std::move(title), .action = orv_core::menu::register_action([say, said] { say(said); })});
}

orv::testing::FakeBackend* g_fake = nullptr;
std::unique_ptr<orv::testing::FakeNativeList> g_native_list;

// Row n: a container "list-row-n" holding the label "list-row-n-title";
// the middle row has a context menu.
orv_core::list::BuiltContent list_row(std::uint64_t row, NodeId cell, const Say& say) {
  const std::string id = "list-row-" + std::to_string(row);
  orv_core::shell::backend_call([&](NodeOps& tree) {
    const NodeId content = add(tree, cell, "orv.container", {}, id, say, false);
    add(tree, content, "orv.label", {}, id + "-title", say);
    if (row == 1) tree.set_context_menu(content, {command("Open", "row menu open", say)});
  });
  return {orv_reactive::Scope::current(), nullptr};
}

orv_core::list::ListConfig three_rows(Say say) {
  orv_core::list::ListConfig config;
  config.row_count = [] { return std::uint64_t{3}; };
  config.row_key = [](std::uint64_t row) { return row; };
  config.row_builder = [say](std::uint64_t row, NodeId cell) { return list_row(row, cell, say); };
  config.move = orv_core::list::MovePair{
      [](std::uint64_t, std::uint64_t to) { return static_cast<std::int64_t>(to); },
      [say](std::uint64_t from, std::uint64_t to) {
        say("list moved " + std::to_string(from) + " " + std::to_string(to));
      }};
  return config;
}

orv_core::toolbar::ToolbarItem toolbar_item(std::string id, orv_core::toolbar::ToolbarItemKind kind, const Say& say) {
  orv_core::toolbar::ToolbarItem item;
  item.kind = std::move(kind);
  item.action = orv_core::toolbar::register_toolbar_action([say, id](const orv_core::toolbar::ToolbarEvent& event) {
    say("toolbar " + id + " event " + std::to_string(event.index()));
  });
  item.id = std::move(id);
  return item;
}

// The engine answers 300 ms later from a thread of its own, which hands the
// answer to the UI thread through the main poster.
void register_web_engine(const Say& say) {
  orv_core::tables::piece_op_register(
      "orv.webview", orv_core::tables::kWebEvalOp, [say](NodeId, AnyValue args) {
        auto* call = args.get_if<orv_core::tables::WebEvalCall>();
        if (!call) return;
        say("web engine runs " + call->script);
        std::thread([answer = std::move(call->answer)]() mutable {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          orv_reactive::post_to_main([answer = std::move(answer)]() mutable { answer({false, "\"done\""}); });
        }).detach();
      });
}

}  // namespace

void prepare_input_fixture(orv::testing::FakeBackend& fake) {
  g_fake = &fake;
  orv_core::shell::set_app_catalogs(kCatalogs);
}

void build_input_fixture(NodeId stack, orv_reactive::Scope owner, Say say) {
  NodeId list;
  orv_reactive::with_scope(owner, [&] {
    orv_core::shell::backend_call([&](NodeOps& tree) {
      const NodeId zone = add(tree, stack, "orv.container", {}, "zone", say, false);
      add(tree, zone, "orv.label", {}, "zone-label", say);
      tree.set_drop_target(zone, drop_zone_target(say));
      add(tree, stack, "orv.picker", AnyValue::of(orv_core::tree::PickerProps{.options = {"Rome", "Oslo", "Lima"}}),
          "picker", say);
      const NodeId field =
          add(tree, stack, "orv.text_field", AnyValue::of(orv_core::tree::TextFieldProps{}), "field", say);
      tree.merge_node_props(field, labelled("Trip name"));
      // No probe: nothing in the harness itself may print what is typed here.
      const NodeId password =
          tree.create_node("orv.text_field", AnyValue::of(orv_core::tree::TextFieldProps{}),
                           orv_core::layout::native_leaf_layout(), {}, true, false, orv_reactive::Scope::current());
      tree.append_child(stack, password);
      tree.set_element_id(password, "password");
      tree.merge_node_props(password, labelled("Password"));
      tree.set_secure(password, AnyValue::of(orv_core::tree::TextOptions{.secure = 1}));
      list = add(tree, stack, "orv.list", {}, "list", say);
      tree.list_configure(list, three_rows(say));
      add(tree, stack, "orv.webview", {}, "web", say);
      tree.layout_if_dirty();
    });
    // The native list shows every row; its cells are built outside the borrow.
    const auto view = orv_core::shell::backend_call([&](NodeOps& tree) { return tree.native_view(list); });
    g_native_list = std::make_unique<orv::testing::FakeNativeList>(g_fake->list_drivers.at(*view));
    g_native_list->realise(0, 2, 320);
    orv_core::menu::set_app_menu_items({
        orv_core::menu::MenuItem::submenu("Edit", {command("Find", "menu edit find", say)}),
        orv_core::menu::MenuItem::submenu("View", {command("Find", "menu view find", say)}),
    });
    const NodeId window = orv_core::shell::backend_call([](NodeOps& tree) { return tree.main_root(); });
    orv_core::toolbar::toolbar_register(
        {orv_core::toolbar::ToolbarTarget::Tag::Window, window},
        {toolbar_item("tb-toggle", orv_core::toolbar::ToggleKind{}, say),
         toolbar_item("seg", orv_core::toolbar::SegmentedKind{{{"Day"}, {"Week"}, {"Month"}}, 0}, say),
         toolbar_item("tb-text", orv_core::toolbar::SearchFieldKind{}, say)});
  });
  register_web_engine(say);
}

}  // namespace harness

namespace ids = orv_core::element_id;
ORV_REGISTER(ids::DECLARATIONS, ids::DeclarationEntry{"zone", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(ids::DECLARATIONS, ids::DeclarationEntry{"zone-label", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(ids::DECLARATIONS, ids::DeclarationEntry{"picker", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(ids::DECLARATIONS, ids::DeclarationEntry{"field", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(ids::DECLARATIONS, ids::DeclarationEntry{"password", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(ids::DECLARATIONS, ids::DeclarationEntry{"list", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(ids::DECLARATIONS, ids::DeclarationEntry{"web", "orv-script-harness", "1.0.0", "", 0, false});

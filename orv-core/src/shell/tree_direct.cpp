#include "orv/core/shell/tree_direct.hpp"

#include <utility>
#include <variant>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/element_id/declarations.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"

namespace orv_core::shell {
namespace {

using Capture = orv::BorrowCell<std::optional<std::vector<std::string>>>;

Capture& url_capture() {
  thread_local Capture cell;
  return cell;
}
Capture& second_capture() {
  thread_local Capture cell;
  return cell;
}

constexpr std::string_view kCaptureBusy = "orv: the captured URLs are already borrowed";

void switch_capture(Capture& cell, std::uint8_t on) {
  std::optional<std::vector<std::string>> dropped = std::exchange(
      *cell.borrow_mut(kCaptureBusy),
      on == 1 ? std::optional<std::vector<std::string>>(std::in_place) : std::nullopt);
}

// If-free reads: a busy or empty slot answers none without waiting.
template <class Read>
std::optional<std::string> read_if_free(Read read) {
  std::optional<std::optional<std::string>> answer = try_with_tree(read);
  if (!answer) return std::nullopt;
  after_backend_call();
  return std::move(*answer);
}

}  // namespace

void set_node_text(NodeId node, std::string_view text) {
  const bool sent_as_props = with_tree([&](tree::NodeOps& t) {
    const std::optional<std::string> kind = t.kind(node);
    if (kind == "orv.text_area") {
      t.update_props(node, tree::AnyValue::of(tree::TextAreaUpdate{tree::TextAreaUpdate::Text{std::string(text)}}),
                     false);
      return true;
    }
    if (kind == "orv.text_field") {
      t.update_props(node, tree::AnyValue::of(tree::TextFieldUpdate{tree::TextFieldUpdate::SetText{std::string(text)}}),
                     false);
      return true;
    }
    // A navigation element's text is the query of the search field it shows.
    if (kind == "orv.nav") {
      t.update_props(node, tree::AnyValue::of(tree::NavSearchUpdate{tree::NavSearchUpdate::Text{std::string(text)}}),
                     false);
      return true;
    }
    return false;
  });
  if (sent_as_props) return;
  send_node_event(node.to_word(),
                  tree::NativeEvent{kSynthesizedTextEvent,
                                    tree::AnyValue::of(SynthesizedText{
                                        std::string(text), std::string(kSynthesizedTextSource), 0})});
}

void type_text_into_node(NodeId node, std::string_view text) {
  set_node_text(node, text);
  after_backend_call();
  send_node_event(node.to_word(), tree::NativeEvent{tree::event_kind::text_changed, tree::AnyValue::of(std::string(text))});
}

void direct_list_configure(NodeId list, tree::ListConfig config) {
  with_tree([&](tree::NodeOps& t) { t.list_configure(list, std::move(config)); });
}

void direct_tree_configure(NodeId tree_piece, tree::TreeConfig config) {
  with_tree([&](tree::NodeOps& t) { t.tree_configure(tree_piece, std::move(config)); });
}

void direct_tree_set_selection(NodeId tree_piece, std::vector<std::uint64_t> row_keys) {
  with_tree([&](tree::NodeOps& t) { t.tree_set_selection(tree_piece, std::move(row_keys)); });
}

void direct_list_forget_rows(NodeId list, std::vector<std::uint64_t> cells) {
  with_tree([&](tree::NodeOps& t) {
    for (std::uint64_t cell : cells) t.list_layout_row(list, cell);
  });
}

void direct_list_set_selection(NodeId list, std::vector<std::uint64_t> rows) {
  with_tree([&](tree::NodeOps& t) { t.list_set_selection(list, std::move(rows)); });
}

void direct_list_scroll_to_row(NodeId list, std::uint64_t row, std::uint8_t animated,
                               std::uint8_t alignment) {
  with_tree([&](tree::NodeOps& t) { t.list_scroll_to_row(list, true, row, alignment, animated); });
}

void direct_list_apply_update(NodeId list, tree::RowOps ops) {
  with_tree([&](tree::NodeOps& t) { t.list_apply_update(list, std::move(ops)); });
}

void tree_render_drawing(std::uint64_t request_id, std::uint64_t image_id,
                         std::vector<orv_spec::DrawItem> items, double width, double height,
                         double scale) {
  with_tree([&](tree::NodeOps& t) {
    t.render_drawing(request_id, image_id, std::move(items), width, height, scale);
  });
}

void deliver_native_event(NodeId node, tree::NativeEvent event) {
  send_node_event(node.to_word(), std::move(event));
}

std::optional<std::string> node_element_id_if_free(NodeId node) {
  return read_if_free([&](tree::NodeOps& t) { return t.element_id(node); });
}

std::optional<std::string> node_label_if_free(NodeId node) {
  return read_if_free([&](tree::NodeOps& t) -> std::optional<std::string> {
    std::optional<orv_spec::NodeProps> props = t.node_props(node);
    if (props && props->label) return std::string(props->label->view());
    return std::nullopt;
  });
}

bool capture_url(std::string_view url) {
  auto captured = url_capture().borrow_mut(kCaptureBusy);
  if (!*captured) return false;
  (*captured)->emplace_back(url);
  return true;
}

void open_external_url(std::string_view url) {
  if (!capture_url(url)) open_external_url_now(url);
}

void set_url_capture(std::uint8_t on) { switch_capture(url_capture(), on); }
void set_second_capture(std::uint8_t on) { switch_capture(second_capture(), on); }

std::optional<std::vector<std::string>> captured_urls() { return *url_capture().borrow(kCaptureBusy); }
std::optional<std::vector<std::string>> second_captured() {
  return *second_capture().borrow(kCaptureBusy);
}
bool push_second_captured(std::string text) {
  auto captured = second_capture().borrow_mut(kCaptureBusy);
  if (!*captured) return false;
  (*captured)->push_back(std::move(text));
  return true;
}

void collect_element_id_scopes(std::span<const menu::MenuItem> items,
                               std::set<std::string, std::less<>>& scopes) {
  menu::for_each_command_id(
      items, [&](const std::string& id) { scopes.emplace(element_id::element_id_scope(id)); });
}

}  // namespace orv_core::shell

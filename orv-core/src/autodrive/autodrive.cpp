/*
 * Plays a script of user-like actions against the element tree. run_autodrive cuts the script at
 * ";" and each command at its first two colons, then writes a snapshot or looks up the element by
 * id and lets drive_node turn the verb into synthetic events. All access to the tree goes through
 * the AutodriveHost it is given; the hosts here reach it through the shell, and ShellAutodriveHost
 * converts an event into a native kind and payload. Commands run in script order, and a missing
 * element or a failed snapshot skips only its own command.
 */
#include "orv/core/autodrive/autodrive.hpp"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/base/log.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/base/number.hpp"
#include "orv/base/private_file.hpp"
#include "orv/base/utf8.hpp"

namespace orv_core::autodrive {
namespace {

// The views point into the script, so a Command must not outlive that text. An absent verb differs
// from an empty one: "save" has none, while "save:" has an empty one.
struct Command {
  std::string_view name;  // "shot" or an element id
  std::optional<std::string_view> verb;
  std::optional<std::string_view> value;  // keeps any further ":"
};

// Only the first two colons split: "field:text:a:b" gives the name "field", the verb "text" and
// the value "a:b".
Command split_command(std::string_view text) {
  Command command;
  const std::size_t first = text.find(':');
  command.name = text.substr(0, first);
  if (first == std::string_view::npos) return command;
  std::string_view rest = text.substr(first + 1);
  const std::size_t second = rest.find(':');
  command.verb = rest.substr(0, second);
  if (second != std::string_view::npos) command.value = rest.substr(second + 1);
  return command;
}

// Empty commands are dropped, so "a;;b;" gives "a" and "b". Blanks are kept as part of a command,
// and ";" has no escape, so a value cannot contain one.
std::vector<std::string_view> split_script(std::string_view script) {
  std::vector<std::string_view> commands;
  while (!script.empty()) {
    const std::size_t end = script.find(';');
    std::string_view command = script.substr(0, end);
    if (!command.empty()) commands.push_back(command);
    if (end == std::string_view::npos) break;
    script.remove_prefix(end + 1);
  }
  return commands;
}

void take_shot(const Command& command, AutodriveHost& host) {
  // Rejoined so that a path with a drive letter survives the split.
  std::string path(command.verb.value_or(""));
  if (command.value) path += ":" + std::string(*command.value);
  PngResult png = host.snapshot_png();
  if (!png) {
    ORV_LOG(orv::log::warn, "orv_core", "orv autodrive: snapshot failed: {}", png.error());
    return;
  }
  // The picture replaces the old one whole or not at all, and a replaced
  // file keeps its permissions. Anything but a regular file at the path (a
  // FIFO, a device, a link) is refused rather than opened or replaced. A
  // failed write is not reported: the run goes on.
  const std::string temp_prefix = (std::filesystem::path(path).parent_path() / ".orv-shot-").string();
  (void)orv::file::replace_file(path, temp_prefix, ".png", {0666, true},
                                std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
}

// A number in a command reads as the "select" index and ORV_WINDOW do: a
// leading "+" is allowed.
std::optional<double> read_autodrive_number(std::string_view text) {
  return orv::number::parse_double(text, {.allow_plus = true});
}

// Reads "dx:dy": the command "list:drag:30:-5" has the value "30:-5" and gives (30, -5). If either
// half is missing or unreadable both become 0, and the caller still sends its drag, without
// movement.
std::pair<double, double> drag_translation(std::optional<std::string_view> value) {
  if (!value) return {0, 0};
  const std::size_t colon = value->find(':');
  if (colon == std::string_view::npos) return {0, 0};
  const auto dx = read_autodrive_number(value->substr(0, colon));
  const auto dy = read_autodrive_number(value->substr(colon + 1));
  if (!dx || !dy) return {0, 0};
  return {*dx, *dy};
}

// The command must have a verb, since it is dereferenced unchecked; run_autodrive tests for it
// before calling.
void drive_node(NodeId node, const Command& command, AutodriveHost& host) {
  const std::string_view verb = *command.verb;
  if (verb == "tap" || verb == "drag") {
    const std::optional<layout::Rect> frame = host.frame(node);
    if (!frame) return;
    // The point is relative to the node's own corner, as the frame's position is not added: an 80
    // by 20 node is touched at (40, 10).
    const double cx = frame->width / 2;
    const double cy = frame->height / 2;
    if (verb == "tap") {
      host.send_node_event(node, Tap{cx, cy});
      return;
    }
    const auto [dx, dy] = drag_translation(command.value);
    // The phase runs 0, 1, 2, and the translation is the total since the start, not a step. With
    // (30, -5) on an 80 by 20 node the positions are (40, 10), (70, 5) and (70, 5) again.
    host.send_node_event(node, Pan{cx, cy, 0, 0, 0});
    host.send_node_event(node, Pan{cx + dx, cy + dy, dx, dy, 1});
    host.send_node_event(node, Pan{cx + dx, cy + dy, dx, dy, 2});
    return;
  }
  if (verb == "press") {
    host.send_node_event(node, Press{});
    return;
  }
  // Any other verb, or a value verb without its value, does nothing: only a
  // missing node and a failed snapshot are reported.
  const bool known = verb == "text" || verb == "value" || verb == "toggle" || verb == "select";
  if (!known || !command.value) return;
  const std::string_view value = *command.value;
  if (verb == "text") {
    // The node is given the text before the event goes out, so a handler that reads the node back
    // does not find the previous text.
    host.set_node_text(node, value);
    host.send_node_event(node, TextChanged{std::string(value)});
  } else if (verb == "value") {
    // An unreadable number is sent as 0 rather than dropped.
    host.send_node_event(node, ValueChanged{read_autodrive_number(value).value_or(0)});
  } else if (verb == "toggle") {
    // Only the exact text "true" means on; "True", "1" and an empty value all send off.
    host.send_node_event(node, Toggled{value == "true"});
  } else {
    // Text that is no integer is sent as index -1.
    host.send_node_event(
        node, Selection{orv::number::parse_int<std::int64_t>(value, true).value_or(-1)});
  }
}

}  // namespace

// The position of the alternative in SyntheticEvent selects the kind, so this list must follow the
// variant's order. An alternative added without an entry would still compile and get 0, as missing
// array elements are zero.
std::uint8_t native_event_index(const SyntheticEvent& event) {
  namespace k = tree::event_kind;
  static constexpr std::array<std::uint8_t, std::variant_size_v<SyntheticEvent>> indices{
      k::click, k::text_changed, k::toggled, k::value_changed, k::selected, k::tap, k::drag};
  return indices[event.index()];
}

PngResult TreeAutodriveHost::snapshot_png() {
  return shell::backend_call([](tree::NodeOps& tree) { return tree.snapshot_png(); });
}

std::optional<NodeId> TreeAutodriveHost::find_by_element_id(std::string_view id) {
  return shell::backend_call(
      [&](tree::NodeOps& tree) { return tree.find_by_element_id(id); });
}

std::optional<layout::Rect> TreeAutodriveHost::frame(NodeId node) {
  return shell::backend_call([&](tree::NodeOps& tree) { return tree.frame(node); });
}

// A setter held by the host takes precedence; the shell's own text synthesis is used only without
// one.
void ShellAutodriveHost::set_node_text(NodeId node, std::string_view text) {
  if (set_text_)
    set_text_(node, text);
  else
    shell::backend_synthesize_text(node, text);
}

void ShellAutodriveHost::send_node_event(NodeId node, SyntheticEvent event) {
  const std::uint8_t kind = native_event_index(event);
  // The payload's type has to fit the kind chosen above: a toggle travels as a byte of 1 or 0, not
  // as a bool, and a press, which carries no data, falls to the empty value at the end.
  tree::AnyValue payload = std::visit(
      [](auto& e) -> tree::AnyValue {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, TextChanged>) return tree::AnyValue::of(std::move(e.text));
        else if constexpr (std::is_same_v<E, Toggled>)
          return tree::AnyValue::of(static_cast<std::uint8_t>(e.on ? 1 : 0));
        else if constexpr (std::is_same_v<E, ValueChanged>) return tree::AnyValue::of(e.value);
        else if constexpr (std::is_same_v<E, Selection>) return tree::AnyValue::of(e.index);
        else if constexpr (std::is_same_v<E, Tap>) return tree::AnyValue::of(orv_geometry::Point{e.x, e.y});
        else if constexpr (std::is_same_v<E, Pan>)
          return tree::AnyValue::of(shell::DragEvent{{e.x, e.y}, {e.dx, e.dy}, e.phase});
        else return {};
      },
      event);
  shell::send_node_event(node.to_word(), tree::NativeEvent{kind, std::move(payload)});
}

// Each id is looked up when its command's turn comes, so a command can address an element that an
// earlier one made appear. The name "shot" is taken first, so an element with that id cannot be
// driven.
void run_autodrive(std::string_view script, AutodriveHost& host) {
  for (std::string_view text : split_script(script)) {
    const Command command = split_command(text);
    if (command.name == "shot") {
      take_shot(command, host);
      continue;
    }
    const std::optional<NodeId> node = host.find_by_element_id(command.name);
    if (!node) {
      ORV_LOG(orv::log::warn, "orv_core", "orv autodrive: id {} not found",
              orv::utf8::sanitize(command.name));
      continue;
    }
    // A bare id acts as a presence check: it warns when the element is missing and otherwise does
    // nothing.
    if (command.verb) drive_node(*node, command, host);
  }
}

}  // namespace orv_core::autodrive

#include "orv/script/action_recorder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include "orv/base/panic.hpp"
#include "orv/base/utf8.hpp"
#include "orv/base/private_file.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/script/action_log.hpp"
#include "orv/script_protocol/recorder_signals.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;
namespace kind = orv_core::tree::event_kind;
using orv_core::tree::NativeEvent;
using orv_core::tree::NodeId;

constexpr std::string_view kStateInUse = "orv-script: the recorder's state is already borrowed";
// What a secure field's text is recorded and logged as.
constexpr std::string_view kRedacted = "<redacted>";

void bump_revision() {
  orv_script_protocol::recorder_revision_signal().update([](std::uint64_t& revision) { ++revision; });
}

void install_observers() {
  orv_core::shell::set_action_observer(&ActionRecorder::on_action);
  orv_core::nav::set_route_observer(&ActionRecorder::on_navigate);
}

bool observing() {
  const auto state = script_thread_state().borrow(kStateInUse);
  return state->recording || state->log_actions;
}

bool is_recorded_kind(std::uint8_t event) {
  switch (event) {
    case kind::click:
    case kind::tap:
    case kind::text_changed:
    case kind::value_committed:
    case kind::selected:
    case kind::activated:
    case kind::toggled: return true;
    default: return false;
  }
}

// What the recorder needs of the node, read in one tree operation.
struct ActedNode {
  std::string element_id;
  std::optional<std::string> label;  // the accessibility label, else the shown text
  bool secure = false;
};

// None for a node without an element id, and while the tree is busy or absent.
std::optional<ActedNode> acted_node(std::uint64_t node) {
  std::optional<std::optional<ActedNode>> read =
      orv_core::shell::try_with_tree([&](orv_core::tree::NodeOps& tree) -> std::optional<ActedNode> {
        const NodeId id = NodeId::from_word(node);
        std::optional<std::string> element_id = tree.element_id(id);
        if (!element_id) return std::nullopt;
        // An id made of the application's data may hold bytes that are no
        // UTF-8; written as they are, they would leave the script unwritable.
        orv::utf8::make_valid(*element_id);
        ActedNode acted{std::move(*element_id), std::nullopt, false};
        const std::optional<orv_core::tree::NodeValues> values = tree.node_values(id);
        acted.secure = values && values->secure != 0;
        if (const auto props = tree.node_props(id); props && props->label && !props->label->view().empty())
          acted.label = std::string(props->label->view());
        else if (values && !acted.secure && !values->text.empty())
          acted.label = values->text;  // a secret never labels anything
        return acted;
      });
  if (!read) return std::nullopt;
  orv_core::shell::after_backend_call();
  return std::move(*read);
}

template <class Payload>
std::optional<Payload> payload(const NativeEvent& event) {
  const Payload* value = event.payload_as<Payload>();
  return value ? std::optional<Payload>(*value) : std::nullopt;
}

// The step that replays the event, for the kinds that record one.
std::optional<Step> step_for(const NativeEvent& event, const ActedNode& node) {
  const std::string& id = node.element_id;
  switch (event.kind) {
    case kind::click:
    case kind::tap: return steps::Tap{.id = id, .repeat = 1};
    case kind::text_changed:
      if (auto text = payload<std::string>(event)) {
        // The script is YAML, which holds Unicode only: bytes of a pasted
        // text that are no UTF-8 would leave the script unwritable.
        orv::utf8::make_valid(*text);
        return steps::Input{.id = id, .text = node.secure ? std::string(kRedacted) : std::move(*text)};
      }
      return std::nullopt;
    case kind::value_committed:
      if (auto value = payload<double>(event)) return steps::SetValue{.id = id, .value = *value};
      return std::nullopt;
    case kind::selected:
      if (auto index = payload<std::int64_t>(event)) return steps::Select{.id = id, .index = *index};
      return std::nullopt;
    case kind::activated:
      if (auto index = payload<std::uint64_t>(event)) return steps::Activate{.id = id, .index = *index};
      return std::nullopt;
    // The toggle step delivers the same event again with the same state.
    case kind::toggled:
      if (auto on = payload<std::uint8_t>(event)) return steps::Toggle{.id = id, .value = *on != 0};
      return std::nullopt;
    default: return std::nullopt;
  }
}

template <class... Kinds>
bool is_one_of(const Step& step) {
  return (std::holds_alternative<Kinds>(step) || ...);
}

const std::string* element_id_of(const Step& step) {
  if (const auto* select = std::get_if<steps::Select>(&step)) return &select->id;
  if (const auto* input = std::get_if<steps::Input>(&step)) return &input->id;
  return nullptr;
}

// The file a recording at `path` rewrites: the path itself, or the file a
// link there names, so that the link stays and what it points at holds the
// script, as a write through the link would. Only that link is followed:
// the rest of the path means what the system makes of it ("gone/../x" names
// nothing, not "x"). Nothing for a path at which only a regular file, or
// nothing, may be replaced: the rename would put a file in place of a
// device (/dev/null), a FIFO, a folder or a link to nothing, and those stay
// as they were.
std::optional<std::filesystem::path> replaceable(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? std::optional(path) : std::nullopt;
  std::filesystem::path target = path;
  if (S_ISLNK(info.st_mode)) {
    std::error_code error;
    target = std::filesystem::canonical(path, error);
    if (error || ::lstat(target.c_str(), &info) != 0) return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return target;
}

}  // namespace

orv::BorrowCell<ScriptThreadState>& script_thread_state() {
  thread_local orv::BorrowCell<ScriptThreadState> state;
  return state;
}

RenameFunction& script_file_rename() {
  static RenameFunction rename = &std::rename;
  return rename;
}

void start_action_log() {
  script_thread_state().borrow_mut(kStateInUse)->log_actions = true;
  install_observers();
}

void ActionRecorder::start(std::filesystem::path path, FirstWrite first_write) {
  {
    auto state = script_thread_state().borrow_mut(kStateInUse);
    if (!state->recording) {
      state->recorder = ActionRecorder{};
      state->recording = true;
    }
    if (first_write == FirstWrite::held) {
      state->held_path = std::move(path);
    } else {
      state->held_path.reset();
      state->recorder.write_to(std::move(path));
      state->recorder.flush();
    }
  }
  install_observers();
  orv_script_protocol::recorder_active_signal().set_if_changed(true);
  bump_revision();
}

void ActionRecorder::write_held_file() {
  auto state = script_thread_state().borrow_mut(kStateInUse);
  if (!state->held_path) return;
  state->recorder.write_to(*std::exchange(state->held_path, std::nullopt));
  state->recorder.flush();
}

void ActionRecorder::on_action(std::uint64_t node, const NativeEvent& event) {
  if (!observing() || !is_recorded_kind(event.kind)) return;
  std::optional<ActedNode> acted = acted_node(node);
  if (!acted) return;
  std::optional<Step> step = step_for(event, *acted);
  if (!step) return;
  {
    auto state = script_thread_state().borrow_mut(kStateInUse);
    state->recorder.record_action(std::move(*step), std::move(acted->label), std::move(acted->element_id),
                                  event.kind, state->recording);
  }
  bump_revision();
}

void ActionRecorder::on_navigate(std::string_view route, std::optional<std::string_view> label) {
  if (!observing()) return;
  {
    auto state = script_thread_state().borrow_mut(kStateInUse);
    std::string valid_route(route);
    orv::utf8::make_valid(valid_route);  // as an element id
    state->recorder.record(steps::Navigate{.route = std::move(valid_route)},
                           label ? std::optional<std::string>(*label) : std::nullopt, state->recording);
  }
  bump_revision();
}

void ActionRecorder::record_action(Step step, std::optional<std::string> label, std::string element_id,
                                   std::uint8_t event_kind, bool recording) {
  // A tap step delivers a click and then a tap: one action, one step.
  if (event_kind == kind::tap && last_click_ == element_id) return;
  last_click_ = event_kind == kind::click ? std::optional<std::string>(std::move(element_id)) : std::nullopt;
  action_log_line(step, label, recording);
  if (!recording) return;
  push_step(std::move(step), std::move(label));
  flush();
}

void ActionRecorder::record(Step navigate, std::optional<std::string> label, bool recording) {
  action_log_line(navigate, label, recording);
  if (!recording) return;
  // A navigation that a tap or a choice caused follows it and never stands
  // in for it: the action may have done more (a button that saves and then
  // shows what it saved), and replayed, the navigation finds its route
  // shown already and does nothing.
  push_step(std::move(navigate), std::move(label));
  flush();
}

void ActionRecorder::push_step(Step step, std::optional<std::string> label) {
  bool replaces = false;
  if (!steps_.empty()) {
    const Step& last = steps_.back();
    if (std::holds_alternative<steps::Navigate>(last)) {
      replaces = std::holds_alternative<steps::Navigate>(step);
    } else if (last.index() == step.index() && is_one_of<steps::Select, steps::Input>(step)) {
      replaces = *element_id_of(last) == *element_id_of(step);
    }
  }
  if (replaces)
    replace_last(std::move(step), std::move(label));
  else
    append(std::move(step), std::move(label));
  check_invariants();
}

void ActionRecorder::append(Step step, std::optional<std::string> label) {
  step_texts_.push_back(recorded_step_text(step, label));
  steps_.push_back(std::move(step));
  labels_.push_back(std::move(label));
}

void ActionRecorder::replace_last(Step step, std::optional<std::string> label) {
  step_texts_.back() = recorded_step_text(step, label);
  steps_.back() = std::move(step);
  labels_.back() = std::move(label);
}

void ActionRecorder::check_invariants() const {
  if (labels_.size() != steps_.size() || step_texts_.size() != steps_.size()) orv::panic("labels align with steps");
}

void ActionRecorder::flush() const {
  check_invariants();
  if (!path_) return;
  const std::optional<std::filesystem::path> target = replaceable(*path_);
  if (!target) return;
  // A new file renamed over the old one: whoever reads the script, and a
  // crash at any moment, finds either the previous script or this one. No
  // sync: this runs on the UI thread after every action.
  (void)orv::file::replace_privately(*target, target->string() + ".", ".tmp", recorded_script_of(step_texts_),
                                     script_file_rename(), false);
}

}  // namespace orv_script

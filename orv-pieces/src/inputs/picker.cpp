#include "orv/pieces/inputs/picker.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "orv/base/scope_guard.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/contexts.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/enabled_effect.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/reactive/effect.hpp"

namespace orv_pieces::inputs {

namespace tree = orv_core::tree;
using tree::PickerUpdate;

namespace {

// What the node shows, shared by the effects and the handler. The values are
// plain state, not a signal: reading them subscribes to nothing.
template <class V>
struct PickerState {
  NodeId node;
  bool menu = true;  // a menu's size follows its content
  std::vector<V> values;
  // The index the node shows: the options and the selection effect both
  // move it, so each compares with what the other sent. Unknown after new
  // labels that hold no selected value: the control then shows a row of its
  // own choosing, so the next selection found is sent whatever its index.
  std::optional<std::uint64_t> shown_index = 0;
  std::optional<std::uint64_t> chosen_index;  // the row the user chose, until the selection effect runs
  bool shown_enabled = false;
  // While the piece itself changes the control: a selection the control
  // reports then is its answer to the change (a refilled list picking a row
  // of its own), not the user's choice, and must not reach the value. The
  // shell may dispatch such a report only after the change returned, so a
  // backend keeps its controls' answers to its own writes from coming back
  // at all; this catches one that still arrives inside the call.
  bool applying = false;

  std::optional<std::uint64_t> index_of(const V& value) const {
    const auto found = std::find(values.begin(), values.end(), value);
    if (found == values.end()) return std::nullopt;
    return static_cast<std::uint64_t>(found - values.begin());
  }
  void send(PickerUpdate update, bool relayout) {
    const bool outer = std::exchange(applying, true);
    const orv::ScopeExit restore([this, outer] { applying = outer; });
    orv_core::shell::node_update_props(node, AnyValue::of(std::move(update)), relayout);
  }
  void show_index(std::uint64_t index) {
    send(PickerUpdate{PickerUpdate::SelectedIndex{index}}, menu);
    shown_index = index;
  }
  // A picker without options cannot be used, whatever its flag says.
  void show_enabled(bool flag) {
    const bool effective = flag && !values.empty();
    if (effective == shown_enabled) return;
    send(PickerUpdate{PickerUpdate::Enabled{effective}}, false);
    shown_enabled = effective;
  }
};

}  // namespace

template <class V>
ResolvedOptions<V> PickerPiece<V>::resolve_options(const Options& options) {
  const auto& list = options.index() == 0 ? std::get<0>(options) : std::get<1>(options)();
  ResolvedOptions<V> resolved;
  resolved.values.reserve(list.size());
  resolved.labels.reserve(list.size());
  for (const PickerOption<V>& option : list) {
    resolved.values.push_back(option.value);
    resolved.labels.push_back(option.label.get());
  }
  return resolved;
}

template <class V>
NodeId PickerPiece<V>::build(BuildCtx ctx) && {
  ResolvedOptions<V> resolved = orv_reactive::untrack([&] { return resolve_options(options); });
  auto state = std::make_shared<PickerState<V>>();
  state->menu = style == 0;
  state->values = std::move(resolved.values);
  if (auto chosen = orv_reactive::untrack([&] { return selection.try_get(); }))
    state->shown_index = state->index_of(*chosen).value_or(0);
  state->shown_enabled = enabled.get_untracked() != 0 && !state->values.empty();

  tree::PickerProps props;
  props.selected = *state->shown_index;
  props.options = resolved.labels;
  props.enabled = state->shown_enabled;
  props.aux_list = std::move(aux_list);
  if (style == 0)
    if (auto label = claim_field_label()) props.field_label = label->get_untracked();
  props.style = style;
  state->node = build_native_node(ctx, "orv.picker", AnyValue::of(std::move(props)));

  if (enabled.is_computed()) {
    orv_reactive::Effect::create([state, enabled = enabled] {
      const bool flag = enabled.get() != 0;
      orv_reactive::untrack([&] { state->show_enabled(flag); });
    });
  }
  orv_reactive::Effect::create([state, options = std::move(options), selection = selection,
                                enabled = enabled, labels = std::move(resolved.labels)]() mutable {
    ResolvedOptions<V> now = resolve_options(options);
    orv_reactive::untrack([&] {
      state->values = std::move(now.values);
      const std::optional<std::uint64_t> index =
          selection.try_get().and_then([&](const V& chosen) { return state->index_of(chosen); });
      if (now.labels != labels) {
        state->send(PickerUpdate{PickerUpdate::Options{now.labels}}, true);  // new labels change every style's size
        if (index) state->show_index(*index);
        else state->shown_index.reset();
        labels = std::move(now.labels);
      } else if (index && *index != state->shown_index) {
        // The same labels over other values: the shown row would name
        // another value than the one selected.
        state->show_index(*index);
      }
      // Options arriving for a picker built without any make it usable.
      state->show_enabled(enabled.get_untracked() != 0);
    });
  });
  orv_reactive::Effect::create([state, selection = selection] {
    const V chosen = selection.get();
    orv_reactive::untrack([&] {
      // A value among no option leaves the control showing what it shows.
      // One the application wrote back over the user's choice in the same
      // turn is sent again, since the control shows the choice.
      const std::optional<std::uint64_t> chosen_row = std::exchange(state->chosen_index, std::nullopt);
      if (auto index = state->index_of(chosen);
          index && (*index != state->shown_index || (chosen_row && *chosen_row != *index)))
        state->show_index(*index);
    });
  });

  bind_node_handler(state->node, [state, selection = selection](const NativeEvent& event) {
    if (event.kind != event_kind::selected || state->applying) return;
    const auto* index = event.payload_as<std::int64_t>();
    if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= state->values.size()) return;
    // Even the selected option is written again: its subscribers hear the
    // choice. The shown index stays what was last sent, so the selection
    // effect sends the choice on: a choice made by a script, not on the
    // control, must show there too, and a control already showing it keeps it.
    // The row chosen tells that effect the control may show it instead.
    state->chosen_index = static_cast<std::uint64_t>(*index);
    selection.set(state->values[static_cast<std::size_t>(*index)]);
  });
  return state->node;
}

template struct PickerPiece<std::string>;
template struct PickerPiece<std::uint64_t>;

}  // namespace orv_pieces::inputs

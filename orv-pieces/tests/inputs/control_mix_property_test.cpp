// Random mixes of program writes and user changes on four controls: after
// every drain each control shows what its signal holds; a user's typing never
// comes back to the field as a program write, and a user's value, state or
// choice comes back to its control only as itself.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/picker.hpp"
#include "orv/pieces/inputs/slider.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/inputs/toggle.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces::inputs {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::PieceHarness;

const std::array<std::string, 4> kTexts{"", "a", "ab", "b\xC3\xA9"};
const std::array<double, 4> kNumbers{0, 2.5, 5, 10};
const std::array<std::string, 3> kOptions{"A", "B", "C"};

// What each native control shows, replayed from the updates it received.
struct Mix {
  PieceHarness h;
  Signal<std::string> text = Signal<std::string>::create("");
  Signal<double> number = Signal<double>::create(0);
  Signal<bool> on = Signal<bool>::create(false);
  Signal<std::string> choice = Signal<std::string>::create("A");
  NodeId field, slider, toggle, picker;
  std::string shown_text;
  double shown_number = 0;
  bool shown_on = false;
  std::uint64_t shown_index = 0;
  std::size_t seen[4] = {0, 0, 0, 0};

  Mix() {
    field = h.build(TextFieldPiece(text));
    slider = h.build(SliderPiece{number, 0, 10});
    toggle = h.build(TogglePiece{on});
    std::vector<PickerOption<std::string>> options;
    for (const std::string& o : kOptions) options.push_back({o, o});
    picker = h.build(PickerPiece<std::string>(options, choice));
  }

  template <class Update>
  std::vector<Update> fresh(NodeId node, std::size_t& count) {
    std::vector<Update> all = h.updates_of<Update>(node);
    std::vector<Update> out(all.begin() + static_cast<std::ptrdiff_t>(count), all.end());
    count = all.size();
    return out;
  }

  // Applies the updates that arrived since the last step; `user` names the
  // control the user just changed. Answers the first broken rule.
  std::optional<std::string> settle(std::optional<NodeId> user) {
    for (const auto& u : fresh<tree::TextFieldUpdate>(field, seen[0])) {
      const auto* set = std::get_if<tree::TextFieldUpdate::SetText>(&u.change);
      if (!set) continue;
      if (set->from_edit) {
        if (set->text != shown_text) return "an echo that is not the field's text";
        continue;
      }
      if (user == field) return "the user's text came back as a program write";
      shown_text = set->text;
    }
    // A value the user set is sent on, so that one a script set shows too;
    // it comes back as itself (or, on a slider, snapped), never as another.
    for (const auto& u : fresh<tree::SliderUpdate>(slider, seen[1])) {
      if (u.selector != 0) continue;
      if (user == slider && u.number != number.get_untracked()) return "the user's slider value came back changed";
      shown_number = u.number;
    }
    for (const auto& u : fresh<tree::ToggleUpdate>(toggle, seen[2])) {
      if (u.selector != 0) continue;
      if (user == toggle && (u.value != 0) != shown_on) return "the user's toggle state came back changed";
      shown_on = u.value != 0;
    }
    for (const auto& u : fresh<tree::PickerUpdate>(picker, seen[3])) {
      const auto* index = std::get_if<tree::PickerUpdate::SelectedIndex>(&u.change);
      if (!index) continue;
      if (user == picker && index->index != shown_index) return "the user's choice came back changed";
      shown_index = index->index;
    }
    if (shown_text != text.get_untracked()) return fmt::format("field shows '{}'", shown_text);
    if (shown_number != number.get_untracked()) return fmt::format("slider shows {}", shown_number);
    if (shown_on != on.get_untracked()) return "toggle differs";
    if (kOptions[shown_index] != choice.get_untracked()) return "picker differs";
    return std::nullopt;
  }

  // One step: control (0 to 3), by the program or the user, choice of value.
  std::optional<std::string> step(std::uint8_t control, bool by_user, std::uint8_t pick) {
    const std::size_t i = pick % 4;
    switch (control % 4) {
      case 0:
        if (!by_user) return PieceHarness::write(text, kTexts[i]), settle(std::nullopt);
        shown_text = kTexts[i];
        PieceHarness::send(field, event_kind::text_changed, tree::AnyValue::of(kTexts[i]));
        return settle(field);
      case 1:
        if (!by_user) return PieceHarness::write(number, kNumbers[i]), settle(std::nullopt);
        shown_number = kNumbers[i];
        PieceHarness::send(slider, event_kind::value_changed, tree::AnyValue::of(kNumbers[i]));
        return settle(slider);
      case 2:
        if (!by_user) return PieceHarness::write(on, i % 2 == 1), settle(std::nullopt);
        shown_on = i % 2 == 1;
        PieceHarness::send(toggle, event_kind::toggled, tree::AnyValue::of(std::uint8_t(i % 2)));
        return settle(toggle);
      default:
        if (!by_user) return PieceHarness::write(choice, kOptions[i % 3]), settle(std::nullopt);
        shown_index = i % 3;
        PieceHarness::send(picker, event_kind::selected, tree::AnyValue::of(std::int64_t(i % 3)));
        return settle(picker);
    }
  }
};

RC_GTEST_PROP(ControlMix, NativeValuesFollowTheSignalsAndUserChangesComeBackUnchanged,
              (const std::vector<std::tuple<std::uint8_t, bool, std::uint8_t>>& steps)) {
  std::optional<std::string> failure;
  testing::on_fresh_thread([&] {
    Mix mix;
    for (const auto& [control, by_user, pick] : steps) {
      failure = mix.step(control, by_user, pick);
      if (failure) return;
    }
  });
  RC_ASSERT(failure == std::nullopt);
}

}  // namespace
}  // namespace orv_pieces::inputs

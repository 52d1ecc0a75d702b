// Random sequences of steps against a tree that changes between them and
// while they run: elements added, removed, renamed, re-created under an id
// they had before, flattened to no area, disabled alone or with the container
// that holds them, with ids that need quoting and ids nothing carries. A
// small model of the tree says what every answer must be, word for word, and
// what each element must have received.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

#include "orv/core/element_id/declarations.hpp"
#include "orv/core/shell/core_state.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/json/writer.hpp"
#include "orv/testing/model_seeds.hpp"
#include "probe_handler.hpp"
#include "steps/step_fixture.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;
using orv_core::AnyValue;
using orv_core::tree::NodeOps;
using testing::Probe;
using testing::StepFixture;
using testing::Strings;

// The ids the model uses: plain, keyed, non-ASCII, and ones whose quoted
// form escapes a quote, a backslash or a tab.
const std::string kIds[] = {"a", "b", "trip::row:7", "caf\xC3\xA9", "q\"uote", "back\\slash",
                            "tab\there", "\xF0\x9F\x98\x80", std::string(300, 'x')};

std::string literal(std::string_view id) {
  std::string text = "\"";
  for (char c : id) {
    if (c == '"' || c == '\\') text += '\\';
    if (c == '\t') text += "\\t";
    else text += c;
  }
  return text + "\"";
}

// What the model knows of one element.
struct Element {
  orv_core::tree::NodeId node;
  std::shared_ptr<Probe> probe;
  std::string text;
  bool flat = false;
  bool disabled = false;
  bool grouped = false;  // inside the group, which goes as a whole
};

// A handler that runs a change of the tree from inside the step delivering
// to it, on the first event of a step.
struct DuringStep final : orv_core::tree::NodeHandler {
  std::function<void()> change;
  void handle(const orv_core::tree::NativeEvent&) override {
    if (auto run = std::exchange(change, {})) run();
  }
};

struct Model {
  StepFixture tree;
  std::map<std::string, Element> elements;  // by the id each carries now
  std::set<std::string> families;           // every family an id ever had
  std::optional<orv_core::tree::NodeId> focused;  // the node a focus step last gave focus
  orv_core::tree::NodeId group;                    // a container some elements are put in
  bool group_disabled = false;                     // which disables all it holds

  Model() {
    tree.fake->native_sizes["orv.text_field"] = {200, 30};
    tree.fake->native_sizes["orv.flat"] = {200, 0};
    tree.fake->reports_focus = true;
    // The shell keeps the focused node across trees installed on one
    // thread; an application installs its one tree at start.
    orv_core::shell::core_state().focused_node.reset();
    new_group();
  }

  void new_group() {
    group = orv_core::shell::backend_call([&](NodeOps& t) {
      const auto node = t.create_node("orv.container", {}, orv_core::layout::stack_layout({}), {}, false, false,
                                      orv_reactive::Scope::root());
      t.append_child(tree.stack, node);
      return node;
    });
  }
  void add(const std::string& id, bool flat, std::string text, bool grouped = false) {
    const auto node = orv_core::shell::backend_call([&](NodeOps& t) {
      const auto node = t.create_node(flat ? "orv.flat" : "orv.text_field",
                                      AnyValue::of(orv_core::tree::TextFieldProps{.text = text}),
                                      orv_core::layout::native_leaf_layout(), {}, true, false,
                                      orv_reactive::Scope::root());
      t.append_child(grouped ? group : tree.stack, node);
      t.set_element_id(node, id);
      t.layout_if_dirty();
      return node;
    });
    Element element{node, testing::probe(node), std::move(text), flat, false, grouped};
    elements[id] = std::move(element);
    families.emplace(orv_core::element_id::element_id_scope(id));
  }
  // Whether a step that gives `node` the focus moves it there (the toolkit
  // reports the move); the model then has it there.
  bool takes_focus(orv_core::tree::NodeId node) {
    if (focused == node) return false;
    focused = node;
    return true;
  }
  void forget(orv_core::tree::NodeId node) {
    if (focused == node) focused.reset();
  }
  void remove(const std::string& id) {
    const auto node = elements.at(id).node;
    elements.erase(id);
    forget(node);
    orv_core::shell::backend_call([&](NodeOps& t) {
      t.remove_node(node);
      t.layout_if_dirty();
    });
  }
  // The group goes with everything in it; a new empty one takes its place.
  void remove_group() {
    std::erase_if(elements, [&](const auto& entry) {
      if (entry.second.grouped) forget(entry.second.node);
      return entry.second.grouped;
    });
    orv_core::shell::backend_call([&](NodeOps& t) {
      t.remove_node(group);
      t.layout_if_dirty();
    });
    group_disabled = false;
    new_group();
  }
  void rename(const std::string& from, const std::string& to) {
    auto element = std::move(elements.at(from));
    elements.erase(from);
    orv_core::shell::backend_call([&](NodeOps& t) { t.set_element_id(element.node, to); });
    families.emplace(orv_core::element_id::element_id_scope(to));
    elements[to] = std::move(element);
  }
  void set_enabled(const std::string& id, bool enabled) {
    Element& element = elements.at(id);
    element.disabled = !enabled;
    orv_core::shell::backend_call([&](NodeOps& t) { t.set_enabled(element.node, enabled); });
  }
  void set_text(const std::string& id, std::string text) {
    Element& element = elements.at(id);
    element.text = text;
    orv_core::shell::backend_call([&](NodeOps& t) { t.set_value(element.node, 0, std::move(text)); });
  }
  void disable_group(bool disabled) {
    group_disabled = disabled;
    orv_core::shell::backend_call([&](NodeOps& t) { t.set_enabled(group, !disabled); });
  }
  bool disabled(const Element& element) const { return element.disabled || (element.grouped && group_disabled); }
  const Element* find(const std::string& id) const {
    const auto found = elements.find(id);
    return found == elements.end() ? nullptr : &found->second;
  }

  // The answer an element step must give when the element cannot be used.
  std::optional<std::string> unresolved(const std::string& id) const {
    if (!find(id)) return "failed no element " + literal(id) + " (retryable)";
    return std::nullopt;
  }
  std::optional<std::string> unseen(const std::string& id) const {
    if (auto answer = unresolved(id)) return answer;
    if (find(id)->flat) return "failed " + literal(id) + " has no visible frame (retryable)";
    return std::nullopt;
  }
};

std::string mounted(const std::set<std::string>& families) {
  orv_json::Array list;
  for (const std::string& family : families) list.emplace_back(family);
  return "ok data " + orv_json::to_json(orv_json::Value(std::move(list))).value_or("?");
}

// A failure names its seed, how to run that seed alone, and its step.
TEST(StepModel, AnswersAndDeliveriesFollowTheChangingTree) {
  orv::testing::for_each_model_seed(1, 300, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    auto any_id = [&] { return kIds[pick(std::size(kIds))]; };
    auto any_text = [&] {
      static const std::string kTexts[] = {"", "Rome", "caf\xC3\xA9", "\xE2\x81\xA8" "Ann\xE2\x81\xA9", "q\"t"};
      return kTexts[pick(std::size(kTexts))];
    };
    Model model;
    std::uint32_t sequence = 0;
    for (int round = 0; round < 60; ++round) {
      const std::string id = any_id();
      const Element* element = model.find(id);
      const std::string where = "seed " + std::to_string(seed) + ", round " + std::to_string(round);
      std::string answer, expected;
      Strings delivered;  // what `id`'s element must have received from the step
      switch (pick(19)) {
        case 0:  // a new element, or one re-created under the id it had
          if (element) model.remove(id);
          model.add(id, pick(4) == 0, any_text(), pick(2));
          continue;
        case 1:
          if (pick(4) == 0) model.remove_group();
          else if (element) model.remove(id);
          continue;
        case 2: {
          const std::string to = any_id();
          if (element && !model.find(to)) model.rename(id, to);
          continue;
        }
        case 3:
          if (pick(3) == 0) model.disable_group(!model.group_disabled);
          else if (element) model.set_enabled(id, element->disabled);
          continue;
        case 4:
          if (element) model.set_text(id, any_text());
          continue;
        case 5:
          answer = testing::run_shown(steps::AssertMissing{id}, ++sequence);
          expected = element ? "failed element " + literal(id) + " is present (retryable)" : "ok";
          break;
        case 6:
          answer = testing::run_shown(pick(2) ? orv_script_protocol::Step(steps::WaitFor{.id = id, .timeout_secs = -1.0})
                                              : orv_script_protocol::Step(steps::AssertVisible{id}),
                                      ++sequence);
          expected = model.unseen(id).value_or("ok");
          break;
        case 7:
          answer = testing::run_shown(steps::AssertHidden{id}, ++sequence);
          expected = !element || element->flat ? "ok" : "failed element " + literal(id) + " is shown (retryable)";
          break;
        case 8: {
          const std::string text = pick(2) && element ? element->text : any_text();
          answer = testing::run_shown(steps::AssertText{.id = id, .text = text, .timeout_secs = 1e300}, ++sequence);
          auto bare = [](std::string s) {
            for (std::string_view mark : {"\xE2\x81\xA8", "\xE2\x81\xA9"})
              for (std::size_t at; (at = s.find(mark)) != std::string::npos;) s.erase(at, mark.size());
            return s;
          };
          if (auto refused = model.unresolved(id)) expected = *refused;
          else if (bare(element->text) == bare(text)) expected = "ok";
          else
            expected = "failed " + literal(id) + ": expected " + literal(bare(text)) + ", found " +
                       literal(bare(element->text)) + " (retryable)";
          break;
        }
        case 9: {
          const std::string text = any_text();
          answer = testing::run_shown(steps::Input{.id = id, .text = text}, ++sequence);
          expected = model.unresolved(id).value_or("ok");
          if (element) {
            // Typing takes the focus first.
            if (model.takes_focus(element->node)) delivered = {"FocusChanged(1)"};
            delivered.push_back("TextChanged(\"" + text + "\")");
            // Only a text field takes the text; what else it is given it keeps.
            if (!element->flat) model.elements.at(id).text = text;
          }
          break;
        }
        case 10: {
          static constexpr std::uint32_t kRepeats[] = {0, 1, 3, 1000, 1001, 4294967295u};
          const std::optional<std::uint32_t> repeat =
              pick(3) ? std::nullopt : std::optional(kRepeats[pick(std::size(kRepeats))]);
          const bool refused_repeat = repeat && *repeat > 1000;
          answer = testing::run_shown(steps::Tap{.id = id, .repeat = repeat}, ++sequence);
          if (refused_repeat) expected = "failed tap: repeat above 1000";
          else if (auto refused = model.unseen(id)) expected = *refused;
          else if (model.disabled(*element)) expected = "failed " + literal(id) + " is disabled (retryable)";
          else {
            expected = "ok";
            // A tap takes the focus from another element, not from none.
            if (model.focused && model.takes_focus(element->node)) delivered = {"FocusChanged(1)"};
            for (std::uint32_t i = 0; i < std::max<std::uint32_t>(1, repeat.value_or(1)); ++i)
              delivered.insert(delivered.end(), {"Click", "Tap(100, 15)"});
          }
          break;
        }
        case 11: {
          // A tap whose first event changes the tree: another element goes,
          // is renamed or is re-created under its id, or the tapped one
          // itself goes before the rest of its events reach it.
          if (!element || element->flat || model.disabled(*element)) continue;
          const std::string other = any_id();
          const std::size_t change = pick(4);
          const bool self = change == 3 || other == id;
          auto handler = std::make_shared<DuringStep>();
          handler->change = [&, other, change, self, id] {
            if (self) model.remove(id);
            else if (change == 0 && model.find(other)) model.remove(other);
            else if (change == 1 && model.find(other) && !model.find("b")) model.rename(other, "b");
            else if (change == 2) {
              if (model.find(other)) model.remove(other);
              model.add(other, false, "again");
            }
          };
          orv_core::shell::backend_call([&](NodeOps& t) { t.add_handler(element->node, handler); });
          const auto probe = element->probe;
          // The focus the tap takes first is then its first event.
          const bool focusing = model.focused && model.takes_focus(element->node);
          answer = testing::run_shown(steps::Tap{.id = id, .repeat = 2}, ++sequence);
          // Gone as it took the focus, it was never clicked.
          expected = self && focusing ? "failed no element " + literal(id) + " (retryable)" : "ok";
          const Strings events = probe->events;
          probe->events.clear();
          Strings tapped = self ? Strings{"Click"} : Strings{"Click", "Tap(100, 15)", "Click", "Tap(100, 15)"};
          if (focusing) tapped = self ? Strings{"FocusChanged(1)"} : Strings{"FocusChanged(1)", "Click", "Tap(100, 15)",
                                                                              "Click", "Tap(100, 15)"};
          EXPECT_EQ(events, tapped) << where << ": the tap on " << literal(id) << (self ? " that removed it" : "");
          break;
        }
        case 12: {
          const bool wanted = pick(3) != 0;
          answer = testing::run_shown(steps::Focus{.id = id, .focused = wanted}, ++sequence);
          expected = model.unresolved(id).value_or("ok");
          if (element) delivered = {wanted ? "FocusChanged(1)" : "FocusChanged(0)"};
          if (element && wanted) model.focused = element->node;
          if (element && !wanted && model.focused == element->node) model.focused.reset();
          break;
        }
        case 13: {
          // A key with no element named goes to the one with focus, which
          // may have been renamed since or be gone.
          answer = testing::run_shown(steps::Key{.key = "Enter"}, ++sequence);
          expected = model.focused ? "ok"
                                   : "failed nothing has focus \u2014 name an `id`, or `focus:` a piece first (retryable)";
          for (auto& [held, e] : model.elements) {
            if (!model.focused || e.node != *model.focused) continue;
            std::erase(e.probe->events, "Custom(?)");
            // A disabled control takes no keys, as natively.
            EXPECT_EQ(e.probe->events.size(), model.disabled(e) ? 0u : 1u) << where << ": the key reached " << literal(held);
            e.probe->events.clear();
          }
          break;
        }
        case 14: {
          // Value events reach a disabled control too: it is the piece's
          // own guard that ignores them, as for the native control's.
          static constexpr double kValues[] = {0.5, -1e308, 1e308, -0.0};
          const double value = kValues[pick(std::size(kValues))];
          answer = testing::run_shown(steps::SetValue{.id = id, .value = value}, ++sequence);
          expected = model.unresolved(id).value_or("ok");
          if (element)
            delivered = {fmt::format("ValueChanged({})", value), fmt::format("ValueCommitted({})", value)};
          break;
        }
        case 15: {
          const bool on = pick(2), toggle = pick(2);
          answer = testing::run_shown(toggle ? orv_script_protocol::Step(steps::Toggle{.id = id, .value = on})
                                             : orv_script_protocol::Step(steps::Submit{.id = id}),
                                      ++sequence);
          expected = model.unresolved(id).value_or("ok");
          if (element) delivered = {toggle ? fmt::format("Toggled({})", int(on)) : "Submit"};
          break;
        }
        case 16: {
          // Pointer input to a disabled control is dropped, as natively;
          // the step itself does not look.
          answer = testing::run_shown(steps::DoubleTap{.id = id}, ++sequence);
          expected = model.unresolved(id).value_or("ok");
          if (element && !model.disabled(*element)) delivered = {element->flat ? "DoubleTap(100, 0)" : "DoubleTap(100, 15)"};
          break;
        }
        case 17: {
          static constexpr std::uint64_t kRows[] = {0, 1, 18446744073709551615u};
          const std::uint64_t from = kRows[pick(3)], to = kRows[pick(3)];
          if (pick(2)) {
            answer = testing::run_shown(steps::Reorder{.id = id, .from = from, .to = to}, ++sequence);
            expected = model.unresolved(id).value_or(
                fmt::format("failed reorder {} {}->{}: no list at this node", literal(id), from, to));
          } else {
            answer = testing::run_shown(steps::DeleteRow{.id = id, .row = from}, ++sequence);
            expected = model.unresolved(id).value_or(
                fmt::format("failed delete_row {} {}: no list at this node", literal(id), from));
          }
          break;
        }
        default:
          answer = testing::run_shown(steps::IdMounted{}, ++sequence);
          expected = mounted(model.families);
          break;
      }
      ASSERT_EQ(answer, expected) << where << ", id " << literal(id);
      if (element && model.find(id) && model.find(id)->probe == element->probe) {
        // The update a text field's native control is sent shows as its own event.
        std::erase(element->probe->events, "Custom(?)");
        ASSERT_EQ(element->probe->events, delivered) << where << ", id " << literal(id);
        element->probe->events.clear();
      }
      // Every element the model holds answers as the model says.
      for (const auto& [held, e] : model.elements)
        ASSERT_EQ(testing::run_shown(steps::AssertMissing{held}), "failed element " + literal(held) + " is present (retryable)")
            << where << ": " << literal(held) << " went missing";
    }
  });
}

}  // namespace
}  // namespace orv_script

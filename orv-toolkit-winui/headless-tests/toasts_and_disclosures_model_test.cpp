// Toasts and disclosures over the real shim, kept in step with a plain
// model while time passes on a fake clock. The application shows toasts
// over controls of the window, one after another, now and then several in
// one turn; the user expands and collapses a disclosure and one nested in
// its content by a click on their headers or Space, and the application
// expands, collapses and renames them, in the same turn as the user or
// not. After every settled turn: the window shows exactly its newest toast
// until three seconds after its own call, then none; each disclosure shows
// the state and title the model holds; and
// every toggle the user made reached its disclosure's handler once, with
// its new state, while the application's own changes reached none.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/toolkit_winui/native_renderers.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/window.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
using orv_pieces::AnyPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_ui::Prop;

constexpr std::int64_t kToastMs = 3000;
// Steps of time no sum of which is exactly a toast's life, so a check
// never falls on the instant a toast closes.
constexpr std::array<std::int64_t, 2> kSteps{700, 1100};

// The toasts open in a window, by their text.
std::vector<std::string> toasts_in(const orv_ui::Window& window) {
  std::vector<std::string> out;
  for (const orv_ui::Element* popup : window.open_popups())
    if (popup->child() && popup->child()->get_string(Prop::name) == "OrvFeedbackToast")
      out.push_back(texts_under(*popup->child()));
  return out;
}

struct Toast {
  std::string text;
  std::int64_t shown_at = 0;
};

struct Disclosure {
  tree::NodeId node;
  bool expanded = false;
  std::string title;
  std::vector<std::uint8_t> expected, reported;  // toggles the handler heard
};

class ToastsAndDisclosuresModel {
 public:
  explicit ToastsAndDisclosuresModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline({&disclosure_renderer});
    pipeline_ = &pipeline;
    const tree::NodeId stack = pipeline.build(orv_pieces::containers::StackPiece{});
    // Two labels to show toasts over, the outer disclosure under them, the
    // inner one its content, and a label the inner one's content.
    orv_reactive::with_scope(pipeline.scope(), [&] {
      for (const char* text : {"main a", "main b"})
        labels_.push_back(AnyPiece(LabelPiece(TextSource(text))).build({stack}));
      for (std::size_t i = 0; i < discs_.size(); ++i) {
        Disclosure& d = discs_[i];
        d.title = fmt::format("d{} t0", i);
        d.expanded = random_() % 2 == 0;
        d.node = shell::tree_create_native_node(
            "orv.piece.disclosure", tree::AnyValue::of(tree::DisclosureProps{d.title, d.expanded}), {});
        orv_pieces::bind_node_handler(d.node, [&d](const tree::NativeEvent& event) {
          if (event.kind != tree::event_kind::toggled) return;
          if (const auto* state = event.payload_as<std::uint8_t>()) d.reported.push_back(*state);
        });
      }
      shell::backend_call([&](tree::NodeOps& t) {
        t.append_child(stack, discs_[0].node);
        t.append_child(discs_[0].node, discs_[1].node);
      });
      AnyPiece(LabelPiece(TextSource("inner content"))).build({discs_[1].node});
    });
    shell::tree_layout_now();
    pipeline.settle();
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  void note(const std::string& what) { done_ += what + "; "; }

  void pass(std::int64_t ms) {
    orv_ui::test_control::advance_clock(shim::loop(), std::chrono::milliseconds(ms));
    now_ += ms;
    if (toast_ && now_ - toast_->shown_at >= kToastMs) toast_.reset();
  }

  void show_toast() {
    const std::string text = fmt::format("toast {}", next_toast_++);
    note(text);
    shell::backend_call([&](tree::NodeOps& t) { t.show_toast(labels_[pick(labels_.size())], text); });
    toast_ = Toast{text, now_};
  }

  // Whether the user can reach disclosure i's header: the inner one only
  // while the outer one shows its content.
  bool reachable(std::size_t i) const { return i == 0 || discs_[0].expanded; }

  // The user toggles disclosure i: a click on its header or, now and
  // then and whenever the header is too narrow to click, Space with the
  // focus on it.
  bool user_toggles(std::size_t i) {
    if (!reachable(i)) return false;
    orv_ui::Element* e = pipeline_->element(discs_[i].node);
    if (!e) return false;
    const orv_ui::Point at = e->transform_to_window().apply({12, 20});
    if (at.y >= PiecePipeline::kHeight) return false;
    orv_ui::Window& window = pipeline_->window();
    if (e->actual_size().width > 12 && random_() % 3 != 0) {
      orv_ui::test_control::click_at(window, at);
      note(fmt::format("click d{}", i));
    } else {
      if (!window.focus(*e, orv_ui::FocusState::keyboard)) return false;
      orv_ui::test_control::inject_key(window, orv_ui::kKeySpace, true);
      orv_ui::test_control::inject_key(window, orv_ui::kKeySpace, false);
      note(fmt::format("space d{}", i));
    }
    // The window takes the input before the application's own change.
    shim::loop().advance(std::chrono::milliseconds(0));
    Disclosure& d = discs_[i];
    d.expanded = !d.expanded;
    d.expected.push_back(d.expanded ? 1 : 0);
    return true;
  }

  void program_changes(std::size_t i) {
    Disclosure& d = discs_[i];
    if (random_() % 3 == 0) {
      d.title = fmt::format("d{} t{}", i, random_() % 4);
      note(fmt::format("title d{} {}", i, d.title));
      shell::tree_update_props(d.node, tree::AnyValue::of(tree::DisclosureChange{tree::DisclosureChange::Title{d.title}}));
    } else {
      d.expanded = random_() % 2 == 0;
      note(fmt::format("program d{} {}", i, d.expanded));
      shell::tree_update_props(
          d.node, tree::AnyValue::of(tree::DisclosureChange{tree::DisclosureChange::ExpandedState{d.expanded}}));
    }
  }

  void step() {
    pass(kSteps[pick(kSteps.size())]);
    switch (random_() % 7) {
      case 0:
      case 1:
      case 2:  // a toast, or two in one turn
        show_toast();
        if (random_() % 4 == 0) show_toast();
        break;
      case 3:
      case 4:  // the user clicks a header, and the application may change one too
        user_toggles(pick(discs_.size()));
        if (random_() % 2 == 0) program_changes(pick(discs_.size()));
        break;
      case 5:  // the application alone
        program_changes(pick(discs_.size()));
        break;
      default:  // a toast while the user clicks
        show_toast();
        user_toggles(0);
        break;
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {} at {} ms: {}", seed_, when, now_, done_));
    EXPECT_EQ(toasts_in(pipeline_->window()), toast_ ? std::vector<std::string>{toast_->text} : std::vector<std::string>{})
        << "toasts shown";
    for (std::size_t i = 0; i < discs_.size(); ++i) {
      const Disclosure& d = discs_[i];
      const orv_ui::Element* e = pipeline_->element(d.node);
      ASSERT_NE(e, nullptr) << "disclosure " << i << " has its control";
      EXPECT_EQ(e->get_bool(Prop::is_expanded), d.expanded) << "disclosure " << i << " shown expanded";
      EXPECT_EQ(e->get_string(Prop::text), d.title) << "disclosure " << i << "'s header";
      EXPECT_EQ(d.reported, d.expected) << "toggles disclosure " << i << "'s handler heard";
    }
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  std::vector<tree::NodeId> labels_;  // toasts show over them
  std::optional<Toast> toast_;
  std::array<Disclosure, 2> discs_;             // outer, inner
  std::int64_t now_ = 0;
  int next_toast_ = 0;
  std::string done_;
};

TEST(ToastsAndDisclosuresModel, ToastsAndDisclosuresFollowTheModelAsTimePassesAndBothSidesChangeThem) {
  for_each_model_seed(30, [&](std::uint64_t seed) { ToastsAndDisclosuresModel(seed).run(80); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless

// Covers, second windows and dialogs over the recording shim, kept in step
// with a plain model while the application shows, re-presents, hides and
// removes covers (some half height, some dismissed by Escape), opens and
// closes windows, sends the menu bar and toolbar items, and presents
// dialogs, and the native side resizes the main window, presses Escape on
// a cover, asks a window to close and answers dialogs, in any order. The
// application's handlers react to what reaches them at once: a cover told
// its size hides or removes a cover, a back request hides its cover, a
// close request closes its window, an answer removes a cover or closes a
// window. After every step: each cover shows exactly while the model
// presents it, a resize tells each presented cover its size once, Escape
// goes to the cover presented last, each hidden cover reports its
// dismissal once, each open window carries the menu bar and is the only
// one the backend keeps, every answer reaches the shell once as given, no
// event names a removed cover and no call reaches a released handle; at
// the end every handle made is released and the registries are empty.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/core/menu/menu_item.hpp"
#include "orv/core/present/presentation.hpp"
#include "orv/core/toolbar/toolbar_ops.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/spec/presentation_text.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::AnyValue;
using orv_core::tree::CoverUpdate;
using orv_core::tree::NodeId;

class PresentationHostingModel {
 public:
  explicit PresentationHostingModel(std::uint64_t seed) : random_(seed) {}

  void run(int steps) {
    set_event_sink([this](ContextWord context, orv_core::tree::NativeEvent event) { heard(context, event); });
    backend_.main_window = orv_xaml_window_new("Main", 800, 600, 0, 0, nullptr);
    backend_.root_element = orv_xaml_window_root(backend_.main_window);
    set_main_window(backend_.main_window);
    // The window has its size before any cover shows.
    width_ = 800;
    height_ = 600;
    on_main_resized(800, 600);
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      step_ = {};
      const std::string what = step();
      check(fmt::format("{} at step {}", what, i));
    }
    finish();
  }

 private:
  struct Cover {
    ElementHandle* element = nullptr;
    ContextWord node = 0;
    bool half = false;
    bool dismissable = false;
  };
  struct Window {
    NodeId node;
    orv_core::NativeHandle root = 0;
    void* native = nullptr;
    bool menu = true;
  };
  struct Dialog {
    std::uint64_t id = 0;
    std::size_t buttons = 0;
  };
  // What the application does the first time the current step delivers
  // an event of the kind it waits for.
  enum class Reaction { none, hide_a_cover, remove_a_cover, close_a_window };
  // What the step delivered.
  struct Heard {
    std::map<ContextWord, int> sizes;      // cover size reports
    std::map<ContextWord, int> dismissed;  // cover dismissals
    std::vector<ContextWord> backs;
    std::vector<ContextWord> closes;
    std::vector<orv_core::present::PresentResponse> answers;
    int window_sizes = 0;
    std::uint8_t react_on = 0xFF;  // the event kind that triggers the reaction
    Reaction reaction = Reaction::none;
    std::optional<ContextWord> hiding;  // the cover whose hide is under way
  };

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int in) { return pick(std::size_t(in)) == 0; }

  // ---- what the application does; its handlers run these too
  void make_cover() {
    orv_core::tree::CoverProps props;
    props.half_height = chance(3) ? 1 : 0;
    props.dismissable = chance(2) ? 1 : 0;
    const ContextWord node = NodeId{1, next_index_++}.to_word();
    orv_core::NativeHandle view = 0;
    call_([&] { view = backend_.create_view("orv.cover", AnyValue::of(props), node); });
    covers_.push_back({element_of(view), node, props.half_height != 0, props.dismissable != 0});
  }

  void show(const Cover& cover) {
    // A cover presented again comes to the top; it is listed once.
    std::erase(shown_, cover.node);
    shown_.push_back(cover.node);
    CoverUpdate::Show show;
    if (chance(2)) show.background = orv_spec::ColorRef(orv_spec::Rgba{0, 0, 0, 0.5});
    call_([&] {
      backend_.update_view(handle_of(cover.element), "orv.cover", AnyValue::of(CoverUpdate{show}), std::nullopt);
    });
  }

  void hide(const Cover& cover) {
    std::erase(shown_, cover.node);
    const std::optional<ContextWord> outer = std::exchange(step_.hiding, cover.node);
    call_([&] {
      backend_.update_view(handle_of(cover.element), "orv.cover", AnyValue::of(CoverUpdate{CoverUpdate::Hide{}}),
                           std::nullopt);
    });
    step_.hiding = outer;
  }

  void remove_cover(std::size_t i) {
    const Cover cover = covers_[i];
    covers_.erase(covers_.begin() + std::ptrdiff_t(i));
    std::erase(shown_, cover.node);
    removed_nodes_.push_back(cover.node);
    call_([&] { backend_.forget_view(cover.element); });
  }

  void open_window() {
    orv_core::WindowSpec spec;
    spec.title = fmt::format("window {}", next_index_);
    spec.width = 300;
    spec.height = 200;
    const NodeId node{1, next_index_++};
    const bool menu = !chance(3);
    std::expected<orv_core::NativeHandle, std::string> opened;
    call_([&] { opened = backend_.open_window(node, spec, !menu); });
    ASSERT_TRUE(opened.has_value());
    windows_.push_back({node, *opened, backend_.windows.back().window, menu});
  }

  void close_window(std::size_t i) {
    const Window window = windows_[i];
    windows_.erase(windows_.begin() + std::ptrdiff_t(i));
    closed_.push_back(window);
    call_([&] { backend_.forget_view(element_of(window.root)); });
  }

  void react() {
    const Reaction reaction = std::exchange(step_.reaction, Reaction::none);
    switch (reaction) {
      case Reaction::none: return;
      case Reaction::hide_a_cover:
        if (!shown_.empty()) hide(*cover_of(shown_[pick(shown_.size())]));
        return;
      case Reaction::remove_a_cover:
        if (!covers_.empty()) remove_cover(pick(covers_.size()));
        return;
      case Reaction::close_a_window:
        if (!windows_.empty()) close_window(pick(windows_.size()));
        return;
    }
  }

  // ---- what reaches the application
  bool presented(ContextWord node) const { return std::ranges::find(shown_, node) != shown_.end(); }
  const Cover* cover_of(ContextWord node) const {
    const auto it = std::ranges::find(covers_, node, &Cover::node);
    return it == covers_.end() ? nullptr : &*it;
  }

  // What reaches the shell, checked as it arrives; the application's
  // handlers run at once, or after the backend call the tree is inside.
  void heard(ContextWord context, const orv_core::tree::NativeEvent& event) {
    const bool removed = std::ranges::find(removed_nodes_, context) != removed_nodes_.end();
    EXPECT_FALSE(removed) << "event " << int(event.kind) << " for a removed cover";
    if (event.kind == kind::resized) {
      const Cover* cover = cover_of(context);
      EXPECT_TRUE(cover != nullptr && presented(context)) << "a size for a cover not presented";
      ++step_.sizes[context];
      const auto* size = event.payload_as<orv_core::tree::SizeReport>();
      if (cover != nullptr && size != nullptr) {
        EXPECT_EQ(size->width, width_);
        EXPECT_EQ(size->height, cover->half ? std::floor(0.5 * height_) : height_);
      }
    } else if (event.kind == kind::cover_dismissed) {
      EXPECT_EQ(step_.hiding, std::optional(context)) << "a dismissal nobody asked for";
      ++step_.dismissed[context];
    } else if (event.kind == kind::back_requested) {
      step_.backs.push_back(context);
    } else if (event.kind == kind::window_resized) {
      ++step_.window_sizes;
    } else if (event.kind == kind::close_requested) {
      step_.closes.push_back(context);
    } else if (event.kind == kind::present_response) {
      if (const auto* response = event.payload_as<orv_core::present::PresentResponse>())
        step_.answers.push_back(*response);
    }
    call_.deliver(context, event.kind);
  }

  void handle(ContextWord context, std::uint8_t event_kind) {
    if (event_kind == kind::back_requested) {
      // The cover's router takes the back request and hides it.
      if (const Cover* cover = cover_of(context); cover != nullptr && presented(context)) hide(*cover);
    } else if (event_kind == kind::close_requested) {
      const auto it = std::ranges::find(windows_, context, [](const Window& w) { return w.node.to_word(); });
      if (it != windows_.end()) close_window(std::size_t(it - windows_.begin()));
    }
    if (event_kind == step_.react_on) react();
  }

  // ---- the steps
  void arm_reaction() {
    if (!chance(3)) return;
    constexpr std::uint8_t kinds[] = {kind::resized, kind::cover_dismissed, kind::back_requested,
                                      kind::present_response, kind::window_resized};
    step_.react_on = kinds[pick(std::size(kinds))];
    step_.reaction = static_cast<Reaction>(1 + pick(3));
  }

  std::string step() {
    arm_reaction();
    before_ = shown_;
    switch (pick(15)) {
      case 0:
      case 1:
        if (covers_.size() >= 6) return "no more covers";
        make_cover();
        return "make a cover";
      case 11:
      case 12:
      case 2: {
        if (covers_.empty()) return "show nothing";
        const Cover cover = covers_[pick(covers_.size())];
        const bool again = presented(cover.node);
        show(cover);
        EXPECT_EQ(step_.sizes[cover.node], 1) << "the cover shown hears its size once";
        return again ? "present a cover again" : "show a cover";
      }
      case 3: {
        if (shown_.empty()) return "hide nothing";
        const Cover cover = *cover_of(shown_[pick(shown_.size())]);
        hide(cover);
        EXPECT_EQ(step_.dismissed[cover.node], 1);
        return "hide a cover";
      }
      case 4:
        if (covers_.empty()) return "remove nothing";
        remove_cover(pick(covers_.size()));
        return "remove a cover";
      case 5:
      case 13: {
        width_ = double(200 + pick(800));
        height_ = double(200 + pick(800));
        on_main_resized(std::int32_t(width_), std::int32_t(height_));  // from the native side
        EXPECT_EQ(step_.window_sizes, 1);
        // Each cover presented before and after hears its size once;
        // one hidden or removed meanwhile at most once.
        for (const ContextWord node : before_) {
          const int told = step_.sizes.contains(node) ? step_.sizes.at(node) : 0;
          if (presented(node)) {
            EXPECT_EQ(told, 1) << "cover " << node;
          } else {
            EXPECT_LE(told, 1) << "cover " << node;
          }
        }
        return "resize the main window";
      }
      case 6: {
        const std::vector<const Cover*> escapable = [&] {
          std::vector<const Cover*> out;
          for (const Cover& c : covers_)
            if (c.dismissable) out.push_back(&c);
          return out;
        }();
        if (escapable.empty()) return "escape nowhere";
        const Cover cover = *escapable[pick(escapable.size())];
        const ContextWord expected = shown_.empty() ? cover.node : shown_.back();
        on_cover_escape(cover.node);
        EXPECT_EQ(step_.backs, std::vector<ContextWord>{expected}) << "escape goes to the top cover";
        return "press Escape on a cover";
      }
      case 7:
        if (windows_.size() >= 5) return "no more windows";
        open_window();
        return "open a window";
      case 8: {
        if (windows_.empty()) return "close nothing";
        const Window window = windows_[pick(windows_.size())];
        if (chance(2)) {
          close_window(std::size_t(std::ranges::find(windows_, window.node, &Window::node) - windows_.begin()));
          return "close a window";
        }
        on_window2_close(window.node.to_word());
        EXPECT_EQ(step_.closes, std::vector<ContextWord>{window.node.to_word()});
        return "the user closes a window";
      }
      case 9: {
        orv_core::menu::MenuCommand command;
        command.title = fmt::format("Item {}", pick(100));
        command.action = pick(50);
        call_([&] {
          backend_.set_menu_bar({orv_core::menu::MenuItem::submenu(
              fmt::format("Menu {}", pick(10)), {orv_core::menu::MenuItem::command(std::move(command))})});
        });
        return "send the menu bar";
      }
      case 10: {
        // A window's toolbar, or the main window's through a closed one.
        const bool to_closed = !closed_.empty() && chance(3);
        if (!to_closed && windows_.empty()) return "no toolbar";
        const Window window = to_closed ? closed_[pick(closed_.size())] : windows_[pick(windows_.size())];
        orv_core::toolbar::InsertOp insert;
        insert.index = 0;
        insert.item.id = fmt::format("item {}", pick(10));
        std::uint32_t taken = 0;
        call_([&] { taken = backend_.set_toolbar_items(window.root, AnyValue::of(orv_core::toolbar::ToolbarOps{insert})); });
        EXPECT_EQ(taken, to_closed ? 0u : 1u);
        return to_closed ? "toolbar items for a closed window" : "toolbar items for a window";
      }
      default: return present_or_answer();
    }
  }

  std::string present_or_answer() {
    if (dialogs_.empty() || chance(3)) {
      Dialog dialog{next_request_++, pick(4)};
      orv_spec::DialogRequest request{.title = fmt::format("request {}", dialog.id)};
      for (std::size_t b = 0; b < dialog.buttons; ++b) request.buttons.push_back({fmt::format("b{}", b), 0});
      // Some dialogs are answered by the host before the call returns.
      const bool at_once = chance(4);
      if (at_once) {
        shim_.on("orv_xaml_present_dialog", [this](orv::testing::FakeCall& call) {
          shim_.on("orv_xaml_present_dialog", nullptr);
          answer(*call.context, 1, 0);
        });
      }
      dialogs_.push_back(dialog);
      call_([&] { backend_.present(dialog.id, AnyValue::of(orv_spec::PresentRequest{request})); });
      return at_once ? "a dialog answered as it shows" : "present a dialog";
    }
    const std::size_t i = pick(dialogs_.size());
    const Dialog dialog = dialogs_[i];
    if (chance(4)) {
      dialogs_.erase(dialogs_.begin() + std::ptrdiff_t(i));
      call_([&] { backend_.dismiss_presented(dialog.id); });
      return "dismiss a dialog";
    }
    // A button, none (a negative index: dismissed) or the window closing.
    const std::int32_t kind_code = chance(5) ? 0 : 1;
    const std::int32_t value = chance(4) ? -1 : std::int32_t(pick(4));
    answer(dialog.id, kind_code, value);
    return "answer a dialog";
  }

  void answer(std::uint64_t id, std::int32_t kind_code, std::int32_t value) {
    const std::size_t before = step_.answers.size();
    on_present_result(id, kind_code, value, nullptr);
    ASSERT_EQ(step_.answers.size(), before + 1) << "one answer reaches the shell";
    const orv_core::present::PresentResponse& response = step_.answers[before];
    EXPECT_EQ(response.request_id, id);
    const orv_spec::DialogAnswer expected =
        kind_code == 1 && value >= 0 ? orv_spec::DialogAnswer(orv_spec::DialogAnswerButton{std::size_t(value)})
                                     : orv_spec::DialogAnswer(orv_spec::DialogDismissed{});
    EXPECT_EQ(response.answer, expected) << "kind " << kind_code << " value " << value;
    std::erase_if(dialogs_, [&](const Dialog& d) { return d.id == id; });
  }

  void check(const std::string& where) {
    SCOPED_TRACE(where);
    watch_.catch_up();
    for (const Cover& cover : covers_)
      EXPECT_EQ(watch_.visible(cover.element).value_or(false), presented(cover.node)) << "cover " << cover.node;
    for (const auto& [node, count] : step_.dismissed) EXPECT_EQ(count, 1) << "cover " << node << " dismissed";
    std::vector<ElementHandle*> roots;
    for (const Window& window : windows_) {
      roots.push_back(element_of(window.root));
      if (window.menu && !backend_.menu_bar_text.empty()) {
        EXPECT_EQ(watch_.menu(window.native), backend_.menu_bar_text) << "window " << window.node.to_word();
      }
    }
    std::vector<ElementHandle*> kept;
    for (const SecondaryWindow& window : backend_.windows) kept.push_back(window.root);
    EXPECT_EQ(kept, roots);
    for (const Window& window : closed_) EXPECT_TRUE(watch_.released(window.native));
    EXPECT_EQ(watch_.misuses(), std::vector<std::string>{});
  }

  void finish() {
    while (!covers_.empty()) remove_cover(covers_.size() - 1);
    while (!windows_.empty()) close_window(windows_.size() - 1);
    call_([&] { backend_.forget_view(backend_.root_element); });
    set_main_window(nullptr);
    set_event_sink(std::nullopt);
    check("at the end");
    EXPECT_EQ(shim_.live_handles(), std::vector<ElementHandle*>{});
    EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
  }

  orv::testing::LogCapture quiet_;
  orv::testing::FakeShim shim_;
  testing::ShimWatch watch_{shim_};
  WinuiBackend backend_{{}};
  std::mt19937_64 random_;
  std::vector<Cover> covers_;
  std::vector<ContextWord> shown_;  // presented covers, the last on top
  std::vector<ContextWord> before_;
  std::vector<ContextWord> removed_nodes_;
  std::vector<Window> windows_;
  std::vector<Window> closed_;
  std::vector<Dialog> dialogs_;
  Heard step_;
  testing::TreeCalls call_{[this](ContextWord context, std::uint8_t event_kind) { handle(context, event_kind); }};
  double width_ = 0;
  double height_ = 0;
  std::uint32_t next_index_ = 1;
  std::uint64_t next_request_ = 1;
};

TEST(PresentationHostingModel, CoversWindowsAndDialogsFollowTheModel) {
  orv::testing::for_each_model_seed(1, 40, [&](std::uint64_t seed) {
    PresentationHostingModel(seed).run(300);
  });
}

}  // namespace
}  // namespace orv_toolkit_winui

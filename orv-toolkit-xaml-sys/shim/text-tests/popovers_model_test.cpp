// Popovers driven through the C interface and by the user against a small
// model: opened at buttons of the window or of another popover's content
// (again for content already open, or from a dismiss or focus callback,
// also while the content's popover closes), closed by
// the program (twice, or when none is open), dismissed by a press outside,
// by Escape and by the focus leaving them, with their anchors and contents
// destroyed while they show, and toasts shown over them. After every turn
// each popover the user closed reported its dismissal exactly once, one the
// program closed or replaced never, a press outside closed every one, what
// shows is what the model holds open, and one toast shows for its three
// seconds. On a failure the test names the seed (MODEL_FIRST_SEED=<seed>
// MODEL_SEEDS=1 runs it alone) and the last steps.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/testing/model_seeds.hpp"
#include "orv/testing/recent_steps.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/window.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::popovers_model {
namespace {

using orv_ui::Element;
namespace tc = orv_ui::test_control;

constexpr std::size_t kAnchors = 2, kContents = 3;

class PopoverModel;
PopoverModel* model = nullptr;

class PopoverModel : public testing::ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    model = this;
  }
  void TearDown() override {
    drop_all();
    model = nullptr;
    ShimWindowTest::TearDown();
  }

  void run(std::uint64_t seed, int turns) {
    random_.seed(seed);
    steps_.clear();
    if (!field_) field_ = place_in_root(orv_xaml_text_field_new("", "", 99, nullptr), 300, 600, 200, 32);
    for (std::size_t a = 0; a < kAnchors; ++a) make_anchor(a);
    for (std::size_t c = 0; c < kContents; ++c) make_content(c);
    settle();
    check("made");
    for (int turn = 0; turn < turns && !HasFailure(); ++turn) {
      step();
      const int ms = pick(8) == 0 ? 1500 : int(pick(3)) * 20;
      settle(ms);
      now_ += ms;
      check(fmt::format("turn {}", turn));
    }
    for (std::size_t c = 0; c < kContents; ++c) close(c);
    settle();
    check("ended");
    drop_all();
  }

  // A dismissal ends the popover the model holds open under its word; one
  // for no such popover is stray.
  void dismissed(uint64_t ctx) {
    auto found = std::ranges::find_if(open_, [&](const auto& o) { return o.second == ctx; });
    if (found == open_.end()) {
      stray_.push_back(ctx);
      return steps_.note(fmt::format("  stray dismissal of {}", ctx));
    }
    const std::size_t c = found->first;
    open_.erase(found);
    closed_.push_back(ctx);
    steps_.note(fmt::format("  dismissed {}", ctx));
    if (!react_ || pick(3) != 0) return;
    // The program answers the dismissal: it closes what it heard of, or
    // opens the same content again.
    if (pick(2)) {
      steps_.note(fmt::format("  close {} again", c));
      orv_xaml_close_popover(contents_[c]);
    } else {
      steps_.note(fmt::format("  reopen {}", c));
      open(pick(kAnchors), c);
    }
  }

  // An anchor has the focus back from a popover that closed or went: the
  // program may close or open popovers from its focus callback, also for
  // the content of the one closing.
  void anchor_focused() {
    if (!react_ || pick(3) != 0) return;
    steps_.note("  from the anchor's focus callback:");
    ++nested_;
    if (pick(2)) close(pick(kContents));
    else open(pick(kAnchors), pick(kContents));
    --nested_;
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  void make_anchor(std::size_t a) {
    anchors_[a] = orv_xaml_button_new("Open", 1, [](uint64_t) {});
    orv_xaml_enable_focus(anchors_[a], a, [](uint64_t, int32_t focused) {
      if (model && focused == 1) model->anchor_focused();
    });
    orv_xaml_set_geometry(anchors_[a], 20 + int32_t(a) * 500, 20, 80, 32);
    orv_xaml_add_child(root, anchors_[a]);
  }
  void make_content(std::size_t c) {
    contents_[c] = orv_xaml_container_new();
    inner_[c] = orv_xaml_button_new("Inner", 1, [](uint64_t) {});
    orv_xaml_set_geometry(inner_[c], 10, 10, 80, 32);
    orv_xaml_add_child(contents_[c], inner_[c]);
  }
  void drop_all() {
    for (ElementHandle*& a : anchors_) {
      if (a) orv_xaml_remove_child(root, a);
      orv_xaml_destroy_element(a);
      a = nullptr;
    }
    for (std::size_t c = 0; c < kContents; ++c) {
      if (contents_[c]) orv_xaml_close_popover(contents_[c]);
      orv_xaml_destroy_element(inner_[c]);
      orv_xaml_destroy_element(contents_[c]);
      contents_[c] = inner_[c] = nullptr;
    }
    open_.clear();
    stray_.clear();
    settle();
  }

  // Where a popover opens: a button of the window, or the button inside
  // another content, which may be showing in its own popover.
  ElementHandle* anchor(std::size_t a, std::size_t c) {
    if (a < kAnchors) return anchors_[a];
    const std::size_t other = (c + 1 + a - kAnchors) % kContents;
    return inner_[other];
  }

  void step() {
    switch (pick(13)) {
      case 0:
      case 1:
      case 2: return open(pick(kAnchors + 2), pick(kContents));
      case 3: return close(pick(kContents));
      case 4: return press_outside();
      case 5: return focus_inside(pick(kContents));
      case 6: return escape();
      case 7: return focus_field();
      case 8: return destroy_anchor(pick(kAnchors));
      case 9: return destroy_content(pick(kContents));
      case 11: return toast(pick(kAnchors + kContents));
      case 10:
        react_ = !react_;
        return steps_.note(fmt::format("reactions {}", react_));
      default: return open(pick(kAnchors), pick(kContents));
    }
  }

  void open(std::size_t a, std::size_t c) {
    ElementHandle* at = anchor(a, c);
    if (!at || !contents_[c]) return;
    const uint64_t ctx = ++ctx_;
    const int32_t width = pick(2) ? 200 : 120, height = pick(2) ? 100 : 60;
    steps_.note(fmt::format("open {} at {} as {}", c, a, ctx));
    const bool in_window = testing::element_of(at)->window() != nullptr;
    // Opened from a focus callback while a popover closes, perhaps the
    // content's own, which still holds it: that one may not show.
    const bool nested = nested_ > 0;
    const int32_t shown = orv_xaml_popover(at, contents_[c], width, height, ctx, [](uint64_t ctx) {
      if (model) model->dismissed(ctx);
    });
    if (a < kAnchors && !nested) {
      EXPECT_EQ(shown, in_window ? 1 : 0) << "popover " << ctx;
    }
    // At an anchor in the window it replaces the content's earlier popover
    // silently, even when it does not show in the end.
    if (in_window) open_.erase(c);
    if (shown) open_[c] = ctx;
  }
  void close(std::size_t c) {
    steps_.note(fmt::format("close {}", c));
    open_.erase(c);
    if (contents_[c]) orv_xaml_close_popover(contents_[c]);
    if (pick(4) == 0 && contents_[c]) orv_xaml_close_popover(contents_[c]);
  }
  // A press where nothing is closes every popover.
  void press_outside() {
    steps_.note("press outside");
    for (const auto& [c, ctx] : open_) must_close_.push_back(ctx);
    tc::click_at(window(), {1000, 840});
  }
  void focus_inside(std::size_t c) {
    steps_.note(fmt::format("focus inside {}", c));
    if (inner_[c]) orv_xaml_control_focus(inner_[c], 1);
  }
  // Escape with the focus in a popover closes it.
  void escape() {
    const Element* focused = window().focused();
    for (const auto& [c, ctx] : open_)
      if (focused && focused == testing::element_of(inner_[c])) must_close_.push_back(ctx);
    steps_.note("escape");
    tc::inject_key(window(), orv_ui::kKeyEscape, true);
    tc::inject_key(window(), orv_ui::kKeyEscape, false);
  }
  // The focus leaving a popover closes it.
  // A toast shows for a while from an element of the window or of a
  // popover, over whatever else is open; a new one replaces it, and nothing
  // the user does to popovers takes it.
  void toast(std::size_t at) {
    ElementHandle* from = at < kAnchors ? anchors_[at] : inner_[at - kAnchors];
    const bool in_window = testing::element_of(from)->window() != nullptr;
    steps_.note(fmt::format("toast from {}{}", at, in_window ? "" : " outside the window"));
    orv_xaml_toast(from, "Saved");
    if (in_window) toast_since_ = now_;
  }
  void focus_field() {
    const Element* focused = window().focused();
    for (const auto& [c, ctx] : open_)
      if (focused && focused == testing::element_of(inner_[c])) must_close_.push_back(ctx);
    steps_.note("focus the field");
    orv_xaml_control_focus(field_, 1);
  }
  // What was opened at it stays open where it was.
  void destroy_anchor(std::size_t a) {
    steps_.note(fmt::format("destroy anchor {}", a));
    orv_xaml_remove_child(root, anchors_[a]);
    orv_xaml_destroy_element(anchors_[a]);
    make_anchor(a);
  }
  // The program closes a content's popover before it destroys the content,
  // or not; either way nothing of it reports or shows afterwards.
  void destroy_content(std::size_t c) {
    const bool closes = pick(2) == 0;
    steps_.note(fmt::format("destroy content {}{}", c, closes ? " after closing it" : ""));
    if (closes) orv_xaml_close_popover(contents_[c]);
    open_.erase(c);
    gone_.push_back(orv_ui::Weak<Element>(testing::element_of(contents_[c])));
    orv_xaml_destroy_element(inner_[c]);
    orv_xaml_destroy_element(contents_[c]);
    make_content(c);
  }


  bool shows(const Element* content) {
    for (Element* popup : window().open_popups())
      if (popup->child() == content) return true;
    return false;
  }
  std::size_t toasts() {
    return std::size_t(std::ranges::count_if(window().open_popups(), [](Element* popup) {
      return popup->child() && popup->child()->get_string(orv_ui::Prop::name) == "OrvFeedbackToast";
    }));
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{}; the last steps:\n{}", when, steps_.text()));
    EXPECT_TRUE(stray_.empty()) << "popover " << stray_.front()
                                << " reported a dismissal after it was closed, replaced or dismissed";
    for (const auto& [c, ctx] : open_) {
      EXPECT_TRUE(shows(testing::element_of(contents_[c]))) << "popover " << ctx << " closed without a report";
      EXPECT_FALSE(std::ranges::find(must_close_, ctx) != must_close_.end()) << "popover " << ctx << " stayed open";
    }
    // A toast lasts three seconds.
    const std::size_t toasting = toast_since_ && now_ < *toast_since_ + 3000 ? 1 : 0;
    if (!toast_since_ || now_ < *toast_since_ + 2900 || now_ > *toast_since_ + 3100) {
      EXPECT_EQ(toasts(), toasting) << "toasts shown";
    }
    EXPECT_EQ(window().open_popups().size() - toasts(), open_.size()) << "popups show that no popover holds";
    for (const orv_ui::Weak<Element>& weak : gone_)
      if (const orv_ui::Ref<Element> content = weak.lock()) {
        EXPECT_FALSE(shows(content.get())) << "destroyed content still shows";
      }
    std::erase_if(gone_, [](const orv_ui::Weak<Element>& w) { return !w.lock(); });
    stray_.clear();
    closed_.clear();
    must_close_.clear();
  }

  std::mt19937_64 random_;
  orv::testing::RecentSteps steps_;
  std::vector<uint64_t> stray_, closed_, must_close_;
  std::map<std::size_t, uint64_t> open_;  // content -> the ctx of its popover
  std::vector<orv_ui::Weak<Element>> gone_;
  ElementHandle* anchors_[kAnchors] = {};
  ElementHandle* contents_[kContents] = {};
  ElementHandle* inner_[kContents] = {};
  ElementHandle* field_ = nullptr;
  uint64_t ctx_ = 0;
  int64_t now_ = 0;  // virtual ms
  std::optional<int64_t> toast_since_;
  bool react_ = false;
  int nested_ = 0;  // focus callbacks under way
};

TEST_F(PopoverModel, DismissalsAndWhatShowsFollowTheModel) {
  orv::testing::for_each_model_seed(1, 150, [&](std::uint64_t seed) {
    run(seed, 50);
  });
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::popovers_model

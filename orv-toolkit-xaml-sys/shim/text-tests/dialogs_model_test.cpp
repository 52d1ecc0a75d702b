// Dialogs and prompts driven through the C interface and by the user
// against a small model: presented on a few context words (again while one
// is pending, from the present handler or a focus callback, or with no
// window), in the main window or an active secondary one; answered by
// clicks, Enter, Space and Escape after Tab has moved the focus (none of
// which reaches the main window while a modal one shows); dismissed (twice,
// or when nothing is pending); ended by their window going. After every
// turn each request that ended was answered exactly once with what its
// buttons say, a replaced one never, the dialogs shown are the model's, and
// the focus is on the model's control of the dialog on top, or back on the
// field focused before any showed. On a failure the test names the seed
// (MODEL_FIRST_SEED=<seed> MODEL_SEEDS=1 runs it alone) and the last steps.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <ranges>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/recent_steps.hpp"
#include "orv/ui/content_dialog.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/window.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::dialogs_model {
namespace {

using orv_ui::DialogResult;
using orv_ui::Element;
namespace tc = orv_ui::test_control;

constexpr uint64_t kWords = 4;
constexpr uint64_t kSecondId = 7;

struct Answer {
  uint64_t ctx;
  int32_t kind, index;
  std::string text;
  friend auto operator<=>(const Answer&, const Answer&) = default;
  friend void PrintTo(const Answer& a, std::ostream* out) {
    *out << fmt::format("{{{}, {}, {}, \"{}\"}}", a.ctx, a.kind, a.index, a.text);
  }
};

// A request the model holds as showing.
struct Shown {
  uint64_t ctx;
  bool prompt;
  std::size_t labels;  // a message dialog's button labels
  std::string text;    // a prompt's text
  bool second;         // in the secondary window
  std::size_t focus;   // the control it focuses among its stops, on top
};

class DialogModel;
DialogModel* model = nullptr;

class DialogModel : public testing::ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    model = this;
    orv_xaml_set_present_handler(
        [](uint64_t ctx, int32_t kind, int32_t index, const char* text) { model->answered({ctx, kind, index, text}); });
  }
  void TearDown() override {
    model = nullptr;
    ShimWindowTest::TearDown();
  }

  void run(std::uint64_t seed, int turns) {
    random_.seed(seed);
    steps_.clear();
    follow_up_ = false;
    if (!field_) {
      field_ = place_in_root(orv_xaml_text_field_new("", "", 99, nullptr), 0, 0, 200, 32);
      orv_xaml_enable_focus(field_, 99, [](uint64_t, int32_t focused) {
        if (model && focused == 1) model->focus_back();
      });
    }
    orv_xaml_control_focus(field_, 1);
    settle();
    check("made");
    for (int turn = 0; turn < turns && !HasFailure(); ++turn) {
      step();
      settle(int(pick(3)) * 20);
      check(fmt::format("turn {}", turn));
    }
    // Whatever still shows ends with its request answered.
    follow_up_ = false;
    for (uint64_t ctx = 1; ctx <= kWords; ++ctx) dismiss(ctx);
    if (second_) close_second();
    settle();
    check("ended");
    EXPECT_TRUE(shown_.empty());
  }

  // The field has the focus back, with no dialog left over it: the program
  // may ask or dismiss from its focus callback, even while one of its calls
  // is under way.
  void focus_back() {
    if (!follow_up_ || pick(3) != 0) return;
    steps_.note("  from the focus callback:");
    if (pick(2)) present(1 + pick(kWords));
    else dismiss(1 + pick(kWords));
  }

  void answered(Answer answer) {
    answers_.push_back(answer);
    std::erase(undelivered_, answer.ctx);
    // The handler asks again on the same word, as a follow-up question does.
    if (follow_up_ && pick(3) == 0) {
      steps_.note(fmt::format("  follow-up on {}", answer.ctx));
      present(answer.ctx);
    }
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  orv_ui::Window* second_window() { return second_ ? testing::window_of(second_) : nullptr; }
  orv_ui::Window& window_for(bool second) { return second ? *second_window() : window(); }

  // The model's showing dialog on top in a window.
  Shown* top(bool second) {
    for (auto s = shown_.rbegin(); s != shown_.rend(); ++s)
      if (s->second == second) return &*s;
    return nullptr;
  }
  Shown* showing(uint64_t ctx) {
    auto found = std::ranges::find(shown_, ctx, &Shown::ctx);
    return found == shown_.end() ? nullptr : &*found;
  }

  // What a request answers when it ends with `result`.
  static Answer answer_of(const Shown& s, DialogResult result) {
    if (s.prompt) return result == DialogResult::primary ? Answer{s.ctx, 2, 0, s.text} : Answer{s.ctx, 0, 0, ""};
    const std::size_t needed = result == DialogResult::primary ? 1 : result == DialogResult::secondary ? 2 : 3;
    return s.labels >= needed ? Answer{s.ctx, 1, int32_t(needed - 1), ""} : Answer{s.ctx, 0, 0, ""};
  }
  void ends(uint64_t ctx, DialogResult result) {
    auto found = std::ranges::find(shown_, ctx, &Shown::ctx);
    expected_.push_back(answer_of(*found, result));
    undelivered_.push_back(ctx);
    shown_.erase(found);
  }

  // The controls Tab visits in a dialog, in order: a prompt's field, then
  // its buttons; a dialog without buttons holds the focus on its card.
  std::vector<Element*> stops(uint64_t ctx) {
    orv_ui::ContentDialog* d = pending_dialog(ctx);
    std::vector<Element*> out;
    if (!d) return out;
    if (const Shown* s = showing(ctx); s && s->prompt) out.push_back(d->options().content->children().back().get());
    for (DialogResult r : {DialogResult::primary, DialogResult::secondary, DialogResult::none})
      if (Element* b = d->button(r)) out.push_back(b);
    return out;
  }
  DialogResult result_of(uint64_t ctx, Element* button) {
    orv_ui::ContentDialog* d = pending_dialog(ctx);
    for (DialogResult r : {DialogResult::primary, DialogResult::secondary, DialogResult::none})
      if (d && d->button(r) == button) return r;
    return DialogResult::none;
  }

  void step() {
    switch (pick(14)) {
      case 0:
      case 1:
      case 2: return present(1 + pick(kWords));
      case 3: return present_without_window();
      case 4:
      case 5: return click();
      case 6: return key(orv_ui::kKeyEscape);
      case 7: return key(orv_ui::kKeyEnter);
      case 8: return key(orv_ui::kKeySpace);
      case 9: return tab();
      case 10: return dismiss(1 + pick(kWords + 1));
      case 11: return second_ ? (pick(2) ? close_second() : activate_second(!second_active_)) : open_second();
      case 12:
        follow_up_ = !follow_up_;
        return steps_.note(fmt::format("follow-ups and focus reactions {}", follow_up_));
      default: return present(1 + pick(kWords));
    }
  }

  void present(uint64_t ctx) {
    static const char* const buttons[] = {"", "OK", "Yes\x1fNo", "Yes\x1fNo\x1f" "Cancel", "A\x1f\x1f" "B",
                                          "A\x1f" "B\x1f" "C\x1f" "D"};
    static const std::size_t counts[] = {0, 1, 2, 3, 2, 4};
    const bool in_second = second_ && second_active_;
    // A pending request on the word ends unanswered, also one closed whose
    // answer is still to come.
    if (Shown* earlier = showing(ctx)) shown_.erase(shown_.begin() + (earlier - shown_.data()));
    if (std::erase(undelivered_, ctx)) {
      auto answer = std::ranges::find(expected_ | std::views::reverse, ctx, &Answer::ctx);
      expected_.erase(std::next(answer).base());
    }
    // A request the program makes on the word while this call is under way
    // (from a focus callback) stands instead of this one.
    const uint64_t mark = ++requests_[ctx];
    Shown made;
    if (pick(3) == 0) {
      static const char* const texts[] = {"", "Trip", "Rome in May"};
      const char* text = texts[pick(std::size(texts))];
      steps_.note(fmt::format("prompt {} \"{}\"{}", ctx, text, in_second ? " in the second window" : ""));
      made = {ctx, true, 0, text, in_second, 1};
      orv_xaml_present_prompt(ctx, "Name", pick(2) ? "Call it" : "", "name", text, pick(2) ? "Save" : nullptr, nullptr,
                              main);
    } else {
      const std::size_t b = pick(std::size(buttons));
      steps_.note(fmt::format("dialog {} with {} labels{}", ctx, counts[b], in_second ? " in the second window" : ""));
      made = {ctx, false, counts[b], "", in_second, 0};
      orv_xaml_present_dialog(ctx, "Title", pick(2) ? "Message" : "", buttons[b], "0,1", main);
    }
    if (requests_[ctx] == mark) shown_.push_back(made);
    else steps_.note(fmt::format("  request {} stood over", ctx));
  }
  // No window answers at once; a request pending on the word stays.
  void present_without_window() {
    const uint64_t ctx = 1 + pick(kWords);
    steps_.note(fmt::format("dialog {} without a window", ctx));
    const std::size_t before = answers_.size();
    if (pick(2)) orv_xaml_present_dialog(ctx, "Title", "", "OK", "", nullptr);
    else orv_xaml_present_prompt(ctx, "Name", "", "", "", "", "", nullptr);
    EXPECT_EQ(answers_.size(), before + 1) << "no answer at once";
    if (answers_.size() > before) {
      EXPECT_EQ(answers_[before], (Answer{ctx, 0, 0, ""}));
      answers_.erase(answers_.begin() + std::ptrdiff_t(before));
    }
  }

  void dismiss(uint64_t ctx) {
    steps_.note(fmt::format("dismiss {}", ctx));
    if (showing(ctx)) ends(ctx, DialogResult::none);
    orv_xaml_dismiss_dialog(ctx);
    if (pick(4) != 0) return;
    // Again, which ends a request a focus callback made meanwhile.
    if (showing(ctx)) ends(ctx, DialogResult::none);
    orv_xaml_dismiss_dialog(ctx);
  }

  // A click on a button of the dialog on top of a window.
  void click() {
    const bool in_second = second_ && pick(3) == 0;
    Shown* s = top(in_second);
    if (!s) return steps_.note("click with no dialog");
    std::vector<Element*> buttons = stops(s->ctx);
    if (s->prompt) buttons.erase(buttons.begin());
    if (buttons.empty()) return steps_.note("click on a dialog without buttons");
    Element* button = buttons[pick(buttons.size())];
    const DialogResult result = result_of(s->ctx, button);
    steps_.note(fmt::format("click {} of {}", int(result), s->ctx));
    orv_ui::Window& w = window_for(in_second);
    w.update_layout();
    const orv_ui::Size size = button->actual_size();
    const uint64_t ctx = s->ctx;
    if (!blocked(in_second)) ends(ctx, result);
    tc::click_at(w, button->transform_to_window().apply({size.width / 2, size.height / 2}));
  }

  void key(uint32_t key) {
    const bool in_second = second_ && pick(3) == 0;
    steps_.note(fmt::format("key {:#x}{}", key, in_second ? " in the second window" : ""));
    if (Shown* s = blocked(in_second) ? nullptr : top(in_second)) {
      const std::vector<Element*> at = stops(s->ctx);
      Element* focused = s->focus < at.size() ? at[s->focus] : nullptr;
      const bool on_button = focused && !(s->prompt && s->focus == 0);
      if (key == orv_ui::kKeyEscape) ends(s->ctx, DialogResult::none);
      else if (on_button) ends(s->ctx, result_of(s->ctx, focused));
    }
    tc::inject_key(window_for(in_second), key, true);
    tc::inject_key(window_for(in_second), key, false);
  }

  void tab() {
    const bool back = pick(2) == 0;
    steps_.note(back ? "shift tab" : "tab");
    if (Shown* s = blocked(false) ? nullptr : top(false)) {
      const std::size_t n = std::max<std::size_t>(1, stops(s->ctx).size());
      s->focus = (s->focus + (back ? n - 1 : 1)) % n;
    }
    tc::inject_key(window(), orv_ui::kKeyTab, true, back ? uint32_t(orv_ui::kModShift) : 0u);
    tc::inject_key(window(), orv_ui::kKeyTab, false, back ? uint32_t(orv_ui::kModShift) : 0u);
  }

  // A modal secondary window takes the main window's input.
  bool blocked(bool in_second) const { return second_ && modal_ && !in_second; }
  void open_second() {
    modal_ = pick(3) == 0;
    steps_.note(modal_ ? "open the second window, modal" : "open the second window");
    second_ = orv_xaml_window_new2("Trip", 500, 400, kSecondId, modal_, nullptr);
    ASSERT_NE(second_, nullptr);
    activate_second(pick(2) == 0);
  }
  void activate_second(bool active) {
    steps_.note(active ? "activate the second window" : "deactivate the second window");
    second_active_ = active;
    using Type = orv_ui::WindowMessage::Type;
    second_window()->handle_message({active ? Type::activated : Type::deactivated, {}});
  }
  // Its dialogs end as a dismiss ends them.
  void close_second() {
    steps_.note("close the second window");
    std::vector<uint64_t> in_it;
    for (const Shown& s : shown_)
      if (s.second) in_it.push_back(s.ctx);
    for (uint64_t ctx : in_it) ends(ctx, DialogResult::none);
    orv_xaml_window_destroy(second_);
    second_ = nullptr;
    second_active_ = false;
  }


  static bool within(const Element* e, const Element* top) {
    for (; e; e = e->parent())
      if (e == top) return true;
    return false;
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{}; the last steps:\n{}", when, steps_.text()));
    // Answers of one turn come in no promised order.
    std::ranges::sort(answers_);
    std::ranges::sort(expected_);
    EXPECT_EQ(answers_, expected_) << "the answers";
    answers_.clear();
    expected_.clear();
    undelivered_.clear();
    for (uint64_t ctx = 1; ctx <= kWords; ++ctx) {
      orv_ui::ContentDialog* d = pending_dialog(ctx);
      const Shown* s = showing(ctx);
      EXPECT_EQ(d != nullptr && d->is_showing(), s != nullptr) << "dialog " << ctx << " shows";
      if (d && s) {
        EXPECT_EQ(d->overlay()->window(), &window_for(s->second)) << "dialog " << ctx << " in the wrong window";
      }
    }
    for (bool second : {false, true}) {
      if (second && !second_) continue;
      const std::size_t count = std::ranges::count(shown_, second, &Shown::second);
      EXPECT_EQ(window_for(second).open_popups().size(), count) << (second ? "second" : "main") << " window's dialogs";
    }
    Element* focused = window().focused();
    if (const Shown* s = top(false)) {
      const std::vector<Element*> at = stops(s->ctx);
      orv_ui::ContentDialog* d = pending_dialog(s->ctx);
      if (at.empty()) {
        EXPECT_TRUE(d && within(focused, d->overlay())) << "the focus left dialog " << s->ctx;
      } else if (s->focus < at.size()) {
        EXPECT_EQ(focused, at[s->focus]) << "focus in dialog " << s->ctx << " is not on stop " << s->focus;
      }
    } else {
      EXPECT_EQ(focused, testing::element_of(field_)) << "the focus did not go back to the field";
    }
  }

  std::mt19937_64 random_;
  orv::testing::RecentSteps steps_;
  std::vector<Answer> answers_, expected_;
  std::vector<uint64_t> undelivered_;  // words whose answer is due
  std::vector<Shown> shown_;
  std::map<uint64_t, uint64_t> requests_;  // how many were made on each word
  ElementHandle* field_ = nullptr;
  OrvWindow2* second_ = nullptr;
  bool second_active_ = false, modal_ = false, follow_up_ = false;
};

TEST_F(DialogModel, AnswersShownDialogsAndFocusFollowTheModel) {
  orv::testing::for_each_model_seed(1, 60, [&](std::uint64_t seed) {
    run(seed, 50);
    clear_presents();
  });
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::dialogs_model

// Covers bound to the application's signals and dialogs it asks for on a
// task, over the real shim, kept in step with a plain model while the user
// answers them by a click on a button, Escape or Enter, and the application
// presents, changes, dismisses and answers them itself, in the same turn as
// the user or not. After every settled turn: the covers shown are those the
// model presents, a dismissal by the user is written back to the binding,
// every request has at most one answer (its button's index when the user
// chose it first), the dialogs open are the requests still pending, a click
// behind a cover or dialog reaches nothing, and the focus is never left on
// a control that is gone, nor behind the cover on top once no dialog shows.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/present/presentation.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/cover.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace present = orv_core::present;
using orv_pieces::AnyPiece;
using orv_pieces::leaves::ButtonPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;

// The text blocks of the window whose text is exactly `text`.
void find_texts(const orv_ui::Element& at, const std::string& text, std::vector<const orv_ui::Element*>& out) {
  if (at.kind() == orv_ui::Kind::text_block && at.get_string(orv_ui::Prop::text) == text) out.push_back(&at);
  for (const auto& child : at.children()) find_texts(*child, text, out);
}
bool visible_in_tree(const orv_ui::Element* e) {
  for (; e; e = e->parent())
    if (e->get_enum<orv_ui::Visibility>(orv_ui::Prop::visibility) != orv_ui::Visibility::visible) return false;
  return true;
}
bool attached(const orv_ui::Element* e, const orv_ui::Element& root) {
  for (; e; e = e->parent())
    if (e == &root) return true;
  return false;
}

struct Request {
  std::size_t buttons = 2;
  std::vector<present::PresentAnswer> answers;  // what its task got
  std::optional<present::PresentAnswer> expected;
  bool pending = true;
};

class PresentationModel {
 public:
  explicit PresentationModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    // As start-up does: the shim's answers reach the pending requests.
    orv_xaml_set_present_handler(on_present_result);
    present::install_present_answers();
    for (auto& cover : covers_) cover = Presented::create(std::nullopt);
    orv_pieces::containers::Children items;
    items.push_back(AnyPiece(ButtonPiece(TextSource("behind")).on_click([this] { ++behind_clicks_; })));
    for (std::size_t i = 0; i < covers_.size(); ++i) {
      orv_pieces::nav::CoverPiece cover;
      cover.presented = covers_[i];
      cover.dismissable = 1;
      cover.content = [i](const std::string& text) -> AnyPiece {
        return orv_pieces::containers::StackPiece{orv_pieces::containers::children(
            LabelPiece(TextSource(fmt::format("cover {} {}", i, text))),
            ButtonPiece(TextSource(fmt::format("in {}", i))))};
      };
      items.push_back(AnyPiece(std::move(cover)));
    }
    pipeline.build(orv_pieces::containers::StackPiece{std::move(items)});
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    // Whatever is still asked goes unanswered with the run.
    for (auto& [id, request] : requests_)
      if (request.pending) present::respond(id, orv_spec::DialogDismissed{});
    pipeline.settle();
  }

 private:
  using Presented = orv_pieces::nav::Presented;

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  // What the turns did, for a failure's message.
  void note(const std::string& what) { done_ += what + "; "; }
  orv_ui::Window& window() { return pipeline_->window(); }
  const orv_ui::Element& root() { return *window().content(); }

  // The newest request still pending: its dialog is the one on top.
  std::optional<std::uint64_t> top_request() const {
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
      if (it->second.pending) return it->first;
    return std::nullopt;
  }
  bool modal_shown() const { return top_request() || !stack_.empty(); }

  void ask(std::size_t buttons) {
    orv_spec::DialogRequest dialog;
    dialog.title = "Question";
    const std::uint64_t id = next_id_++;
    note(fmt::format("ask {} with {} buttons", id, buttons));
    for (std::size_t b = 0; b < buttons; ++b) dialog.buttons.push_back({fmt::format("d{}-{}", id, b), std::uint8_t(b)});
    requests_[id].buttons = buttons;
    orv_core::shell::spawn_task(
        [this, id, future = std::optional<present::PresentFuture>(),
         request = orv_spec::PresentRequest{std::move(dialog)}](const orv_async::Waker& waker) mutable
            -> orv_core::shell::TaskPoll {
          if (!future) {
            future = present::present(request);
            EXPECT_EQ(future->request_id(), id) << "request ids follow one another";
          }
          orv_async::Poll<present::PresentAnswer> answer = future->poll(waker);
          if (answer.is_pending()) return orv_async::pending;
          requests_[id].answers.push_back(answer.value());
          return orv_core::shell::done;
        });
  }

  // The user's answer to the dialog on top, as the model expects it.
  void user_answers(std::uint64_t id, std::optional<std::size_t> button) {
    Request& r = requests_[id];
    if (button) r.expected = orv_spec::DialogAnswerButton{*button};
    else if (r.buttons >= 3) r.expected = orv_spec::DialogAnswerButton{2};  // Escape reads as the close button
    else r.expected = orv_spec::DialogDismissed{};
    r.pending = false;
  }

  void present_cover(std::size_t i, std::optional<std::string> text) {
    const std::optional<std::string> before = covers_[i].get_untracked();
    note(fmt::format("cover {} {}", i, text.value_or("none")));
    covers_[i].set(text);
    if (before == text) return;
    std::erase(stack_, i);
    if (text) stack_.push_back(i);
  }

  void step() {
    pipeline_->pass_time();
    std::optional<std::uint64_t> answered;  // by the user this turn
    switch (random_() % 8) {
      case 0:
      case 1:  // the application asks, once or twice at once
        ask(2 + pick(2));
        if (random_() % 3 == 0) ask(2 + pick(2));
        break;
      case 2:  // the application presents a cover, changes its text or dismisses it
        present_cover(pick(covers_.size()),
                      random_() % 3 == 0 ? std::nullopt : std::optional(fmt::format("t{}", random_() % 3)));
        break;
      case 3:  // the user clicks a button of the dialog on top
        if (const auto top = top_request()) {
          const std::size_t button = pick(requests_[*top].buttons);
          std::vector<const orv_ui::Element*> found;
          find_texts(root(), fmt::format("d{}-{}", *top, button), found);
          ASSERT_EQ(found.size(), 1u) << "request " << *top << " shows its button " << button;
          ASSERT_TRUE(pipeline_->tap(*found[0]));
          note(fmt::format("click {} of {}", button, *top));
          user_answers(*top, button);
          answered = top;
        }
        break;
      case 4:  // Escape: the dialog on top, else the cover on top, closes
        orv_ui::test_control::inject_key(window(), orv_ui::kKeyEscape, true);
        orv_ui::test_control::inject_key(window(), orv_ui::kKeyEscape, false);
        note("escape");
        if (const auto top = top_request()) {
          user_answers(*top, std::nullopt);
          answered = top;
        } else if (!stack_.empty()) {
          stack_.pop_back();
        }
        break;
      case 5:  // Enter presses the dialog's focused button, the first
        if (const auto top = top_request()) {
          orv_ui::test_control::inject_key(window(), orv_ui::kKeyEnter, true);
          orv_ui::test_control::inject_key(window(), orv_ui::kKeyEnter, false);
          note("enter");
          user_answers(*top, 0);
          answered = top;
        }
        break;
      case 6: {  // the user clicks the control behind whatever is shown
        std::vector<const orv_ui::Element*> found;
        find_texts(root(), "behind", found);
        ASSERT_EQ(found.size(), 1u);
        if (!modal_shown()) ++expected_behind_;
        note("click behind");
        pipeline_->tap(*found[0]);
        break;
      }
      default:  // the application answers a pending request itself
        break;
    }
    // The window takes the user's input, and the answer it gave arrives;
    // in the same turn the application may answer a request itself, the
    // one the user just answered included, which is then no longer pending.
    shim::loop().advance(std::chrono::milliseconds(0));
    if (random_() % 3 == 0) {
      std::vector<std::uint64_t> open;
      for (const auto& [id, r] : requests_)
        if (r.pending || id == answered) open.push_back(id);
      if (!open.empty()) {
        const std::uint64_t id = open[pick(open.size())];
        note(fmt::format("respond {}", id));
        if (id == answered) {
          EXPECT_FALSE(present::respond(id, orv_spec::DialogDismissed{})) << "request " << id << " was answered";
        } else {
          EXPECT_TRUE(present::respond(id, orv_spec::DialogDismissed{})) << "request " << id << " is pending";
          requests_[id].expected = orv_spec::DialogDismissed{};
          requests_[id].pending = false;
        }
      }
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {}: {}", seed_, when, done_));
    // Covers: what the model presents, and nothing the user dismissed left
    // in the binding.
    for (std::size_t i = 0; i < covers_.size(); ++i) {
      const bool shown = std::ranges::find(stack_, i) != stack_.end();
      const std::optional<std::string> text = covers_[i].get_untracked();
      EXPECT_EQ(text.has_value(), shown) << "cover " << i << "'s binding";
      std::vector<const orv_ui::Element*> found;
      if (text) find_texts(root(), fmt::format("cover {} {}", i, *text), found);
      std::size_t visible = 0;
      for (const orv_ui::Element* e : found) visible += visible_in_tree(e);
      EXPECT_EQ(visible, shown ? 1u : 0u) << "cover " << i << " on screen";
    }
    // Requests: one answer each, the one expected; a dialog for each pending.
    for (const auto& [id, r] : requests_) {
      std::vector<const orv_ui::Element*> found;
      find_texts(root(), fmt::format("d{}-0", id), found);
      EXPECT_EQ(found.size(), r.pending ? 1u : 0u) << "dialog of request " << id;
      if (r.pending) {
        EXPECT_TRUE(r.answers.empty()) << "request " << id << " answered while pending";
        continue;
      }
      ASSERT_EQ(r.answers.size(), 1u) << "answers to request " << id;
      EXPECT_EQ(r.answers[0], *r.expected) << "answer to request " << id;
    }
    EXPECT_EQ(behind_clicks_, expected_behind_) << "clicks that reached the control behind";
    // The focus is on a control of the window, or nowhere; while a cover
    // shows and no dialog is open, in the cover on top.
    if (const orv_ui::Element* focused = window().focused()) {
      EXPECT_TRUE(attached(focused, root())) << "the focus is on a control that is gone";
      if (!stack_.empty() && !top_request()) {
        const orv_ui::Element* top = shown_cover(stack_.back());
        EXPECT_TRUE(top && attached(focused, *top)) << "the focus rests behind the cover on top";
      }
    }
  }

  // The element of a shown cover: the child of the window's content that
  // holds its label.
  const orv_ui::Element* shown_cover(std::size_t i) {
    std::vector<const orv_ui::Element*> found;
    if (const std::optional<std::string> text = covers_[i].get_untracked())
      find_texts(root(), fmt::format("cover {} {}", i, *text), found);
    for (const orv_ui::Element* e : found)
      if (visible_in_tree(e)) {
        while (e->parent() && e->parent() != &root()) e = e->parent();
        return e;
      }
    return nullptr;
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  std::array<Presented, 2> covers_;
  std::vector<std::size_t> stack_;  // shown covers, the top last
  std::map<std::uint64_t, Request> requests_;
  std::uint64_t next_id_ = 1;
  int behind_clicks_ = 0;
  int expected_behind_ = 0;
  std::string done_;
};

// A shown cover takes the clicks over what it covers, the empty part of it
// too: a button hidden behind it is never pressed; once it is dismissed,
// the button is.
TEST(PresentationModel, ACoverTakesTheClicksOverTheControlsItHides) {
  struct Case {
    const char* name;
    std::uint8_t sheet, dismissable;
  };
  for (const Case& c : {Case{"plain", 0, 0}, Case{"dismissable", 0, 1}, Case{"sheet", 1, 0}}) {
    SCOPED_TRACE(c.name);
    std::thread([&] {
      PiecePipeline pipeline;
      auto presented = orv_pieces::nav::Presented::create(std::nullopt);
      orv_pieces::nav::CoverPiece cover;
      cover.presented = presented;
      cover.sheet = c.sheet;
      cover.dismissable = c.dismissable;
      cover.content = [](const std::string& text) -> AnyPiece { return LabelPiece(TextSource("cover " + text)); };
      int clicks = 0;
      pipeline.build(orv_pieces::containers::StackPiece{orv_pieces::containers::children(
          ButtonPiece(TextSource("behind")).on_click([&] { ++clicks; }), std::move(cover))});
      std::vector<const orv_ui::Element*> behind;
      find_texts(*pipeline.window().content(), "behind", behind);
      ASSERT_EQ(behind.size(), 1u);
      for (const bool shown : {true, false}) {
        presented.set(shown ? std::optional<std::string>("trip") : std::nullopt);
        pipeline.settle();
        pipeline.pass_time();
        const int before = clicks;
        ASSERT_TRUE(pipeline.tap(*behind[0]));
        pipeline.settle();
        EXPECT_EQ(clicks - before, shown ? 0 : 1) << (shown ? "through the cover" : "after it went");
      }
    }).join();
  }
}

TEST(PresentationModel, CoversAndDialogsFollowTheModelWhateverAnswersThem) {
  for_each_model_seed(30, [&](std::uint64_t seed) { PresentationModel(seed).run(120); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless

#include "orv/core/present/presentation.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "orv/core/present/sleep.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/testing/scoped_env.hpp"
#include "support/fresh_thread.hpp"
#include "support/logging_node_ops.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::present {
namespace {

using orv_core::testing::InstalledOps;
using orv_core::testing::on_fresh_thread;
using Log = std::vector<std::string>;

std::string describe(const PresentAnswer& answer) {
  struct {
    std::string operator()(const orv_spec::DialogAnswerButton& b) { return "index " + std::to_string(b.index); }
    std::string operator()(const orv_spec::DialogAnswerText& t) { return "text " + t.text; }
    std::string operator()(const orv_spec::DialogAnswerPaths& p) {
      std::string text = "paths";
      for (const std::string& path : p.paths) text += " " + path;
      return text;
    }
    std::string operator()(const orv_spec::DialogDismissed&) { return "cancelled"; }
  } visit;
  return std::visit(visit, answer);
}

// A task that asks `request` and logs "<name>: <answer>" once answered.
void ask_in_task(std::string name, PresentRequest request, Log& log) {
  shell::spawn_task([name, &log, future = std::optional<PresentFuture>(),
                     request = std::move(request)](const orv_async::Waker& waker) mutable -> shell::TaskPoll {
    if (!future) future = present(request);
    orv_async::Poll<PresentAnswer> answer = future->poll(waker);
    if (answer.is_pending()) return orv_async::pending;
    log.push_back(name + ": " + describe(answer.value()));
    return shell::done;
  });
}

// A dialog mode on a fresh thread with a loop for the task wakers.
struct Mode {
  explicit Mode(DialogMode mode) {
    if (mode == DialogMode::Scripted) env.set("ORV_TEST_DIALOGS", "scripted");
    else env.unset("ORV_TEST_DIALOGS");
    EXPECT_EQ(dialog_mode(), mode);
  }
  orv::testing::ScopedEnv env;
  orv::testing::UiLoop loop;
  orv_core::testing::PostingTo posting = orv_core::testing::post_to(loop);
};
struct Scripted : Mode {
  Scripted() : Mode(DialogMode::Scripted) {}
};
// The backend shows the requests: a logging tree takes them.
struct Native : Mode {
  Native() : Mode(DialogMode::Native) {}
  InstalledOps installed;
};

const PresentRequest kDialog = [] {
  orv_spec::DialogRequest dialog;
  dialog.title = "Delete?";
  dialog.buttons = {{"OK", 0}, {"Delete", 2}};
  return PresentRequest{dialog};
}();
const PresentRequest kPrompt = [] {
  orv_spec::PromptRequest prompt;
  prompt.title = "Name";
  return PresentRequest{prompt};
}();
const PresentRequest kPicker = [] {
  orv_spec::FileOpenRequest picker;
  picker.title = "Photos";
  picker.allow_multiple = true;
  return PresentRequest{picker};
}();

TEST(Presentation, ScriptedRequestsOfThreeTasksGetTheirAnswersInOrder) {
  on_fresh_thread([] {
    Scripted scripted;
    Log log;
    ask_in_task("dialog", kDialog, log);
    ask_in_task("prompt", kPrompt, log);
    ask_in_task("picker", kPicker, log);
    const auto latest = latest_presentation();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->first, 3u) << "the one requested last";
    EXPECT_TRUE(std::holds_alternative<orv_spec::FileOpenRequest>(latest->second.value));
    const auto oldest = oldest_presentation();
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->first, 1u) << "the one waiting longest";

    EXPECT_TRUE(respond(1, orv_spec::DialogAnswerButton{1}));
    EXPECT_TRUE(respond(2, orv_spec::DialogAnswerText{"Paris"}));
    EXPECT_TRUE(respond(3, orv_spec::DialogAnswerPaths{{"/a.png", "/b.png"}}));
    EXPECT_TRUE(log.empty()) << "the wakers post; the tasks run on the loop";
    scripted.loop.run_until_idle();
    EXPECT_EQ(log, (Log{"dialog: index 1", "prompt: text Paris", "picker: paths /a.png /b.png"}));
    EXPECT_EQ(latest_presentation(), std::nullopt);
    EXPECT_EQ(oldest_presentation(), std::nullopt);
  });
}

TEST(Presentation, ASecondAnswerIsDropped) {
  on_fresh_thread([] {
    Scripted scripted;
    Log log;
    ask_in_task("dialog", kDialog, log);
    deliver_present_answer(1, orv_spec::DialogAnswerButton{0});
    EXPECT_FALSE(respond(1, orv_spec::DialogAnswerButton{1}));
    deliver_present_answer(1, orv_spec::DialogDismissed{});
    EXPECT_FALSE(respond(7, orv_spec::DialogDismissed{})) << "never issued";
    scripted.loop.run_until_idle();
    EXPECT_EQ(log, Log{"dialog: index 0"});
  });
}

TEST(Presentation, AButtonTheDialogDoesNotHaveDismissesIt) {
  on_fresh_thread([] {
    Scripted scripted;
    Log log;
    ask_in_task("kept", kDialog, log);
    ask_in_task("beyond", kDialog, log);
    EXPECT_TRUE(respond(1, orv_spec::DialogAnswerButton{1}));
    EXPECT_TRUE(respond(2, orv_spec::DialogAnswerButton{2}));
    scripted.loop.run_until_idle();
    EXPECT_EQ(log, (Log{"kept: index 1", "beyond: cancelled"}));
  });
}

TEST(Presentation, TheModeChangesOnlyWithNothingPending) {
  on_fresh_thread([] {
    Scripted scripted;
    Log log;
    ask_in_task("prompt", kPrompt, log);
    EXPECT_EQ(set_dialog_mode(DialogMode::Native).error(),
              "answer pending dialogs with respond before changing dialog_mode");
    EXPECT_EQ(dialog_mode(), DialogMode::Scripted);
    EXPECT_TRUE(set_dialog_mode(DialogMode::Scripted)) << "the mode it has always succeeds";
    respond(1, orv_spec::DialogDismissed{});
    EXPECT_TRUE(set_dialog_mode(DialogMode::Native));
    EXPECT_EQ(dialog_mode(), DialogMode::Native);
    scripted.loop.run_until_idle();
  });
}

TEST(Presentation, OnlyTheExactScriptedValueSelectsScriptedMode) {
  struct Case {
    std::optional<const char*> value;
    DialogMode mode;
  };
  for (const Case& c : {Case{"scripted", DialogMode::Scripted}, Case{"Scripted", DialogMode::Native},
                        Case{" scripted", DialogMode::Native}, Case{std::nullopt, DialogMode::Native}}) {
    on_fresh_thread([&] {
      orv::testing::ScopedEnv env;
      if (c.value) env.set("ORV_TEST_DIALOGS", *c.value); else env.unset("ORV_TEST_DIALOGS");
      EXPECT_EQ(dialog_mode(), c.mode) << c.value.value_or("unset");
      env.set("ORV_TEST_DIALOGS", c.mode == DialogMode::Native ? "scripted" : "native");
      EXPECT_EQ(dialog_mode(), c.mode) << "read once per thread";
    });
  }
}

TEST(Presentation, RespondingToANativeOneDismissesItOnce) {
  on_fresh_thread([] {
    Native native;
    Log log;
    ask_in_task("dialog", kDialog, log);
    EXPECT_EQ(native.installed.ops->log, Log{"present 1"});
    EXPECT_TRUE(respond(1, orv_spec::DialogAnswerButton{1}));
    EXPECT_FALSE(respond(1, orv_spec::DialogAnswerButton{1}));
    EXPECT_EQ(native.installed.ops->log, (Log{"present 1", "dismiss_presented 1"}));
    native.loop.run_until_idle();
    EXPECT_EQ(log, Log{"dialog: index 1"});
  });
}

TEST(Presentation, ABackendAnswerArrivesAsEvent38) {
  on_fresh_thread([] {
    Native native;
    install_present_answers();
    Log log;
    ask_in_task("prompt", kPrompt, log);
    BackendEvent answer;
    answer.kind = shell::event_kind::presentation_response;
    answer.payload = tree::AnyValue::of(PresentResponse{1, orv_spec::DialogAnswerText{"Lyon"}});
    shell::queue_backend_event(std::move(answer));
    shell::pump_events();
    native.loop.run_until_idle();
    EXPECT_EQ(log, Log{"prompt: text Lyon"});
    EXPECT_EQ(native.installed.ops->log, Log{"present 1"}) << "the user answered: nothing to dismiss";
  });
}

TEST(Presentation, ARequestTheBackendFailedToShowIsNotLeftPending) {
  on_fresh_thread([] {
    Native native;
    native.installed.ops->during_operation = [] { throw std::runtime_error("no dialog"); };
    EXPECT_THROW(present(kDialog), std::runtime_error);
    native.installed.ops->during_operation = nullptr;
    EXPECT_FALSE(latest_presentation());
    EXPECT_FALSE(respond(1, orv_spec::DialogAnswerButton{0}));
    EXPECT_TRUE(set_dialog_mode(DialogMode::Scripted));
    // The next request is the only one pending, with its own id.
    Log log;
    ask_in_task("prompt", kPrompt, log);
    ASSERT_TRUE(latest_presentation());
    EXPECT_EQ(latest_presentation()->first, 2u);
    EXPECT_EQ(oldest_presentation()->first, 2u);
  });
}

TEST(Sleep, EvenZeroMillisecondsEndOnlyThroughThePostedCall) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    int polls = 0;
    bool finished = false;
    shell::spawn_task([&, sleep = sleep_ms(0)](const orv_async::Waker& waker) mutable -> shell::TaskPoll {
      ++polls;
      if (sleep.poll(waker).is_pending()) return orv_async::pending;
      finished = true;
      return shell::done;
    });
    EXPECT_EQ(polls, 1);
    EXPECT_FALSE(finished) << "not during the first poll";
    EXPECT_TRUE(loop.run_until([&] { return finished; }, std::chrono::seconds(5)));
    EXPECT_EQ(polls, 2) << "woken once, by the delayed call";
  });
}

}  // namespace
}  // namespace orv_core::present

/*
 * Runs script steps against a tree over a fake backend and checks what each one answers: success
 * or failure, the exact error text, whether it may be retried, and any data. The executor tests
 * set up an InstalledTree, change its elements or the fake's settings, and call
 * run_step_on_ui_thread directly. The StepJob tests go through a job instead, whose answer arrives
 * in a future. Steps that leave state in the process run in a fresh one, while the pending-frame
 * flag and the undo hook are put back by the tests that set them.
 */
#include "orv/script/step_executor.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "orv/testing/fresh_process.hpp"
#include "installed_tree.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/script/step_job.hpp"
#include "orv/script_protocol/response.hpp"
#include "orv/spec/renderer_fallback.hpp"

namespace orv_script {
namespace {

namespace steps = orv_script_protocol::steps;
using testing::InstalledTree;
using orv::testing::in_fresh_process;
using orv_core::tree::NodeId;

TEST(Executor, MissingAndUnsizedElementsAreRetryableWithQuotedIds) {
  InstalledTree tree;
  // A native height of 0 is enough to leave the label without a visible frame, although its width
  // is 120. The button keeps the fake's own size and so passes.
  tree.fake->native_sizes["orv.label"] = {120, 0};
  tree.add("orv.label", "flat");
  tree.add("orv.button", "go");
  const struct {
    std::string id;
    bool ok;
    std::optional<std::string> error;
  } cases[] = {
      {"a\"b", false, R"(no element "a\"b")"},
      {"flat", false, R"("flat" has no visible frame)"},
      {"go", true, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto answer = run_step_on_ui_thread(steps::WaitFor{.id = c.id}, 7);
    EXPECT_EQ(answer.ok, c.ok) << c.id;
    // Both sides are optional, so a row with nullopt also checks that a success carries no error
    // text.
    EXPECT_EQ(answer.error, c.error);
    EXPECT_EQ(answer.retryable, !c.ok);
    EXPECT_EQ(answer.fast_animations, false) << "every answer carries the motion flag";
    EXPECT_TRUE(answer.id_evidence.empty()) << "no declared family in this program";
  }
}

TEST(Executor, FixedAnswersOfTheFrame) {
  // The first run_tests starts a run the process keeps until it is collected.
  in_fresh_process([] {
    InstalledTree tree;
    const struct {
      orv_script_protocol::Step step;
      bool ok;
      std::optional<std::string> error;
    } cases[] = {
        {steps::Pause{.secs = 100}, true, std::nullopt},
        {steps::ExpectExit{}, true, std::nullopt},
        {steps::MemoryWatch{.interval_ms = 250}, false, "memory_watch requires a transport connection"},
        {steps::Tests{}, true, std::nullopt},
        {steps::RunTests{}, false, "tests running"},
        {steps::AssertRoute{.route = "home"}, false, R"(expected route "home", current None)"},
        {steps::Navigate{.route = "nowhere"}, false, R"(no route "nowhere")"},
        {steps::DeepLink{.url = "orv://trip/3"}, false, R"(no route for "orv://trip/3")"},
        {steps::CloseWindow{.window = "nope"}, true, std::nullopt},
        {steps::WaitIdle{}, true, std::nullopt},
    };
    // The rows share one tree and run in order, so a step placed earlier can affect the answers of
    // those after it.
    for (const auto& c : cases) {
      const auto answer = run_step_on_ui_thread(c.step, 1);
      EXPECT_EQ(answer.ok, c.ok) << orv_script_protocol::step_op_name(c.step);
      EXPECT_EQ(answer.error, c.error);
    }
  });
}

TEST(Executor, IdentityAnswersData) {
  InstalledTree tree;
  auto answer = run_step_on_ui_thread(steps::IdMounted{}, 1);
  ASSERT_TRUE(answer.ok);
  // With no elements the step still succeeds and its data is an empty array, not an absent value.
  EXPECT_EQ(*answer.data, orv_json::Value(orv_json::Array{}));
  tree.add("orv.button", "row:2");
  tree.add("orv.button", "go");
  answer = run_step_on_ui_thread(steps::IdMounted{}, 1);
  // The answer lists families, not whole ids: "row:2" counts as "row", the part before the colon.
  // The order is ascending and not that of insertion, since "go" was added last.
  EXPECT_EQ(*answer.data, orv_json::Value(orv_json::Array{"go", "row"}));
  answer = run_step_on_ui_thread(steps::IdCatalog{}, 1);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.data->find("schema_version")->as_u64(), 1u);

  // An id made of the application's data may hold bytes that are no UTF-8;
  // the answer must still go out as the success it is, not as the bare
  // failure line that stands in for an answer that cannot be written.
  tree.add("orv.button", "caf\xE9");
  answer = run_step_on_ui_thread(steps::IdMounted{}, 1);
  ASSERT_TRUE(answer.ok);
  // The lone byte E9 starts a sequence that never continues, so it comes out as one U+FFFD.
  EXPECT_EQ(*answer.data, orv_json::Value(orv_json::Array{"caf\uFFFD", "go", "row"}));
  std::string line;
  EXPECT_TRUE(orv_script_protocol::write_response(answer, line)) << line;

  // Replacement characters can make two families one and move a family in
  // byte order: the answer still lists each once, ascending.
  tree.add("orv.button", "caf\xE8");
  // These bytes are U+FFFD itself, already valid UTF-8. With E8 and E9 both replaced, three
  // different ids now read the same and must give one entry.
  tree.add("orv.button", "caf\xEF\xBF\xBD");
  tree.add("orv.button", "a\xFF");
  // As raw bytes this id sorts before "a\xFF", since its second byte is F0. Once FF has become EF
  // BF BD the order is reversed, so sorting before the replacement would give the wrong list.
  tree.add("orv.button", "a\U0001F600");
  answer = run_step_on_ui_thread(steps::IdMounted{}, 1);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(*answer.data,
            orv_json::Value(orv_json::Array{"a\uFFFD", "a\U0001F600", "caf\uFFFD", "go", "row"}));
}

TEST(Executor, WaitIdleWaitsForAnimations) {
  InstalledTree tree;
  tree.fake->idle = false;
  auto answer = run_step_on_ui_thread(steps::WaitIdle{}, 1);
  EXPECT_EQ(answer.error, "ui transitions still settling");
  EXPECT_TRUE(answer.retryable);
  // Retryable but not soon: unlike a host's pending frame, an unsettled animation does not ask for
  // an attempt after one frame.
  EXPECT_FALSE(answer.retry_soon);
  tree.fake->idle = true;
  EXPECT_TRUE(run_step_on_ui_thread(steps::WaitIdle{}, 1).ok);
}

// The capture state lives as long as the process: one fresh process owns it
// from start to end.
TEST(Screenshot, RevisionsAndTheRunOfEmptyCaptures) {
  in_fresh_process([] {
    InstalledTree tree;
    auto answer = run_step_on_ui_thread(steps::Screenshot{.name = "s", .in_process = false}, 4);
    EXPECT_TRUE(answer.ok);
    EXPECT_FALSE(answer.capture_revision) << "readiness is not tracked by this tree";
    EXPECT_FALSE(answer.png_base64);

    answer = run_step_on_ui_thread(steps::Screenshot{.name = "s", .window = "other"}, 4);
    EXPECT_EQ(answer.error, R"(no window "other")");
    EXPECT_TRUE(answer.retryable);

    // A snapshot with no bytes stands for a window that has drawn nothing. All 30 attempts use the
    // same revision, 5, and each must stay retryable.
    tree.fake->snapshot_bytes.clear();
    for (int attempt = 0; attempt < 30; ++attempt) {
      answer = run_step_on_ui_thread(steps::Screenshot{.name = "s"}, 5);
      ASSERT_EQ(answer.error, "the window has nothing to capture yet") << attempt;
      ASSERT_TRUE(answer.retryable);
    }
    answer = run_step_on_ui_thread(steps::Screenshot{.name = "s"}, 5);
    EXPECT_TRUE(answer.ok && answer.screenshot_unsupported) << "the 31st empty capture";
    // A new revision does not start another run of 30 attempts: once declared, the state holds
    // until a capture has bytes.
    answer = run_step_on_ui_thread(steps::Screenshot{.name = "s"}, 6);
    EXPECT_TRUE(answer.ok && answer.screenshot_unsupported) << "declared unsupported: at once";

    tree.fake->snapshot_bytes = {0x89, 'P', 'N', 'G'};
    answer = run_step_on_ui_thread(steps::Screenshot{.name = "s"}, 9);
    EXPECT_TRUE(answer.ok);
    // Four bytes encode to eight characters: 89 50 4E gives "iVBO", and the remaining 47 gives
    // "Rw" and two padding signs.
    EXPECT_EQ(answer.png_base64, "iVBORw==");
    // The revision is the second argument of the call, handed back with the image.
    EXPECT_EQ(answer.capture_revision, 9u);

    tree.fake->snapshot_bytes.clear();
    // The good capture ended the unsupported state, so an empty one is an error to retry again,
    // not a success without an image.
    answer = run_step_on_ui_thread(steps::Screenshot{.name = "s"}, 10);
    EXPECT_EQ(answer.error, "the window has nothing to capture yet") << "captured once: retry again";
  });
}

TEST(CloseWindow, ClosesTheNamedWindowNotTheOneItIsShownIn) {
  // An ASSERT that fails in here returns from the lambda alone, so the thread is still joined.
  std::thread([] {
    namespace windows = orv_core::windows;
    InstalledTree tree;
    windows::register_main_window(tree.root, orv_reactive::Scope::root());
    const NodeId sheet = tree.add("orv.container", "sheet-root");
    // The sheet is a node inside the main window's tree but is registered as a window in its own
    // right. Closing by name has to pick this entry and not the window around it.
    windows::register_window(sheet, "sheet", 0, orv_reactive::Scope::root(),
                             windows::InlineWindow{sheet, std::make_shared<bool>(false)});
    ASSERT_TRUE(run_step_on_ui_thread(steps::CloseWindow{.window = "sheet"}, 1).ok);
    EXPECT_FALSE(windows::window_by_name("sheet")) << "the named window is closed";
    EXPECT_EQ(windows::window_ids(), std::vector<NodeId>{tree.root}) << "the main window it lives in stays open";
    // Unregisters what is left, the main window, while the tree it points into still exists.
    for (const NodeId window : windows::window_ids()) windows::close_window_now(window);
  }).join();
}

// Probes stay registered for the process: this one is idle unless a test
// says otherwise.
std::atomic<bool>& host_frame_pending() {
  // The initializer registers the probe once, on the first call. The probe calls this function
  // again, so it must not run before the initializer has returned: entering a static's
  // initialization a second time is undefined.
  static std::atomic<bool> pending = [] {
    orv_spec::add_host_idle_probe([] { return !host_frame_pending().load(); });
    return false;
  }();
  return pending;
}

TEST(Screenshot, WaitsOneFrameWhileAHostHasAFramePending) {
  InstalledTree tree;
  host_frame_pending() = true;
  for (const bool in_process : {false, true}) {
    const auto answer = run_step_on_ui_thread(steps::Screenshot{.name = "s", .in_process = in_process}, 3);
    EXPECT_EQ(answer.error, "waiting for a host's pending frame") << in_process;
    EXPECT_TRUE(answer.retryable);
    EXPECT_TRUE(answer.retry_soon) << "the next attempt comes after one frame";
    EXPECT_FALSE(answer.png_base64);
  }
  // The probe outlives this test, so a flag left true would hold up later screenshots in the same
  // process.
  host_frame_pending() = false;
  EXPECT_TRUE(run_step_on_ui_thread(steps::Screenshot{.name = "s", .in_process = false}, 3).ok);
}

TEST(StepJob, RunsOnceUnlessCancelled) {
  const auto run_job = [](bool cancelled) {
    std::promise<orv_script_protocol::Response> reply;
    auto answer = reply.get_future();
    // The future is taken before the promise moves into the job. The job is a temporary and is
    // destroyed at the end of this statement, so a promise it never fulfilled is broken by then,
    // and get() throws instead of blocking.
    StepJob{std::move(reply), steps::Pause{.secs = 1}, std::make_shared<std::atomic<bool>>(cancelled), 3}.run();
    return answer;
  };
  {
    // No InstalledTree exists in this scope, which is what makes the job answer that the app is
    // still starting.
    auto answer = run_job(false);
    EXPECT_EQ(answer.get().error, "the app is still starting") << "no tree yet";
  }
  {
    InstalledTree tree;
    EXPECT_TRUE(run_job(false).get().ok);
    auto cancelled = run_job(true);
    EXPECT_THROW(cancelled.get(), std::future_error) << "a cancelled job answers nothing";
  }
}

// A step that faults still answers, so the runner does not mistake it for a
// UI thread that never answered; the fault itself goes on to the poster's
// guard.
TEST(StepJob, AFaultingStepAnswersWithTheFault) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::string error;
  };
  // One fault derives from std::exception and its message is quoted. The other is a plain int,
  // which has no message to read, so a fixed text takes its place.
  const Case cases[] = {
      {"std::exception", [] { throw std::runtime_error("boom"); }, "the step panicked: boom"},
      {"no message", [] { throw 7; }, "the step panicked: a panic with no message"},
  };
  // Without a tree the job would answer that the app is still starting and the undo hook would not
  // be reached.
  InstalledTree tree;
  for (const Case& c : cases) {
    orv_core::shell::set_undo_hook([&](std::uint8_t) { c.fault(); });
    std::promise<orv_script_protocol::Response> reply;
    auto answer = reply.get_future();
    // The inner parentheses keep the commas between the braces from being read as separate macro
    // arguments.
    EXPECT_ANY_THROW(
        (StepJob{std::move(reply), steps::Undo{}, std::make_shared<std::atomic<bool>>(false), 3}.run()))
        << c.name;
    // The job ran on this thread, so its answer must be there already and a wait of zero is
    // enough.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready) << c.name;
    const auto got = answer.get();
    EXPECT_FALSE(got.ok) << c.name;
    EXPECT_EQ(got.error, c.error);
    EXPECT_FALSE(got.retryable) << c.name << ": a step that faulted part-way is not run again";
    EXPECT_FALSE(got.main_thread_stalled) << c.name;
  }
  // The hook holds a reference to the loop's case, so it must not stay installed after the test.
  orv_core::shell::set_undo_hook({});
}

}  // namespace
}  // namespace orv_script

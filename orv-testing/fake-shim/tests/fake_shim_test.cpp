/*
 * Exercises the fake from both sides: the tests call the orv_ entries as a backend would, then
 * read the recorded calls, script answers or fire the registered callbacks. A test that needs a
 * fake builds its own on the stack, so recordings, handle names and the clock start afresh and the
 * fake is uninstalled at the end. The callbacks are plain functions that cannot capture, so they
 * note what they got in variables shared by the whole program, and each test that reads one clears
 * it first. Checks that the fake itself reports misuse wrap the call in EXPECT_NONFATAL_FAILURE.
 */
#include "orv/testing/fake_shim.hpp"

#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "call_sites.hpp"

namespace {

using orv::testing::FakeCall;
using orv::testing::FakeShim;
using ::testing::ElementsAre;

TEST(FakeShim, RecordsEachCallAsALineWithItsArguments) {
  FakeShim fake;
  ElementHandle* label = orv_xaml_label_new("Hi \"there\"\n", 1);
  orv_xaml_label_set_font(label, 28.0, 600, 0, 0);
  // The literal is split because \x1Fb would be read as one longer hex escape. Colours are logged
  // as plain decimals: 0xFF000000 becomes 4278190080.
  orv_xaml_label_runs_add(label, "a\x1F" "b", 0x21u, 0xFF000000u, 0u, 1000, nullptr);
  ElementHandle* root = orv_xaml_container_new();
  orv_xaml_add_child(root, label);
  // The largest context word must survive unsigned: passing through a signed type would log it as
  // -1.
  orv_xaml_on_control_loaded(label, ~uint64_t{0}, nullptr);
  orv_datetime_xaml_date_set(label, OrvCivilDate{2000, 3, 1});
  orv_xaml_set_opacity(label, 0.25, nullptr);
  EXPECT_THAT(fake.log(),
              ElementsAre("orv_xaml_label_new(\"Hi \\\"there\\\"\\n\", 1) -> e1",
                          "orv_xaml_label_set_font(e1, 28, 600, 0, 0)",
                          "orv_xaml_label_runs_add(e1, \"a\\x1Fb\", 33, 4278190080, 0, 1000, null)",
                          "orv_xaml_container_new() -> e2", "orv_xaml_add_child(e2, e1)",
                          "orv_xaml_on_control_loaded(e1, 18446744073709551615, null)",
                          "orv_datetime_xaml_date_set(e1, 2000-03-01)",
                          "orv_xaml_set_opacity(e1, 0.25, null)"));
  EXPECT_THAT(fake.log("orv_xaml_add_child"), ElementsAre("orv_xaml_add_child(e2, e1)"));
  const FakeCall font = fake.last("orv_xaml_label_set_font");
  EXPECT_EQ(font.element, label);
  // The element is also argument 0, so the size 28 is argument 1 and the 600 is argument 2.
  EXPECT_EQ(font.real(1), 28.0);
  EXPECT_EQ(font.integer(2), 600);
  EXPECT_EQ(fake.count("orv_xaml_label_new"), 1u);
}

TEST(FakeShim, ConstructorsHandOutDistinctHandlesIncludingThoseWrittenToOutputs) {
  FakeShim fake;
  ElementHandle* content = nullptr;
  ElementHandle* scroll = orv_xaml_scroll_new(&content, 0);
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(content, nullptr);
  EXPECT_NE(scroll, content);
  // The returned handle is named before the one written to the output, whatever their addresses.
  // Windows count separately, so the one below is w1 and not e3.
  EXPECT_EQ(fake.name_of(scroll), "e1");
  EXPECT_EQ(fake.name_of(content), "e2");
  EXPECT_EQ(fake.last_handle("orv_xaml_scroll_new"), scroll);
  OrvHostWindow* window = orv_xaml_window_new("Orv", 640, 480, 0, 0, nullptr);
  EXPECT_EQ(fake.name_of(window), "w1");
  EXPECT_EQ(fake.log().back(), "orv_xaml_window_new(\"Orv\", 640, 480, 0, 0, null) -> w1");
}

TEST(FakeShim, AnswersFromScriptsAndOtherwiseAsAnIdleShimWould) {
  FakeShim fake;
  EXPECT_EQ(orv_xaml_is_dark_mode(), 0);
  EXPECT_EQ(orv_xaml_system_text_scale(), 1.0);
  EXPECT_EQ(orv_xaml_claim_instance("app"), 1);  // continue as the first instance
  EXPECT_EQ(orv_xaml_baseline(nullptr, 10), -1.0);
  char* empty = orv_xaml_label_text(nullptr);
  EXPECT_STREQ(empty, "");
  orv_xaml_c_string_free(empty);

  fake.answer("orv_xaml_is_dark_mode", 1);
  fake.answer("orv_xaml_system_text_scale", 1.5);
  fake.answer("orv_xaml_label_text", "Lyon");
  EXPECT_EQ(orv_xaml_is_dark_mode(), 1);
  EXPECT_EQ(orv_xaml_system_text_scale(), 1.5);
  char* text = orv_xaml_label_text(nullptr);
  EXPECT_STREQ(text, "Lyon");
  std::free(text);

  // A script sees the arguments by position and can write through the output pointers. Here
  // argument 1 is -1, not above 0, so the width becomes 120; the starting 9s show that both
  // outputs were written.
  fake.on("orv_xaml_measure", [](FakeCall& call) {
    *call.pointer<double>(3) = call.real(1) > 0 ? call.real(1) : 120;
    *call.pointer<double>(4) = 32;
  });
  double w = 9, h = 9;
  orv_xaml_measure(nullptr, -1, -1, &w, &h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 32);
  // A script sets what the entry returns through call.result; int64_t is the alternative that
  // integers are held in.
  fake.on("orv_xaml_monitors", [](FakeCall& call) { call.result = int64_t{2}; });
  EXPECT_EQ(orv_xaml_monitors(nullptr, 0), 2);
}

// Order matters in this list: the tests compare it whole, so each handler adds exactly one line
// per firing.
struct Clicks {
  static inline std::vector<std::string> seen;
};
void on_click(uint64_t ctx) { Clicks::seen.push_back("click " + std::to_string(ctx)); }
void on_toggle(uint64_t ctx, int32_t on) {
  Clicks::seen.push_back("toggle " + std::to_string(ctx) + " " + std::to_string(on));
}
// Tells a null list from a real one, so the test can see whether the element argument arrived.
void on_relayout(ElementHandle* list) { Clicks::seen.push_back(list ? "relayout" : "relayout null"); }
void on_user_scroll(ElementHandle*) { Clicks::seen.push_back("user scroll"); }
void on_select(ElementHandle*, int32_t row, int32_t code) {
  Clicks::seen.push_back("select " + std::to_string(row) + " " + std::to_string(code));
}
void on_window_close(uint64_t id) { Clicks::seen.push_back("close " + std::to_string(id)); }
void on_menu(uint64_t action) { Clicks::seen.push_back("menu " + std::to_string(action)); }

TEST(FakeShim, FiresRegisteredCallbacksContextWordFirst) {
  FakeShim fake;
  Clicks::seen.clear();
  ElementHandle* first = orv_xaml_button_new("A", 11, on_click);
  orv_xaml_button_new("B", 22, on_click);
  orv_xaml_toggle_new(1, 33, on_toggle);
  // on_relayout and on_user_scroll have the same type, so the type alone cannot choose between
  // them; they are numbers 0 and 1 for fire_nth.
  ElementHandle* list = orv_winui_list_new(44, 1, 1, 0, on_relayout, on_select, nullptr, nullptr,
                                           nullptr, nullptr, on_user_scroll);
  orv_xaml_set_window2_handlers(nullptr, on_window_close, nullptr);
  orv_xaml_set_menu_handler(on_menu);

  fake.fire<OrvXamlCallback>("orv_xaml_button_new");          // the latest button
  fake.fire_on<OrvXamlCallback>(first, "orv_xaml_button_new");  // a chosen one
  // Only the trailing argument is given; the 33 comes from the recorded registration.
  fake.fire<OrvXamlIntCallback>("orv_xaml_toggle_new", 0);
  fake.fire<OrvWinuiListSelectCallback>("orv_winui_list_new", 4, 32);  // the list comes first
  fake.fire_nth<OrvXamlElementCallback>("orv_winui_list_new", 1);     // on_user_scroll
  fake.fire<OrvXamlElementCallback>("orv_winui_list_new", list);      // all arguments given
  fake.fire<OrvXamlCallback>("orv_xaml_set_window2_handlers", 7);  // no context word: as given
  fake.fire<OrvXamlMenuCallback>("orv_xaml_set_menu_handler", 5);
  EXPECT_THAT(Clicks::seen, ElementsAre("click 22", "click 11", "toggle 33 0", "select 4 32",
                                        "user scroll", "relayout", "close 7", "menu 5"));
}

// The two failures differ: no argument of the callback's type was recorded, or one was but held
// null. The null passed here is still recorded with its type, so asking for OrvXamlCallback finds
// it and reports the second.
TEST(FakeShim, FiringWhatWasNeverRegisteredFailsTheTest) {
  FakeShim fake;
  orv_xaml_button_new("A", 1, nullptr);
  EXPECT_NONFATAL_FAILURE(fake.callback<OrvXamlIntCallback>("orv_xaml_button_new"),
                          "no callback of that type");
  EXPECT_NONFATAL_FAILURE(fake.callback<OrvXamlCallback>("orv_xaml_button_new"),
                          "null callback");
}

std::vector<int> ran;
// The pointer carries the number itself and is never dereferenced.
void run_item(void* data) { ran.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data))); }
// Posts from inside a running item, which would deadlock or be missed if the fake held its lock or
// took the queue only once.
void post_more(void* data) {
  run_item(data);
  orv_xaml_post(run_item, reinterpret_cast<void*>(intptr_t{99}));
}
void* item(int n) { return reinterpret_cast<void*>(intptr_t{n}); }

TEST(FakeShim, RunsPostedWorkInOrderAndDelayedWorkNeverEarly) {
  FakeShim fake;
  ran.clear();
  EXPECT_EQ(orv_xaml_post_delayed(50, run_item, item(3)), 1);
  orv_xaml_post_delayed(20, run_item, item(2));
  orv_xaml_post_delayed(20, run_item, item(4));  // same deadline: posting order
  orv_xaml_post(post_more, item(1));
  EXPECT_TRUE(ran.empty());  // nothing runs inside the call
  // The post queued last runs first, since the delayed items are not due at time 0; the 99 it adds
  // runs in the same pass and makes the count 2.
  EXPECT_EQ(fake.run_posted(), 2u);
  EXPECT_THAT(ran, ElementsAre(1, 99));
  // At 19 nothing is due. One more millisecond reaches 20 and runs items 2 and 4, leaving item 3
  // for time 50.
  EXPECT_EQ(fake.advance_ms(19), 0u);
  EXPECT_EQ(fake.advance_ms(1), 2u);
  EXPECT_THAT(ran, ElementsAre(1, 99, 2, 4));
  EXPECT_EQ(fake.pending_posts(), 1u);
  orv_xaml_post_quit();
  EXPECT_TRUE(fake.quit_posted());
  // Asking to quit is only noted: the clock still moves from 20 to 50 and item 3 runs.
  fake.advance_ms(30);
  EXPECT_THAT(ran, ElementsAre(1, 99, 2, 4, 3));
}

std::vector<std::pair<int, int>> from_threads;
// Unpacks the thread number from the high bits and the item number from the low 16: thread 3, item
// 499 travels as 197107. Item numbers must therefore stay below 65536.
void note_thread_item(void* data) {
  auto packed = reinterpret_cast<intptr_t>(data);
  from_threads.emplace_back(static_cast<int>(packed >> 16), static_cast<int>(packed & 0xFFFF));
}

TEST(FakeShim, PostsFromOtherThreadsAllRunInTheirThreadsOrder) {
  FakeShim fake;
  from_threads.clear();
  std::vector<std::thread> threads;
  for (intptr_t t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (intptr_t i = 0; i < 500; ++i) orv_xaml_post(note_thread_item, item(int(t << 16 | i)));
    });
  }
  // The threads only post. The items run below on the test's thread, so from_threads needs no
  // lock.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(fake.run_posted(), 2000u);
  std::vector<int> next(4, 0);
  // Each thread's items must arrive as 0, 1, 2 and so on without a gap, while the threads may
  // interleave in any way.
  for (auto [thread, i] : from_threads) EXPECT_EQ(i, next[thread]++) << "thread " << thread;
  EXPECT_EQ(fake.count("orv_xaml_post"), 2000u);
}

TEST(FakeShim, TheLoopRunsWhatIsQueuedAndReturns) {
  FakeShim fake;
  ran.clear();
  orv_xaml_post(run_item, item(5));
  // Returning at all is part of the check: a loop that waited for a quit would hang here.
  orv_xaml_run(nullptr);
  EXPECT_THAT(ran, ElementsAre(5));
}

std::vector<std::string> frames;
void on_frame(uint64_t ctx, double seconds) {
  // to_string gives six decimals, so "1.500000" is cut to "1.5"; this suits only times below 10.
  frames.push_back(std::to_string(ctx) + "@" + std::to_string(seconds).substr(0, 3));
}

TEST(FakeShim, FrameRequestsAreOneShotPerContextWord) {
  FakeShim fake;
  frames.clear();
  orv_xaml_request_frame(2, on_frame);
  orv_xaml_request_frame(1, on_frame);
  orv_xaml_request_frame(2, on_frame);  // the pending request stands
  orv_xaml_request_frame(3, on_frame);
  orv_xaml_cancel_frame(3);
  EXPECT_EQ(fake.pending_frames(), 2u);
  EXPECT_EQ(fake.run_frames(1.5), 2u);
  // Context word 1 comes first although 2 was requested first, and 2 appears once despite its two
  // requests.
  EXPECT_THAT(frames, ElementsAre("1@1.5", "2@1.5"));
  EXPECT_EQ(fake.run_frames(2.0), 0u);
}

TEST(FakeShim, CatchesHandlesUsedOrReleasedAfterTheirRelease) {
  FakeShim fake;
  ElementHandle* label = orv_xaml_label_new("x", 0);
  ElementHandle* kept = orv_xaml_label_new("y", 0);
  orv_xaml_destroy_element(label);
  EXPECT_TRUE(fake.destroyed(label));
  EXPECT_THAT(fake.live_handles(), ElementsAre(kept));
  // The fake remembers a released handle, so using it is a reported failure rather than a touch of
  // freed memory.
  EXPECT_NONFATAL_FAILURE(orv_xaml_set_visible(label, 1), "already released");
  EXPECT_NONFATAL_FAILURE(orv_xaml_destroy_element(label), "already released");
  orv_xaml_destroy_element(nullptr);  // allowed, releases nothing
}

TEST(FakeShim, ZeroesTheOutputsARealShimZeroesFirst) {
  FakeShim fake;
  // Nonzero starts make an output that was left alone show up in the sum.
  double extent = 5, offset = 5, viewport = 5;
  orv_winui_list_metrics(nullptr, &extent, &offset, &viewport);
  EXPECT_EQ(extent + offset + viewport, 0);
}

// Builds no fake on purpose, and relies on the earlier tests' fakes having uninstalled themselves
// when destroyed.
TEST(FakeShim, EntriesWithoutAnInstalledFakeFailTheTest) {
  EXPECT_NONFATAL_FAILURE(orv_xaml_set_visible(nullptr, 1), "no FakeShim is installed");
}

TEST(FakeShim, TheBackendsCallSitesReachEveryEntry) {
// Turns the entry list into quoted names, each with a trailing comma, to fill the set's
// initializer; the other columns are dropped. The second macro takes the entries without
// arguments.
#define ORV_NAME(result, name, failure, ...) #name,
#define ORV_NAME0(result, name, failure) #name,
  const std::set<std::string> entries = {ORV_XAML_ENTRIES(ORV_NAME, ORV_NAME0)};
#undef ORV_NAME
#undef ORV_NAME0
  FakeShim fake;
  OrvHostWindow* main_window = orv_xaml_window_new("Orv", 1040, 860, 0, 0, nullptr);
  OrvWindow2* second = orv_xaml_window_new2("Two", 640, 480, 2, 0, nullptr);
  orv_toolkit_xaml_sys::call_sites::call_every_entry(main_window, second);
  std::set<std::string> called;
  for (const FakeCall& call : fake.calls()) called.insert(call.entry);
  // Comparing whole sets fails both for an entry that no call site reaches and for a recorded name
  // that is not in the list.
  EXPECT_EQ(called, entries);
  // The call sites release what they create, and only once.
  std::vector<ElementHandle*> live = fake.live_handles();
  // The message is evaluated only when the check fails, so live[0] is not read from an empty
  // vector.
  EXPECT_TRUE(live.empty()) << live.size() << " handles left, first " << fake.name_of(live[0]);
}

TEST(FakeShim, CCallSitesLinkAgainstTheFake) {
  FakeShim fake;
  fake.on("orv_xaml_measure", [](FakeCall& call) {
    *call.pointer<double>(3) = 40;
    *call.pointer<double>(4) = 2;
  });
  // The 42 is the scripted 40 plus 2, so both outputs must have reached the C side.
  EXPECT_EQ(orv_call_sites_from_c(), 42.0);
  EXPECT_EQ(fake.count("orv_xaml_destroy_element"), 2u);
}

}  // namespace

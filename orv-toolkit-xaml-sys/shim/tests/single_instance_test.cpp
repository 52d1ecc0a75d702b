// Two real processes of one application id: the second hands its command
// line to the first and ends.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "orv/testing/eventually.hpp"
#include "platform/os/single_instance.hpp"
#include "shim_fixture.hpp"
#include "single_instance.hpp"

extern char** environ;

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

std::vector<std::string> forwarded;
// Few tries, for a server that is there or will not come.
const platform_os::ForwardTiming quick{3, std::chrono::milliseconds(10), std::chrono::milliseconds(2000)};

// A private folder of the test's own for the instance socket.
struct RuntimeFolder {
  RuntimeFolder() {
    char pattern[] = "/tmp/orv-shim-instance-XXXXXX";
    path = mkdtemp(pattern);
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~RuntimeFolder() {
    std::filesystem::remove_all(path);
    unsetenv("XDG_RUNTIME_DIR");
  }
  std::filesystem::path path;
};

class SingleInstance : public ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    forwarded.clear();
    app_id = "orv.test/instance\\" + std::to_string(getpid());
    setenv("ORV_TEST_APP_ID", app_id.c_str(), 1);
    orv_xaml_set_forward_handler([](const char* bytes, int32_t length) { forwarded.emplace_back(bytes, length); });
  }
  void TearDown() override {
    ShimWindowTest::TearDown();
    unsetenv("ORV_TEST_APP_ID");
  }
  // Runs the second process with these arguments (in `directory` when one
  // is given); its exit code.
  int run_second(std::vector<std::string> args, const std::filesystem::path& directory = {}) {
    std::string program = ORV_SECOND_INSTANCE;
    std::vector<char*> argv{program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    // The UI loop keeps turning meanwhile: the second hears it was heard
    // only once this instance's UI thread has taken its line.
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) pump();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // `send` on a thread of its own while the UI loop turns; its answer.
  bool while_pumping(std::function<bool()> send) {
    std::future<bool> answer = std::async(std::launch::async, std::move(send));
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) pump();
    return answer.get();
  }
  void pump() {
    settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Turns the UI loop until `n` lines have come or 2 s have passed: also the
  // window in which a line that must not come is looked for.
  void wait_for_forwarded(std::size_t n) {
    orv::testing::eventually(
        [&] {
          settle();
          return forwarded.size() >= n;
        },
        std::chrono::seconds(2));
  }

  RuntimeFolder runtime;
  const std::filesystem::path& folder = runtime.path;
  std::string app_id;
};

TEST_F(SingleInstance, TheSecondProcessForwardsAndEnds) {
  ASSERT_EQ(orv_xaml_claim_instance(app_id.c_str()), 1);
  EXPECT_EQ(run_second({"a", "", "b"}), 0);
  EXPECT_EQ(run_second({}), 0);
  wait_for_forwarded(2);
  ASSERT_EQ(forwarded.size(), 2u);
  EXPECT_EQ(forwarded[0], std::string("a\0\0b", 4));
  EXPECT_EQ(forwarded[1], "");
}

// The running instance comes back from minimised to show what it was sent,
// and the backend hears that it did.
TEST_F(SingleInstance, AForwardRestoresTheMinimisedMainWindow) {
  static std::vector<int32_t> states;
  states.clear();
  orv_xaml_set_window_state_handler([](uint64_t, int32_t state) { states.push_back(state); });
  ASSERT_EQ(orv_xaml_claim_instance(app_id.c_str()), 1);
  orv_xaml_window_set_state(main, 1);
  EXPECT_EQ(run_second({"a"}), 0);
  wait_for_forwarded(1);
  EXPECT_EQ(window_of(main)->frame().show, orv_ui::ShowState::normal);
  EXPECT_EQ(states, (std::vector<int32_t>{1, 0}));
}

// The running instance would look a relative name up in its own working
// directory: what names something in the second one's goes over absolute,
// links and options as they are.
TEST_F(SingleInstance, RelativeNamesOfLocalFilesAreForwardedAbsolute) {
  const std::filesystem::path here = folder / "here";
  std::filesystem::create_directories(here / "sub");
  for (const char* name : {"trip.json", "travel:trips"}) std::ofstream(here / name) << "x";
  ASSERT_EQ(orv_xaml_claim_instance(app_id.c_str()), 1);
  EXPECT_EQ(run_second({"trip.json", "travel://trip/3", "travel:trips", "--orv-open-file", "sub",
                        "missing.json", "", "/tmp"},
                       here),
            0);
  wait_for_forwarded(1);
  ASSERT_EQ(forwarded.size(), 1u);
  const std::string expected[] = {(here / "trip.json").string(), "travel://trip/3", "travel:trips",
                                  "--orv-open-file", (here / "sub").string(), "missing.json", "", "/tmp"};
  std::string joined;
  for (const std::string& argument : expected) joined += argument + '\0';
  joined.pop_back();
  EXPECT_EQ(forwarded[0], joined);
}

// The running instance opens what follows these options as a file whether
// or not it exists yet, so such a name is made absolute here too.
TEST_F(SingleInstance, NamesGivenAsFilesAreForwardedAbsoluteBeforeTheyExist) {
  const std::filesystem::path here = folder / "here";
  std::filesystem::create_directories(here);
  ASSERT_EQ(orv_xaml_claim_instance(app_id.c_str()), 1);
  EXPECT_EQ(run_second({"--orv-open-file", "new.trip", "--orv-open-url", "--orv-open-file", "later.trip",
                        "--orv-open-file", "--orv-open-files", "--orv-open-files", "a.trip",
                        "travel://trip/3", "/abs.trip", ""},
                       here),
            0);
  wait_for_forwarded(1);
  ASSERT_EQ(forwarded.size(), 1u);
  const std::string expected[] = {"--orv-open-file", (here / "new.trip").string(), "--orv-open-url",
                                  "--orv-open-file", "later.trip", "--orv-open-file",
                                  (here / "--orv-open-files").string(), "--orv-open-files",
                                  (here / "a.trip").string(), "travel://trip/3", "/abs.trip", ""};
  std::string joined;
  for (const std::string& argument : expected) joined += argument + '\0';
  joined.pop_back();
  EXPECT_EQ(forwarded[0], joined);
}

// More than a frame may carry: nothing is handed over, not even an empty
// line, and the second process goes on by itself.
TEST_F(SingleInstance, ACommandLineTooLongToForwardIsNotDelivered) {
  ASSERT_EQ(orv_xaml_claim_instance(app_id.c_str()), 1);
  // One argument may not exceed 128 KiB; ten of them exceed the frame.
  EXPECT_EQ(run_second(std::vector<std::string>(10, std::string(120'000, 'x'))), 3);
  wait_for_forwarded(1);
  EXPECT_TRUE(forwarded.empty());
}

TEST_F(SingleInstance, RefusedFramesForwardNothing) {
  ASSERT_EQ(orv_xaml_claim_instance(app_id.c_str()), 1);
  auto paths = platform_os::instance_paths(app_id);
  ASSERT_TRUE(paths);
  EXPECT_FALSE(platform_os::send_instance_bytes(*paths, std::string("XXXX\0\0\0\0", 8), quick));
  // Invalid UTF-8 is repaired, argument by argument.
  EXPECT_TRUE(
      while_pumping([&] { return platform_os::forward_to_instance(*paths, std::string("\xff\0ok", 4), quick); }));
  wait_for_forwarded(1);
  EXPECT_EQ(forwarded, std::vector<std::string>{std::string("\xEF\xBF\xBD\0ok", 6)});
}

// An instance whose loop has ended cannot open what it is sent: the second
// process is not told it was delivered, and goes on by itself.
TEST_F(SingleInstance, AnInstanceWhoseLoopHasEndedDoesNotTakeALine) {
  ASSERT_EQ(orv_xaml_claim_instance(app_id.c_str()), 1);
  orv_xaml_post_quit();
  orv_xaml_run(main);
  EXPECT_EQ(run_second({"travel://city-3"}), 3);
  settle();
  EXPECT_TRUE(forwarded.empty());
}

// A UI thread that does not come to the line in time: the second process
// goes on by itself, and the instance does not open the line later too.
TEST_F(SingleInstance, ALineTheUiThreadDoesNotTakeInTimeIsNotOpenedLater) {
  ASSERT_EQ(orv_xaml_claim_instance(app_id.c_str()), 1);
  auto paths = platform_os::instance_paths(app_id);
  ASSERT_TRUE(paths);
  const platform_os::ForwardTiming patient{3, std::chrono::milliseconds(10), std::chrono::milliseconds(6000)};
  EXPECT_FALSE(platform_os::forward_to_instance(*paths, "travel://city-3", patient));
  settle();
  EXPECT_TRUE(forwarded.empty());
}

// A sender that stops waiting before the UI thread comes to its line (it
// had queued behind others) goes on by itself: the instance does not open
// the line as well once its UI thread is free again.
TEST_F(SingleInstance, ALineWhoseSenderGaveUpIsNotOpenedLater) {
  ASSERT_EQ(orv_xaml_claim_instance(app_id.c_str()), 1);
  auto paths = platform_os::instance_paths(app_id);
  ASSERT_TRUE(paths);
  const platform_os::ForwardTiming brief{3, std::chrono::milliseconds(10), std::chrono::milliseconds(300)};
  EXPECT_FALSE(platform_os::forward_to_instance(*paths, "travel://city-3", brief));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the UI thread is still busy
  wait_for_forwarded(1);
  EXPECT_TRUE(forwarded.empty());
}

TEST_F(SingleInstance, AnEmptyIdNeverBlocks) {
  EXPECT_EQ(orv_xaml_claim_instance(""), 1);
  EXPECT_EQ(orv_xaml_claim_instance(nullptr), 1);
  EXPECT_EQ(orv_xaml_claim_instance(""), 1);
}

// The instance is claimed before any window exists, and a later one may
// forward at once: the server's thread must not be the one to start the
// display, which may fail there or must run on the UI thread.
class SingleInstanceBeforeAnyWindow : public ShimTest {
 protected:
  void TearDown() override {
    ShimTest::TearDown();
    setenv("ORV_DISPLAY_DRIVER", "headless", 1);
  }
  RuntimeFolder runtime;
};

// A display that cannot start fails the claim on the UI thread: the process
// goes on as an instance of its own, and a forward finds nobody listening
// instead of ending the process from the server's thread.
TEST_F(SingleInstanceBeforeAnyWindow, AForwardDoesNotStartTheDisplayOnTheServerThread) {
  const std::string id = "orv.test.early." + std::to_string(getpid());
  setenv("ORV_DISPLAY_DRIVER", "none such", 1);
  EXPECT_EQ(orv_xaml_claim_instance(id.c_str()), 1);
  auto paths = platform_os::instance_paths(id);
  ASSERT_TRUE(paths);
  EXPECT_FALSE(platform_os::forward_to_instance(*paths, "a", quick));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing

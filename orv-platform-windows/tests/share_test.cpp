/*
 * Drives share_sheet_show against a test model of the system's share sheet. A test shares a link,
 * then plays the receiving side with request_share_data, which runs the installed handler and
 * returns either the filled package or its failure. Since the model keeps windows, handlers and
 * armed failures between calls, the fixture resets it around every test. The cases cover the text
 * handed over, handler replacement, and failures before and after the sheet is shown.
 */
#include <gtest/gtest.h>

#include "orv/platform_windows/share.hpp"
#include "orv/testing/log_capture.hpp"
#include "platform/os/share.hpp"

namespace orv_platform_windows {
namespace {

namespace os = platform_os;
constexpr os::WindowHandle kWindow = 0x1234;

class ShareSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    os::testing::reset_share_model();
    os::testing::set_active_window(kWindow);
  }
  void TearDown() override { os::testing::reset_share_model(); }
};

TEST_F(ShareSheet, ThePackageCarriesExactlyTheTitleAndTheWebLink) {
  ASSERT_TRUE(share_sheet_show("orvtravel://trip/3", "Lisbon"));
  EXPECT_EQ(os::testing::shown_share_sheets(), std::vector<os::WindowHandle>{kWindow});
  auto package = os::testing::request_share_data(kWindow);
  ASSERT_TRUE(package);
  EXPECT_EQ(package->title(), "Lisbon");
  EXPECT_EQ(package->web_link(), os::Uri{"orvtravel://trip/3"});
}

TEST_F(ShareSheet, ATitleThatIsNotUtf8ShowsReplacementCharacters) {
  // The lone C3 is followed by "o", not a continuation byte, so it becomes one U+FFFD, while the
  // four-byte U+1F5FA survives. ED A0 80 would spell a surrogate, which UTF-8 forbids, and each of
  // its three bytes is replaced on its own.
  ASSERT_TRUE(share_sheet_show("orvtravel://trip/3", "Lisb\xC3on \xF0\x9F\x97\xBA\xED\xA0\x80"));
  EXPECT_EQ(os::testing::request_share_data(kWindow)->title(), "Lisb\uFFFDon \U0001F5FA\uFFFD\uFFFD\uFFFD");
}

TEST_F(ShareSheet, AnEmptyTitleShowsTheLink) {
  ASSERT_TRUE(share_sheet_show("https://example.org/a", ""));
  EXPECT_EQ(os::testing::request_share_data(kWindow)->title(), "https://example.org/a");
}

TEST_F(ShareSheet, ASecondShareReplacesTheFirstHandler) {
  ASSERT_TRUE(share_sheet_show("https://example.org/1", "one"));
  ASSERT_TRUE(share_sheet_show("https://example.org/2", "two"));
  EXPECT_EQ(os::testing::share_handler_count(kWindow), 1u);
  EXPECT_EQ(os::testing::request_share_data(kWindow)->title(), "two");
}

TEST_F(ShareSheet, FailuresShowNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string_view link;
    os::HResult code;
  };
  const Case cases[] = {
      {"no active window", [] { os::testing::set_active_window(std::nullopt); },
       "https://example.org", os::kErrorHandle},
      {"class not registered",
       [] { os::testing::arm_failure("DataTransferManager.activate", os::kClassNotRegistered); },
       "https://example.org", os::kClassNotRegistered},
      {"invalid link", [] {}, "not a uri", os::kInvalidArgument},
      {"link with a space", [] {}, "https://exa mple.org", os::kInvalidArgument},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole test, so each case clears what the previous one armed. The
    // window is set before arrange, which lets the first case take it away again.
    os::testing::reset_share_model();
    os::testing::set_active_window(kWindow);
    c.arrange();
    auto result = share_sheet_show(c.link, "title");
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().code, c.code) << c.name;
    EXPECT_TRUE(os::testing::shown_share_sheets().empty()) << c.name;
  }
}

TEST_F(ShareSheet, AnInvalidLinkLeavesThePreviousHandlerInPlace) {
  ASSERT_TRUE(share_sheet_show("https://example.org/kept", "kept"));
  EXPECT_FALSE(share_sheet_show("::", "bad"));
  EXPECT_EQ(os::testing::share_handler_count(kWindow), 1u);
  // The count alone would also be 1 had the bad link's handler taken over; the title tells the two
  // apart.
  EXPECT_EQ(os::testing::request_share_data(kWindow)->title(), "kept");
}

TEST_F(ShareSheet, TheHandlersFirstFailingCallIsItsResult) {
  ASSERT_TRUE(share_sheet_show("https://example.org", "t"));
  // Armed only after the share has succeeded, so the failure falls inside the handler and not in
  // share_sheet_show.
  os::testing::arm_failure("DataPackage.SetWebLink", os::kInvalidArgument);
  auto package = os::testing::request_share_data(kWindow);
  ASSERT_FALSE(package);
  EXPECT_EQ(package.error().code, os::kInvalidArgument);
}

// The system calls the handler from its own code: a fault inside it is
// contained, logged, and answered with a failure code.
TEST_F(ShareSheet, AFaultInTheHandlerIsContainedAndAnsweredWithAFailure) {
  ASSERT_TRUE(share_sheet_show("https://example.org", "t"));
  orv::testing::LogCapture capture;
  os::testing::arm_throw("DataRequest.Data", "the package is gone");
  auto package = os::testing::request_share_data(kWindow);
  ASSERT_FALSE(package);
  // Unlike a failing system call, which hands back its own code, a thrown fault is answered with
  // kUnexpected.
  EXPECT_EQ(package.error().code, os::kUnexpected);
  EXPECT_EQ(capture.messages("orv_process::ffi_guard"),
            std::vector<std::string>{"panic contained at an FFI boundary: the package is gone"});
  EXPECT_EQ(os::testing::request_share_data(kWindow)->title(), "t");  // the next request is answered
}

}  // namespace
}  // namespace orv_platform_windows

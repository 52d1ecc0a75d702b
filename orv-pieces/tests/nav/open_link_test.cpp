/*
 * Checks which links may leave the application and what becomes of the others.
 * external_link_refusal is asked directly and answers with the reason, while open_link is judged
 * by its effect: the captured URLs and the log. The list of allowed schemes outlives the test that
 * sets it, so that test puts back the three schemes the others count on.
 */
#include "orv/pieces/nav/open_link.hpp"

#include <gtest/gtest.h>

#include "orv/core/shell/tree_direct.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/log_capture.hpp"

namespace orv_pieces::nav {
namespace {

TEST(ExternalLinks, OnlyAbsoluteUrlsWithAnAllowedSchemeLeaveTheApplication) {
  struct Case {
    const char* link;
    const char* refusal;
  };
  const std::vector<Case> cases{
      {"https://example.org/terms", ""},
      {"HTTP://example.org", ""},
      {"mailto:maps@example.org", ""},
      {"", "the link is empty"},
      {"file:///etc/passwd", "the scheme \"file\" is not allowed"},
      {"javascript:alert(1)", "the scheme \"javascript\" is not allowed"},
      {"example.org/terms", "the link is not an absolute URL"},
      {"://example.org", "the link is not an absolute URL"},
      {"1http://example.org", "the link is not an absolute URL"},
      {"https:", "the link names no host"},
      {"https://", "the link names no host"},
      {"mailto:", "the link is not an absolute URL"},
      {"https://example.org/a b", "the link holds a space or a control character"},
      {"https://example.org/\n", "the link holds a space or a control character"},
  };
  for (const Case& c : cases) EXPECT_EQ(external_link_refusal(c.link), c.refusal) << c.link;
}

TEST(ExternalLinks, TheAllowedSchemesAreASetting) {
  set_external_link_schemes({"HTTPS", "geo"});
  EXPECT_EQ(external_link_refusal("geo:47.37,8.54"), "");
  EXPECT_NE(external_link_refusal("http://example.org"), "");
  // Setting the list replaces it: http was refused while HTTPS and geo were set.
  set_external_link_schemes({"http", "https", "mailto"});
  EXPECT_EQ(external_link_refusal("http://example.org"), "");
}

TEST(ExternalLinks, ARefusedLinkIsLoggedAndNotOpened) {
  testing::on_fresh_thread([] {
    testing::PieceHarness h;
    orv::testing::LogCapture log;
    // Capture comes first, since the expectation below reads the recorded list.
    orv_core::shell::set_url_capture(1);
    open_link("file:///tmp/x");
    open_link("https://example.org");
    EXPECT_EQ(orv_core::shell::captured_urls(), (std::vector<std::string>{"https://example.org"}));
    EXPECT_EQ(log.messages(kLogTarget),
              (std::vector<std::string>{"link not opened: the scheme \"file\" is not allowed"}));
  });
}

}  // namespace
}  // namespace orv_pieces::nav

/*
 * Plays random sequences of shares against a fake system and compares the outcome with a small
 * model after each turn. Every turn picks an active window or none, a link, a title and perhaps an
 * armed failure, calls share_sheet_show, and updates the model only where the rules accept the
 * share. The shown sheets, the handler count of both windows and the data each window offers must
 * then agree with the model.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>

#include "orv/base/utf8.hpp"
#include "orv/platform_windows/share.hpp"
#include "orv/testing/model_seeds.hpp"
#include "platform/os/share.hpp"

namespace orv_platform_windows {
namespace {

namespace os = platform_os;

// What a share should leave behind, written from the rules: a link counts
// when it is an absolute URI; the sheet's handler lives with the manager of
// the window that was active when it was registered.
struct ShareModel {
  struct Offer {
    std::string title, link;
  };
  // One optional is enough for all windows, because a new share removes the previous handler even
  // when that belonged to another window.
  std::optional<os::WindowHandle> handler_window;
  std::optional<Offer> offer;
  std::vector<os::WindowHandle> shown;

  // Needs a scheme that starts with a letter, and at least one character after the first colon:
  // "travel:-" passes, while "https:" alone, "1http:x" and ":x" do not.
  static bool is_uri(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size() || !letter(text[0]))
      return false;
    for (char c : text.substr(0, colon))
      if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    for (char c : text)
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return true;
  }
};

// Links and titles built from pieces a caller may hand over: schemes good
// and bad, white space, controls, NUL, bytes that are not UTF-8, long runs.
std::string awkward(std::mt19937_64& random, bool link) {
  // The NUL piece is built with an explicit length, as a plain literal would end at the NUL and
  // give an empty string.
  static const std::string kLinkPieces[] = {
      "https:", "travel:", "a+b.c-d:", "1http:", ":", "//", "example.org", "/trip/3", "?q=1", "#x",
      " ", "\t", "\n", std::string("\0", 1), "\x7F", "\xFF", "\xC3\xA9", "%20", "-", "_", std::string(600, 'p')};
  static const std::string kTitlePieces[] = {"Lisbon", " ", "", "\xFF", "\xC3", "\xED\xA0\x80", "\xF0\x9F\x97\xBA",
                                             std::string("\0", 1), "\n", "\xE2\x80\xAE", std::string(600, 't')};
  std::string out;
  // Joins 0 to 4 pieces. With none, an empty link must be refused, while an empty title makes the
  // link serve as title.
  for (std::size_t n = random() % 5; n > 0; --n) {
    if (link) out += kLinkPieces[random() % std::size(kLinkPieces)];
    else out += kTitlePieces[random() % std::size(kTitlePieces)];
  }
  return out;
}

TEST(ShareSheetModel, RandomSharesOfferTheLastAcceptedLinkOnTheWindowTheyWereMadeFor) {
  constexpr os::WindowHandle kWindows[] = {0x10, 0x20};
  orv::testing::for_each_model_seed(1, 300, [&](std::uint64_t seed) {
    std::mt19937_64 random(seed);
    // Clears the fake system so that it starts each seed as empty as the new model.
    os::testing::reset_share_model();
    ShareModel model;
    for (int turn = 0; turn < 12 && !HasFailure(); ++turn) {
      SCOPED_TRACE(::testing::Message() << "turn " << turn);
      const std::optional<os::WindowHandle> active =
          random() % 6 == 0 ? std::nullopt : std::optional(kWindows[random() % 2]);
      os::testing::set_active_window(active);
      const bool show_fails = random() % 8 == 0;
      if (show_fails) os::testing::arm_failure("ShowShareUIForWindow", os::kInvalidArgument);
      const std::string link = random() % 3 == 0 ? "https://example.org/" + std::to_string(turn)
                                                 : awkward(random, true);
      const std::string title = awkward(random, false);

      const auto result = share_sheet_show(link, title);
      // The window is tested before the link, in the order share_sheet_show checks them: with both
      // bad, the window's error is expected.
      if (!active) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, os::kErrorHandle);
      } else if (!ShareModel::is_uri(link)) {
        ASSERT_FALSE(result) << '"' << link << '"';
        EXPECT_EQ(result.error().code, os::kInvalidArgument);
      } else {
        // The handler is in place even when the sheet then fails to show.
        model.handler_window = active;
        model.offer = ShareModel::Offer{orv::utf8::sanitize(title.empty() ? link : title), link};
        if (show_fails) {
          ASSERT_FALSE(result);
        } else {
          ASSERT_TRUE(result) << '"' << link << '"';
          model.shown.push_back(*active);
        }
      }
      // An armed failure is not reached when the window or link is refused first, so it is cleared
      // here before it can hit a later turn.
      os::testing::disarm_all_failures();

      EXPECT_EQ(os::testing::shown_share_sheets(), model.shown);
      for (os::WindowHandle window : kWindows) {
        const bool has_handler = model.handler_window == window;
        EXPECT_EQ(os::testing::share_handler_count(window), has_handler ? 1u : 0u) << window;
        auto package = os::testing::request_share_data(window);
        if (!package) {
          EXPECT_FALSE(has_handler);  // the window never had a manager
          continue;
        }
        if (has_handler) {
          EXPECT_EQ(package->title(), model.offer->title);
          EXPECT_EQ(package->web_link(), os::Uri{model.offer->link});
        } else {
          // This window has a manager from an earlier share but its handler is gone, so the
          // request comes back with nothing filled in.
          EXPECT_EQ(package->title(), std::nullopt);
          EXPECT_EQ(package->web_link(), std::nullopt);
        }
      }
    }
  });
  os::testing::reset_share_model();
}

}  // namespace
}  // namespace orv_platform_windows

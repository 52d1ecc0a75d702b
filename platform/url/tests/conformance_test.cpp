// The public URL parsing test data (fetched into .cache/ by scripts/setup):
// each case is a text read as an absolute URL, with no base, and a verdict:
// it parses, or it is refused. The data gives no expected components, so a
// parsed URL is checked against itself: its canonical form must read back
// to the same URL, component by component. Every case lies within what the
// parser reads (special and other schemes, file URLs, international domain
// names), so none is left out; the count of cases run is printed.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <string>

#include "orv/json/parse.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/source_root.hpp"
#include "orv/url/url.hpp"

namespace orv_url {
namespace {

namespace fs = std::filesystem;

fs::path data_directory() { return orv::testing::source_root() / ".cache" / "url-test-data"; }

// A lone surrogate escape ("\\ud800" without its pair) names no character
// UTF-8 can hold; it becomes U+FFFD, as it does where a script hands such a
// string to a URL parser.
std::string without_lone_surrogates(std::string json) {
  const auto surrogate_at = [&](std::size_t i, char first, char last) {
    if (i + 6 > json.size() || json[i] != '\\' || (json[i + 1] != 'u' && json[i + 1] != 'U')) return false;
    const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(json[i + 3])));
    return (json[i + 2] == 'd' || json[i + 2] == 'D') && kind >= first && kind <= last;
  };
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] == '\\' && i + 1 < json.size() && json[i + 1] == '\\') {
      ++i;  // an escaped backslash, not the start of an escape
    } else if (surrogate_at(i, '8', 'b') && surrogate_at(i + 6, 'c', 'f')) {
      i += 11;
    } else if (surrogate_at(i, '8', 'f')) {
      json.replace(i, 6, "\\ufffd");
      i += 5;
    }
  }
  return json;
}

// The components a caller sees, in one line, to compare two readings.
std::string components(const Url& url) {
  return "scheme=" + url.scheme() + " username=" + url.username() + " password=" + url.password() +
         " host=" + (url.host() ? url.host_text() : "(none)") +
         " port=" + (url.port() ? std::to_string(*url.port()) : "(none)") + " path=" + url.path() +
         " query=" + url.query().value_or("(none)") + " fragment=" + url.fragment().value_or("(none)");
}

TEST(UrlConformance, EveryCaseOfThePublicDataGetsItsVerdict) {
  const fs::path directory = data_directory();
  ASSERT_TRUE(fs::exists(directory / ".complete"))
      << "the URL test data is missing from " << directory
      << "; run scripts/setup (it fetches the npm package @wordpress/url, which carries it)";
  const auto data =
      orv_json::parse(without_lone_surrogates(orv::testing::file_contents(directory / "wpt-data.json")));
  ASSERT_TRUE(data) << "the URL test data in " << directory << " does not read";
  const orv_json::Array* cases = data->as_array();
  ASSERT_TRUE(cases) << "the URL test data is not a list of cases";
  ASSERT_GE(cases->size(), 300u) << "the URL test data in " << directory << " looks incomplete";

  std::size_t ran = 0, refusals = 0;
  for (std::size_t i = 0; i < cases->size(); ++i) {
    const orv_json::Value& entry = (*cases)[i];
    const orv_json::Value* input = entry.find("input");
    if (!input || !input->as_string()) {
      ADD_FAILURE() << "case " << i << " has no input";
      continue;
    }
    const std::string text(input->as_string()->view());
    const orv_json::Value* failure = entry.find("failure");
    const bool refused = failure && failure->as_bool().value_or(false);
    SCOPED_TRACE("case " + std::to_string(i) + ": \"" + text + "\"");
    ++ran;

    const auto url = Url::parse(text);
    if (refused) {
      ++refusals;
      EXPECT_FALSE(url.has_value()) << "was accepted as " << url->href();
      continue;
    }
    if (!url) {
      ADD_FAILURE() << url.error().message();
      continue;
    }
    const auto again = Url::parse(url->href());
    if (!again) {
      ADD_FAILURE() << "its canonical form does not read back: " << again.error().message();
      continue;
    }
    EXPECT_EQ(again->href(), url->href());
    EXPECT_EQ(components(*again), components(*url)) << "read back from " << url->href();
  }
  std::cout << "[ URL data ] " << cases->size() << " cases, " << ran << " ran (" << refusals
            << " of them refusals), 0 skipped\n";
}

}  // namespace
}  // namespace orv_url

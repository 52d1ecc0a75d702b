#include "orv/url/redacted.hpp"

#include <gtest/gtest.h>

namespace orv_url {
namespace {

TEST(Redacted, UserInfoQueryValuesAndFragmentsAreHidden) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://tiles.test/style.json", "https://tiles.test/style.json"},
      {"https://u:secret@tiles.test/a", "https://tiles.test/a"},
      {"https://tiles.test/a?key=SECRET", "https://tiles.test/a?key=***"},
      {"https://tiles.test/a?key=K&flag&empty=&b=2#part", "https://tiles.test/a?key=***&flag&empty=&b=***#***"},
      {"https://tiles.test/a#frag?x=1", "https://tiles.test/a#***"},
      {"https://app.test/signed-in#access_token=T&state=S", "https://app.test/signed-in#***"},
      {"https://app.test/a?#", "https://app.test/a?#"},
      {"https://u:p@app.test#T", "https://app.test#***"},
      {"https://tiles.test/a/b@c?x=1", "https://tiles.test/a/b@c?x=***"},
      {"relative/path?token=T", "relative/path?token=***"},
      {"//u:p@tiles.test/a", "//tiles.test/a"},
      // Texts that no parser takes are redacted all the same.
      {"https://u:p@exa mple.com/?k=v", "https://exa mple.com/?k=***"},
      {"ftp://u:p@a.example", "ftp://a.example"},
      {"not a url?key=secret", "not a url?key=***"},
      {"", ""},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(redacted(url), shown) << url;
}

}  // namespace
}  // namespace orv_url

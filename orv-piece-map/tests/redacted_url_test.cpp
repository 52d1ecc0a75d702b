#include "orv/piece_map/redacted_url.hpp"

#include <gtest/gtest.h>

namespace orv_piece_map {
namespace {

TEST(RedactedUrl, UserInfoAndQueryValuesAreHidden) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://tiles.test/style.json", "https://tiles.test/style.json"},
      {"https://u:secret@tiles.test/a", "https://tiles.test/a"},
      {"https://tiles.test/a?key=SECRET", "https://tiles.test/a?key=***"},
      {"https://tiles.test/a?key=K&flag&empty=&b=2#part", "https://tiles.test/a?key=***&flag&empty=&b=***#part"},
      {"https://tiles.test/a#frag?x=1", "https://tiles.test/a#frag?x=1"},
      {"https://tiles.test/a/b@c?x=1", "https://tiles.test/a/b@c?x=***"},
      {"relative/path?token=T", "relative/path?token=***"},
      {"", ""},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(redacted_url(url), shown) << url;
}

}  // namespace
}  // namespace orv_piece_map

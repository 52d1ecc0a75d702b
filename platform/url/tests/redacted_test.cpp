#include "orv/url/redacted.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "orv/url/url.hpp"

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
      // A scheme-relative reference has no scheme of its own, so a later
      // "://" in its path begins no authority.
      {"//u:p@proxy.test/get/https://tiles.test/a", "//proxy.test/get/https://tiles.test/a"},
      // A special scheme's authority follows any run of "/" and "\", none
      // too, and ends at "\" as well.
      {"http:\\\\u:secret@h/a", "http:\\\\h/a"},
      {"http:/u:secret@h/a", "http:/h/a"},
      {"http:u:secret@h/a", "http:h/a"},
      {"https:\\/u:secret@h/", "https:\\/h/"},
      {"HTTP:///u:secret@h/", "HTTP:///h/"},
      {"  http:u:secret@h/", "  http:h/"},
      {"ht\ttp:u:sec\nret@h/", "http:h/"},
      {"http://u:secret@h\\x?k=v", "http://h\\x?k=***"},
      {"http://u:secret@h\\x@y/", "http://h\\x@y/"},
      {"foo://u:p@h\\x@y/", "foo://y/"},
      {"\\\\u:p@h\\x", "\\\\h\\x"},
      {"mailto:u:p@h", "mailto:u:p@h"},
      // A file URL holds no user info: its host follows exactly two slashes,
      // and an "@" after one, three or none is part of its path. One in the
      // host makes the text unparsable, and is hidden as in any other.
      {"file:///@scope/pkg/a.js", "file:///@scope/pkg/a.js"},
      {"file:/@x/y", "file:/@x/y"},
      {"file:u:p@h/x", "file:u:p@h/x"},
      {"FILE:\\\\\\@x", "FILE:\\\\\\@x"},
      {"file://u:p@h/x", "file://h/x"},
      {"file:\\/u:p@h\\x", "file:\\/h\\x"},
      // Texts that no parser takes are redacted all the same.
      {"https://u:p@exa mple.com/?k=v", "https://exa mple.com/?k=***"},
      {"http:u:secret@exa mple/", "http:exa mple/"},
      {"ftp://u:p@a.example", "ftp://a.example"},
      {"not a url?key=secret", "not a url?key=***"},
      // A "://" inside a query value or a fragment begins no authority.
      {"tiles.test/style.json?key=SECRET&next=https://b/", "tiles.test/style.json?key=***&next=***"},
      {"orv-travel:open?token=SECRET&return=https://b/", "orv-travel:open?token=***&return=***"},
      {"/api?access_token=SECRET&redirect_uri=https://u:p@app/cb", "/api?access_token=***&redirect_uri=***"},
      {"mailto:a@b#SECRET://x", "mailto:a@b#***"},
      {"", ""},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(redacted(url), shown) << url;
}

// Wherever the parser finds a password, the redacted text has none of it.
TEST(Redacted, HidesEveryPasswordTheParserFinds) {
  for (const std::string_view separator : {"//", "", "/", "\\", "\\\\", "\\/", "///", "/\t/"}) {
    for (const std::string_view scheme : {"http:", "HTTPS:", " ws:", "ftp:"}) {
      const std::string url = fmt::format("{}{}u:secret@h.test\\x?k=v", scheme, separator);
      const auto parsed = Url::parse(url);
      ASSERT_TRUE(parsed.has_value()) << url;
      ASSERT_EQ(parsed->password(), "secret") << url;
      EXPECT_EQ(redacted(url).find("secret"), std::string::npos) << url << " reads " << redacted(url);
      EXPECT_NE(redacted(url).find("h.test"), std::string::npos) << url << " reads " << redacted(url);
    }
  }
}

// A reference read against a base hides the password the join finds in it,
// whatever address a later part of it holds and whichever scheme the base has:
// "\\" ends the authority only against a special one.
TEST(Redacted, HidesThePasswordAJoinFindsInAReference) {
  const std::pair<std::string_view, std::string_view> joins[] = {
      {"https://base.test/dir/file", "//u:secret@h.test/a"},
      {"https://base.test/dir/file", "//u:secret@h.test/get/https://tiles.test/a"},
      {"https://base.test/dir/file", "\\\\u:secret@h.test\\x://y"},
      {"https://base.test/dir/file", "/\\u:secret@h.test/a://b"},
      {"https://base.test/dir/file", "//u:secret@h.test:8080/ws://x?k=v"},
      {"https://base.test/dir/file", "//\\u:secret@h.test/a"},
      {"https://base.test/dir/file", "//\\/u:secret@h.test/a"},
      {"orv-travel://trip/kyoto", "//u:secret@h.test/a"},
      {"orv-travel://trip/kyoto", "//\\u:secret@h.test/a"},
      {"orv-travel://trip/kyoto", "//\\x\\u:secret@h.test/a"},
      {"orv-travel:/trip/kyoto", "//\\\\u:secret@h.test/a"},
  };
  for (const auto& [base_text, reference] : joins) {
    const auto base = Url::parse(base_text);
    ASSERT_TRUE(base.has_value()) << base_text;
    const auto joined = base->join(reference);
    ASSERT_TRUE(joined.has_value()) << reference << " against " << base_text;
    ASSERT_NE(joined->password().find("secret"), std::string::npos) << reference << " against " << base_text;
    EXPECT_EQ(redacted(reference).find("secret"), std::string::npos) << reference << " reads " << redacted(reference);
    EXPECT_NE(redacted(reference).find("h.test"), std::string::npos) << reference << " reads " << redacted(reference);
  }
}

}  // namespace
}  // namespace orv_url

// Set-Cookie reading, HTTP dates and the matching rules of single cookies.

#include <gtest/gtest.h>

#include "client/test_values.hpp"
#include "orv/http/client/cookie.hpp"

namespace orv_part_http::client {
namespace {

using namespace std::chrono_literals;

const WallTime kSunday1994 = WallTime{} + std::chrono::seconds(784'111'777);

TEST(HttpDate, ReadsTheThreeFormsAndTheDashedFixedDate) {
  EXPECT_EQ(parse_http_date("Sun, 06 Nov 1994 08:49:37 GMT"), kSunday1994);
  EXPECT_EQ(parse_http_date("Sunday, 06-Nov-94 08:49:37 GMT"), kSunday1994);
  EXPECT_EQ(parse_http_date("Sun Nov  6 08:49:37 1994"), kSunday1994);
  EXPECT_EQ(parse_http_date("  Sun, 06 Nov 1994 08:49:37 GMT\t"), kSunday1994);
  EXPECT_EQ(parse_http_date("Thu, 01 Jan 1970 00:00:00 GMT"), WallTime{});
  EXPECT_EQ(parse_http_date("Tuesday, 01-Jan-69 00:00:00 GMT"),
            WallTime{} + std::chrono::seconds(3'124'224'000));
}

TEST(HttpDate, RefusesDatesThatDoNotExistOrDisagree) {
  constexpr std::string_view kRefused[] = {
      "",
      "Mon, 06 Nov 1994 08:49:37 GMT",  // Sunday, really
      "Sun, 06 Nov 1969 08:49:37 GMT",  // before 1970
      "Thu, 31 Apr 2025 08:49:37 GMT",  // no 31 April
      "Wed, 29 Feb 1995 08:49:37 GMT",  // not a leap year
      "Sun, 06 nov 1994 08:49:37 GMT",  // month names are case-sensitive
      "Sun, 06 Nov 1994 24:00:00 GMT",
      "Sun, 06 Nov 1994 08:60:37 GMT",
      "Sun, 06 Nov 1994 08:49:37 UTC",
      "Sun, 00 Nov 1994 08:49:37 GMT",
      "Sun, 06 Nov 1994 8:49:37 GMT",
      "Sunday, 06-Nov-1994 08:49:37 GMT",
      "Sun Nov 6 08:49:37 1994",
      "1994-11-06T08:49:37Z",
  };
  for (std::string_view text : kRefused) EXPECT_FALSE(parse_http_date(text)) << text;
}

TEST(HttpDate, DatesPastTheClocksEndStandAtItsLastWholeSecond) {
  const WallTime last = WallTime{} + std::chrono::duration_cast<std::chrono::seconds>(WallTime::duration::max());
  EXPECT_EQ(parse_http_date("Fri, 31 Dec 9999 23:59:59 GMT"), last);
  EXPECT_EQ(parse_http_date("Sat, 06 Nov 9999 08:49:37 GMT"), last);
  EXPECT_EQ(parse_http_date("Fri Dec 31 23:59:59 9999"), last);
  // Still checked as dates: no 29 February 9999, and the weekday must agree.
  EXPECT_FALSE(parse_http_date("Mon, 29 Feb 9999 00:00:00 GMT"));
  EXPECT_FALSE(parse_http_date("Sat, 31 Dec 9999 23:59:59 GMT"));
}

TEST(SetCookie, IgnoresValuesWithoutAUsablePairOrHost) {
  EXPECT_FALSE(parse_set_cookie(url("http://a.example/"), "=b", kNow));
  EXPECT_FALSE(parse_set_cookie(url("http://a.example/"), "ab", kNow));
  EXPECT_FALSE(parse_set_cookie(url("http://a.example/"), "  = b; Path=/", kNow));
  EXPECT_FALSE(parse_set_cookie(url("file:///tmp/x"), "a=b", kNow));
}

TEST(SetCookie, IgnoresNamesAndValuesNoRequestCanCarry) {
  // A response head is split at line feeds only, so a lone CR or a NUL
  // reaches the value; a cookie holding one would break every request.
  constexpr std::string_view kUnsendable[] = {
      std::string_view("a=b\rc", 5), std::string_view("a=b\0c", 5), std::string_view("a\0=b", 4),
      std::string_view("a\rx=b", 5),  std::string_view("a=b\nc", 5),
  };
  for (std::string_view text : kUnsendable) {
    EXPECT_FALSE(parse_set_cookie(url("http://a.example/"), text, kNow)) << text;
  }
  // Other controls and a CR among the attributes leave the cookie usable.
  EXPECT_TRUE(parse_set_cookie(url("http://a.example/"), "a=b\tc\x01; Path=/x\ry", kNow));
}

TEST(SetCookie, KeepsNameAndValueAsReceivedAndTakesTheDefaultPath) {
  auto cookie = parse_set_cookie(url("http://Shop.Example/a/b/c?q"), " Sid = \"x=y\" ; HttpOnly", kNow);
  ASSERT_TRUE(cookie);
  EXPECT_EQ(cookie->name, "Sid");
  EXPECT_EQ(cookie->value, "\"x=y\"");
  EXPECT_EQ(cookie->domain, "shop.example");
  EXPECT_EQ(cookie->path, "/a/b");
  EXPECT_TRUE(cookie->host_only);
  EXPECT_TRUE(cookie->http_only);
  EXPECT_FALSE(cookie->expires);

  struct Case {
    std::string_view url, attributes, path;
  };
  constexpr Case kPaths[] = {
      {"http://h.example/a", "", "/"},
      {"http://h.example/", "", "/"},
      {"http://h.example/a/b", "; Path=/x", "/x"},
      {"http://h.example/a/b", "; Path=x", "/a"},
      {"http://h.example/a/b", "; Path=", "/a"},
      {"http://h.example/a/b", "; Path=/x; path=/y", "/y"},
  };
  for (const Case& c : kPaths) {
    auto parsed = parse_set_cookie(url(c.url), "a=b" + std::string(c.attributes), kNow);
    ASSERT_TRUE(parsed) << c.url << c.attributes;
    EXPECT_EQ(parsed->path, c.path) << c.url << c.attributes;
  }
}

struct DomainCase {
  std::string_view url;
  std::string_view attribute;
  std::optional<std::string_view> domain;  // none: the header is ignored
  bool host_only;
};

TEST(SetCookie, DomainAttributeNeedsASuperdomainThatIsNoPublicSuffix) {
  constexpr DomainCase kCases[] = {
      {"http://a.shop.example/", "Domain=.Shop.EXAMPLE", "shop.example", false},
      {"http://a.shop.example/", "Domain=..shop.example", "shop.example", false},
      {"http://a.shop.example/", "Domain=a.shop.example", "a.shop.example", false},
      {"http://a.shop.example/", "Domain=", "a.shop.example", true},
      {"http://a.shop.example/", "Domain=other.example", std::nullopt, false},
      {"http://a.shop.example/", "Domain=hop.example", std::nullopt, false},
      // No rule of the list names "example": by the list's default rule a
      // top-level label it does not list is a public suffix all the same.
      {"http://a.shop.example/", "Domain=example", std::nullopt, false},
      {"http://www.bbc.co.uk/", "Domain=co.uk", std::nullopt, false},
      {"http://www.bbc.co.uk/", "Domain=.co.uk", std::nullopt, false},
      {"http://www.bbc.co.uk/", "Domain=uk", std::nullopt, false},
      {"http://www.bbc.co.uk/", "Domain=bbc.co.uk", "bbc.co.uk", false},
      {"http://www.example.com/", "Domain=com", std::nullopt, false},
      // A public suffix setting a cookie for itself keeps it to itself.
      {"http://co.uk/", "Domain=co.uk", "co.uk", true},
      {"http://10.0.0.1/", "Domain=0.0.1", std::nullopt, false},
      {"http://10.0.0.1/", "Domain=10.0.0.1", "10.0.0.1", false},
  };
  for (const DomainCase& c : kCases) {
    auto cookie = parse_set_cookie(url(c.url), std::string("a=b; ") + std::string(c.attribute), kNow);
    SCOPED_TRACE(std::string(c.url) + " " + std::string(c.attribute));
    ASSERT_EQ(cookie.has_value(), c.domain.has_value());
    if (!cookie) continue;
    EXPECT_EQ(cookie->domain, *c.domain);
    EXPECT_EQ(cookie->host_only, c.host_only);
  }
}

TEST(SetCookie, PublicSuffixTestFollowsTheList) {
  EXPECT_TRUE(is_public_suffix("co.uk"));
  EXPECT_TRUE(is_public_suffix("com"));
  EXPECT_TRUE(is_public_suffix("com."));
  EXPECT_FALSE(is_public_suffix("bbc.co.uk"));
  EXPECT_FALSE(is_public_suffix("example.com"));
}

TEST(SetCookie, RegistrableDomainIsOneLabelBelowThePublicSuffix) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a.shop.example", "shop.example"}, {"shop.example", "shop.example"}, {"www.bbc.co.uk", "bbc.co.uk"},
      {"co.uk", "co.uk"},                 {"10.0.0.1", "10.0.0.1"},         {"[::1]", "[::1]"},
  };
  for (const auto& [domain, registrable] : cases) EXPECT_EQ(registrable_domain(domain), registrable) << domain;
}

TEST(SetCookie, SecureCookiesOnlyFromSecureSchemes) {
  EXPECT_FALSE(parse_set_cookie(url("http://h.example/"), "a=b; Secure", kNow));
  EXPECT_TRUE(parse_set_cookie(url("https://h.example/"), "a=b; Secure", kNow));
  auto from_wss = parse_set_cookie(url("wss://h.example/"), "a=b; secure=whatever", kNow);
  ASSERT_TRUE(from_wss);
  EXPECT_TRUE(from_wss->secure);
}

TEST(SetCookie, MaxAgeOverridesExpiresAndMalformedValuesAreDropped) {
  struct Case {
    std::string_view attributes;
    std::optional<WallTime> expires;
  };
  const Case kCases[] = {
      {"Max-Age=+60", kNow + 60s},
      {"Max-Age=60; Expires=Sun, 06 Nov 1994 08:49:37 GMT", kNow + 60s},
      {"Expires=Sun, 06 Nov 1994 08:49:37 GMT; Max-Age=60", kNow + 60s},
      {"Max-Age=0", WallTime{}},
      {"Max-Age=-1", WallTime{}},
      {"Max-Age=1e3", std::nullopt},
      {"Max-Age=60; Max-Age=1e3", std::nullopt},
      {"Max-Age=+", std::nullopt},
      {"Max-Age=99999999999999999999", std::nullopt},
      {"Max-Age=9223372036854775807", std::nullopt},  // past the clock's range
      {"Expires=Sun, 06 Nov 1994 08:49:37 GMT", kSunday1994},
      {"Expires=Sun, 06-Nov-1994 08:49:37 GMT", kSunday1994},
      {"Expires=Sun, 06 Nov 1994 08:49:37 GMT; Expires=junk", std::nullopt},
  };
  for (const Case& c : kCases) {
    auto cookie = parse_set_cookie(url("http://h.example/"), "a=b; " + std::string(c.attributes), kNow);
    ASSERT_TRUE(cookie) << c.attributes;
    EXPECT_EQ(cookie->expires, c.expires) << c.attributes;
  }
}

TEST(CookieMatch, PathsMatchOnSegmentBoundaries) {
  struct Case {
    std::string_view cookie_path, request_path;
    bool matches;
  };
  constexpr Case kCases[] = {
      {"/docs", "/docs", true},   {"/docs", "/docs/", true}, {"/docs", "/docs/x", true},
      {"/docs", "/docsx", false}, {"/docs/", "/docs/x", true}, {"/docs/", "/docs", false},
      {"/", "/anything", true},   {"/docs", "/", false},
  };
  for (const Case& c : kCases) {
    Cookie cookie{.name = "a", .value = "b", .domain = "h.example", .path = std::string(c.cookie_path), .expires = std::nullopt};
    EXPECT_EQ(cookie_matches(cookie, kNow, false, "h.example", c.request_path), c.matches)
        << c.cookie_path << " vs " << c.request_path;
  }
}

TEST(CookieMatch, HostOnlyDomainSecureAndExpiry) {
  Cookie host_only{.name = "a", .value = "b", .domain = "shop.example", .path = "/", .expires = std::nullopt};
  EXPECT_TRUE(cookie_matches(host_only, kNow, false, "shop.example", "/"));
  EXPECT_FALSE(cookie_matches(host_only, kNow, false, "a.shop.example", "/"));

  Cookie domain = host_only;
  domain.host_only = false;
  EXPECT_TRUE(cookie_matches(domain, kNow, false, "a.shop.example", "/"));
  EXPECT_TRUE(cookie_matches(domain, kNow, false, "x.y.shop.example", "/"));
  EXPECT_FALSE(cookie_matches(domain, kNow, false, "ashop.example", "/"));

  Cookie secure = host_only;
  secure.secure = true;
  EXPECT_FALSE(cookie_matches(secure, kNow, false, "shop.example", "/"));
  EXPECT_TRUE(cookie_matches(secure, kNow, true, "shop.example", "/"));

  Cookie expiring = host_only;
  expiring.expires = kNow;
  EXPECT_FALSE(cookie_matches(expiring, kNow, false, "shop.example", "/"));
  EXPECT_TRUE(cookie_matches(expiring, kNow - 1s, false, "shop.example", "/"));
}

}  // namespace
}  // namespace orv_part_http::client

// URL splitting, the time-out clamp and the error table of the platform
// transport, which need no server.

#include <gtest/gtest.h>

#include "transport/winhttp_api.hpp"
#include "transport/winhttp_request.hpp"

namespace orv_part_http::transport {
namespace {

TEST(SplitUrlTest, SplitsSchemeAuthorityAndPath) {
  const struct {
    const char* url;
    bool secure;
    const char* host;
    std::uint16_t port;
    const char* path;
  } cases[] = {
      {"HTTPS://Example.com", true, "Example.com", 443, "/"},
      {"wss://a.example/socket", true, "a.example", 443, "/socket"},
      {"http://a.example:8080/x/y?q=1#frag", false, "a.example", 8080, "/x/y?q=1"},
      {"ws://a.example:+81", false, "a.example", 81, "/"},
      {"http://a.example?q=1", false, "a.example", 80, "/?q=1"},
      {"http://a.example#top", false, "a.example", 80, "/"},
      {"http://host:name:99/", false, "host:name", 99, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto split = split_url(c.url);
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->secure, c.secure);
    EXPECT_EQ(split->host, c.host);
    EXPECT_EQ(split->port, c.port);
    EXPECT_EQ(split->path, c.path);
  }
}

TEST(SplitUrlTest, RefusesWhatItCannotSendWithTheWholeUrl) {
  using namespace std::string_literals;
  for (const std::string& url : {"ftp://a.example/"s, "http://"s, "http:///path"s, "http://a.example:/"s,
                                 "http://a.example:65536/"s, "http://a.example:8x/"s, "http://user@a.example/"s,
                                 "http://[::1]:80/"s, "a.example"s,
                                 // What the request line could not carry whole.
                                 "ws://127.0.0.1\0.evil.example/"s, "ws://a.example/x\0y"s, "ws://a.example/x\ty"s,
                                 "ws://a b.example/"s, "ws://a.example/?q=\x7f"s, "ws://a.example\r\nX: 1/"s}) {
    SCOPED_TRACE(::testing::PrintToString(url));
    auto split = split_url(url);
    ASSERT_FALSE(split.has_value());
    EXPECT_EQ(split.error(), HttpError::bad_url(url));
  }
}

TEST(TimeoutTest, MillisecondsAreClampedToTheAcceptedRange) {
  using namespace std::chrono;
  const struct {
    Duration timeout;
    int millis;
  } cases[] = {
      {Duration::zero(), 1},
      {nanoseconds(999999), 1},
      {milliseconds(1500) + nanoseconds(999999), 1500},
      {hours(24 * 10), 864000000},
      {hours(24 * 30), 2147483647},
      {Duration::max(), 2147483647},
      {-seconds(5), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(timeout_milliseconds(c.timeout), c.millis) << c.timeout.count();
}

TEST(ErrorMapTest, CodesMapToTheirKinds) {
  const struct {
    DWORD code;
    HttpError error;
  } cases[] = {
      {12002, HttpError::timed_out()},
      {12005, HttpError::bad_url("winhttp 12005")},
      {12006, HttpError::bad_url("winhttp 12006")},
      {12007, HttpError::resolve_failed()},
      {12017, HttpError::cancelled()},
      {12029, HttpError::connect_failed()},
      {12030, HttpError::connect_failed()},
      {12037, HttpError::tls("winhttp secure failure 12037")},
      {12038, HttpError::tls("winhttp secure failure 12038")},
      {12044, HttpError::tls("winhttp secure failure 12044")},
      {12045, HttpError::tls("winhttp secure failure 12045")},
      {12057, HttpError::tls("winhttp secure failure 12057")},
      {12157, HttpError::tls("winhttp secure failure 12157")},
      {12175, HttpError::tls("winhttp secure failure 12175")},
      {12152, HttpError::transport("winhttp error 12152")},
      {0, HttpError::transport("winhttp error 0")},
  };
  for (const auto& c : cases) EXPECT_EQ(map_winhttp_error(c.code), c.error) << c.code;
}

TEST(UploadFramingTest, LengthsBeyond32BitsGoInAHeader) {
  const struct {
    std::optional<std::uint64_t> length;
    DWORD total;
    std::optional<std::string> header;  // the framing header added
  } cases[] = {
      {0, 0, std::nullopt},
      {4294967295ull, 4294967295u, std::nullopt},
      {4294967296ull, 0, "Content-Length: 4294967296"},
      {std::nullopt, 0, "Transfer-Encoding: chunked"},
  };
  for (const auto& c : cases) {
    client::BodySource body = client::StreamSource{
        c.length, std::make_shared<client::ReaderSlot>(std::make_unique<client::MemoryReader>("x"))};
    HeaderList headers = {{"Accept", "*/*"}};
    auto upload = prepare_upload(body, headers);
    ASSERT_TRUE(upload.has_value());
    EXPECT_EQ(upload->total_length, c.total);
    EXPECT_EQ(upload->chunked, !c.length);
    if (c.header) {
      ASSERT_EQ(headers.size(), 2u);
      EXPECT_EQ(headers[1].name + ": " + headers[1].value, *c.header);
    } else {
      EXPECT_EQ(headers.size(), 1u);
    }
  }
}

TEST(HeaderTextTest, LinesSplitAtTheFirstColonAndAreTrimmed) {
  const HeaderList headers = parse_header_text("HTTP/1.1 200 OK\r\n  Name  :  a: b  \r\nX:\r\nbare\n\r\n");
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0], (client::Header{"Name", "a: b"}));
  EXPECT_EQ(headers[1], (client::Header{"X", ""}));
  EXPECT_TRUE(parse_header_text("HTTP/1.1 204 No Content\r\n\r\n").empty());
}

TEST(HeaderTextTest, AStatusLineWithAColonInItsReasonIsNoField) {
  EXPECT_TRUE(parse_header_text("HTTP/1.1 503 Busy: retry later\r\n\r\n").empty());
  // Nor does a fold after it continue the status line as a value.
  EXPECT_EQ(parse_header_text("HTTP/1.1 200 OK: fine\r\n folded\r\nX: 1\r\n\r\n"), (HeaderList{{"X", "1"}}));
}

TEST(HeaderTextTest, AFoldedLineContinuesItsValueWithOneSpace) {
  const HeaderList headers = parse_header_text(
      "HTTP/1.1 200 OK\r\nX-Folded: one\r\n  two\r\n \r\n\tthree: 3 \r\nEmpty:\r\n first\r\nX-Plain: p\r\n\r\n");
  EXPECT_EQ(headers, (HeaderList{{"X-Folded", "one two three: 3"}, {"Empty", "first"}, {"X-Plain", "p"}}));
}

TEST(WideTextTest, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(from_wide(u"a\xD800z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(from_wide(to_wide("Grüße 🌍")), "Grüße 🌍");
}

}  // namespace
}  // namespace orv_part_http::transport

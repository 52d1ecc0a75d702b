/*
 * Pins the client's plain values: error texts, method names, the rules for editing and sending
 * headers, and small helpers of requests and responses. Each test works on values built in place,
 * with no client or transport involved. Several fix an order as well as a content, so a reordered
 * enumeration or header list fails here even when every single entry is still right.
 */
#include <gtest/gtest.h>

#include "orv/http/client/error.hpp"
#include "orv/http/client/headers.hpp"
#include "orv/http/client/method.hpp"
#include "orv/http/client/request.hpp"

namespace orv_part_http::client {
namespace {

TEST(HttpErrorTest, DisplayTextsAreTheInterfaceTexts) {
  // The second row shows what an error may reveal of a URL: the user and password are dropped and
  // the query value becomes "***", even though the space in the host keeps the text from being a
  // valid URL.
  const std::pair<HttpError, std::string_view> cases[] = {
      {HttpError::bad_url("ftp:/x"), "bad url: ftp:/x"},
      {HttpError::bad_url("https://u:pw@exa mple.com/?key=K"), "bad url: https://exa mple.com/?key=***"},
      {HttpError::timed_out(), "request timed out"},
      {HttpError::resolve_failed(), "host name resolution failed"},
      {HttpError::connect_failed(), "connection failed"},
      {HttpError::network_restricted(NetworkCost::Expensive), "network restricted (Expensive)"},
      {HttpError::network_restricted(NetworkCost::Constrained), "network restricted (Constrained)"},
      {HttpError::network_restricted(NetworkCost::Cellular), "network restricted (Cellular)"},
      {HttpError::tls("bad chain"), "TLS failure: bad chain"},
      {HttpError::transport("the request closed"), "the request closed"},
      {HttpError::cancelled(), "request cancelled"},
      {HttpError::unsupported(), "not supported on this platform"},
      {HttpError::too_many_redirects(), "too many redirects"},
      {HttpError::status(404), "unexpected status 404"},
      {HttpError::too_large(67108864), "response exceeds 67108864 bytes"},
  };
  std::uint8_t tag = 0;
  for (const auto& [error, text] : cases) {
    EXPECT_EQ(error.message(), text);
    // Equal tags are allowed because some kinds have several rows, such as the three network
    // restrictions.
    EXPECT_GE(static_cast<std::uint8_t>(error.kind()), tag) << text;  // kinds listed in tag order
    tag = static_cast<std::uint8_t>(error.kind());
  }
  // The table covers twelve kinds, so counting from 0 the last tag is 11.
  EXPECT_EQ(tag, 11);
}

TEST(MethodTest, NamesInTheirFixedOrder) {
  const std::string_view names[] = {"GET",   "POST", "PUT",  "DELETE", "PATCH",
                                    "HEAD",  "OPTIONS", "PROPFIND", "PROPPATCH", "MKCOL",
                                    "COPY",  "MOVE", "LOCK", "UNLOCK", "REPORT"};
  // The bound comes from the enumeration, not from the table, so a new method needs its name added
  // above or names[i] would run past the array.
  for (std::uint8_t i = 0; i < kMethodCount; ++i) {
    EXPECT_EQ(method_name(static_cast<Method>(i)), names[i]) << int(i);
  }
}

TEST(HeaderListTest, RemovalIsCaseInsensitiveAndKeepsOrder) {
  // Accept stands first and last in different case, to show that removal takes every match and not
  // just the first.
  HeaderList headers = {{"Accept", "a"},         {"content-TYPE", "text/plain"},
                        {"Cookie", "c=1"},       {"X-Keep", "k"},
                        {"Content-Length", "3"}, {"AUTHORIZATION", "Basic x"},
                        {"Proxy-Authorization", "p"}, {"accept", "b"}};
  // The strip functions edit the list in place, so each works on its own copy.
  HeaderList body_stripped = headers;
  // Takes out Content-Type and Content-Length, leaving six of the eight headers in order.
  strip_body_headers(body_stripped);
  EXPECT_EQ(body_stripped, (HeaderList{{"Accept", "a"},
                                       {"Cookie", "c=1"},
                                       {"X-Keep", "k"},
                                       {"AUTHORIZATION", "Basic x"},
                                       {"Proxy-Authorization", "p"},
                                       {"accept", "b"}}));

  HeaderList credentials_stripped = headers;
  // Takes out Cookie, Authorization and Proxy-Authorization, leaving five.
  strip_credential_headers(credentials_stripped);
  EXPECT_EQ(credentials_stripped, (HeaderList{{"Accept", "a"},
                                              {"content-TYPE", "text/plain"},
                                              {"X-Keep", "k"},
                                              {"Content-Length", "3"},
                                              {"accept", "b"}}));

  // Both Accept headers go, which moves "content-TYPE" to the front with its original spelling.
  remove_header(headers, "ACCEPT");
  EXPECT_FALSE(has_header(headers, "accept"));
  EXPECT_EQ(headers.front().name, "content-TYPE");
  EXPECT_EQ(find_header(headers, "content-type"), "text/plain");
}

TEST(HeaderListTest, OnlyTokenNamesAndValuesThatCannotBreakFramingAreSendable) {
  // A name must be a non-empty token of ASCII characters. A value may be empty or hold a tab, but
  // not CR, LF or NUL, which could end the header early. The NUL row gives its length so that the
  // literal is not cut at the zero.
  const std::pair<Header, bool> cases[] = {
      {{"Range", "bytes=0-99"}, true},
      {{"X-Empty", ""}, true},
      {{"X-Tab", "a\tb"}, true},
      {{"X-Evil", "a\r\nInjected: 1"}, false},
      {{"X-Lf", "a\nb"}, false},
      {{"X-Cr", "a\rb"}, false},
      {{"X-Nul", std::string("a\0b", 3)}, false},
      {{"", "v"}, false},
      {{"Bad Name", "v"}, false},
      {{"Bad:Name", "v"}, false},
      {{"Bad\r\nName", "v"}, false},
      {{"X-Token_1.a~!#$%&'*+^`|", "v"}, true},
      {{"X(a)", "v"}, false},
      {{"X\"q", "v"}, false},
      {{"X,Y", "v"}, false},
      {{"X/Y", "v"}, false},
      {{"X-\xC3\xA9", "v"}, false},
  };
  for (const auto& [header, sendable] : cases) {
    EXPECT_EQ(is_sendable_header(header), sendable) << header.name << ": " << header.value;
  }
}

TEST(HttpResponseTest, TextReplacesInvalidUtf8AndKeepsTheBody) {
  HttpResponse response;
  response.body = {'o', 'k', 0xff, 'x', 0xc3, 0xa9};
  // 0xff can never occur in UTF-8 and becomes the three bytes of U+FFFD, while the pair 0xc3 0xa9
  // is valid and passes through. The text has 8 bytes, and the body keeps its 6.
  EXPECT_EQ(response.text(), "ok\xEF\xBF\xBDx\xC3\xA9");
  EXPECT_EQ(response.body.size(), 6u);
}

TEST(HttpRequestTest, WithHeaderAppendsInOrder) {
  HttpRequest request =
      HttpRequest::get("https://tiles.example/a.pbf").with_header("Range", "bytes=0-99").with_header("range", "x");
  // A name that is already present, in whatever case, is neither replaced nor merged.
  EXPECT_EQ(request.headers, (HeaderList{{"Range", "bytes=0-99"}, {"range", "x"}}));
  EXPECT_EQ(request.method, Method::Get);
}

}  // namespace
}  // namespace orv_part_http::client

/*
 * Calls redirected_request directly, with no network, to pin what the next request looks like
 * after a redirect. One table fixes which method and body survive each status code, the other
 * which credential headers may follow to the new address. Header lookups ignore case, so requests
 * are built with mixed spellings on purpose.
 */
#include "orv/http/client/redirect.hpp"

#include <gtest/gtest.h>

#include "client/test_values.hpp"

namespace orv_part_http::client {
namespace {

// The body is attached whatever the method, and X-Keep stands for headers that have nothing to do
// with a body and must survive each redirect.
HttpRequest request_with_body(Method method) {
  HttpRequest request = HttpRequest::get("https://a.example/form");
  request.method = method;
  request.body = bytes_body({'d', 'a', 't', 'a'});
  request.headers = {{"Content-Type", "text/plain"}, {"Content-Length", "4"}, {"X-Keep", "1"}};
  return request;
}

TEST(RedirectedRequestTest, MethodAndBodyRules) {
  struct Case {
    std::uint16_t status;
    Method method;
    Method expected;
    bool keeps_body;
  };
  // 301 and 302 turn only POST into GET, 303 turns everything but HEAD into GET, and 307 and 308
  // change nothing. PUT thus stays PUT after a 302 but becomes GET after a 303.
  const Case cases[] = {
      {301, Method::Post, Method::Get, false}, {302, Method::Post, Method::Get, false},
      {302, Method::Put, Method::Put, true},   {301, Method::Patch, Method::Patch, true},
      {303, Method::Post, Method::Get, false}, {303, Method::Put, Method::Get, false},
      {303, Method::Head, Method::Head, true}, {307, Method::Post, Method::Post, true},
      {308, Method::Post, Method::Post, true}, {308, Method::Delete, Method::Delete, true},
  };
  for (const Case& c : cases) {
    const HttpRequest next = redirected_request(request_with_body(c.method), c.status,
                                                url("https://a.example/form"),
                                                url("https://a.example/done"));
    SCOPED_TRACE(::testing::Message() << c.status << " " << method_name(c.method));
    EXPECT_EQ(next.url, "https://a.example/done");
    EXPECT_EQ(next.method, c.expected);
    // Body and body headers must go together: a Content-Length of 4 left on a GET without a body
    // would announce bytes that never come.
    EXPECT_EQ(std::holds_alternative<BytesBody>(next.body), c.keeps_body);
    EXPECT_EQ(has_header(next.headers, "content-type"), c.keeps_body);
    EXPECT_EQ(has_header(next.headers, "content-length"), c.keeps_body);
    EXPECT_TRUE(has_header(next.headers, "x-keep"));
  }
}

TEST(RedirectedRequestTest, CredentialsStayWithTheirOrigin) {
  // An origin is scheme, host and port. Spelling out port 443 or changing the host's case keeps
  // it; another scheme, port or subdomain does not.
  const std::pair<std::string_view, bool> targets[] = {
      {"https://a.example/other/path", true},
      {"https://a.example:443/explicit-default-port", true},
      {"https://A.EXAMPLE/case", true},
      {"http://a.example/", false},
      {"https://b.example/", false},
      {"https://a.example:8443/", false},
      {"https://sub.a.example/", false},
  };
  for (const auto& [target, keeps] : targets) {
    HttpRequest request = HttpRequest::get("https://a.example/start");
    request.headers = {{"Authorization", "Bearer t"}, {"cookie", "s=1"},
                       {"Proxy-Authorization", "Basic p"}, {"Accept", "*/*"}};
    const HttpRequest next =
        redirected_request(request, 302, url("https://a.example/start"), url(target));
    SCOPED_TRACE(target);
    EXPECT_EQ(has_header(next.headers, "authorization"), keeps);
    EXPECT_EQ(has_header(next.headers, "cookie"), keeps);
    EXPECT_EQ(has_header(next.headers, "proxy-authorization"), keeps);
    EXPECT_TRUE(has_header(next.headers, "accept"));
  }
}

}  // namespace
}  // namespace orv_part_http::client

// Fuzz entry for the URL parser and host handling: deep links, opened URLs,
// routes and the URLs of HTTP requests. The input is a URL, and after a
// first line feed a reference to resolve against it and against a fixed
// base. Properties:
//   - the canonical form of anything that parses parses to itself, part by
//     part, so every user of a URL agrees on what it names;
//   - a host serializes to text that parses back to the same host;
//   - failures carry a reason, and messages quote the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/url/url.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;

void check_host(const orv_url::Host& host, bool special) {
  const std::string text = orv_url::serialize_host(host);
  if (std::holds_alternative<orv_url::EmptyHost>(host)) {
    if (!text.empty()) fail("an empty host serializes to text", text);
    return;
  }
  const auto again = orv_url::parse_host(text, special);
  if (!again || *again != host) fail("a serialized host does not parse back to itself", text);
}

void check_url(const orv_url::Url& url) {
  const auto again = orv_url::Url::parse(url.href());
  if (!again) fail("the canonical form does not parse", url.href());
  if (again->href() != url.href() || again->scheme() != url.scheme() || again->username() != url.username() ||
      again->password() != url.password() || again->host() != url.host() || again->port() != url.port() ||
      again->path() != url.path() || again->query() != url.query() || again->fragment() != url.fragment())
    fail("the canonical form parses to another URL", url.href());
  if (url.scheme().empty()) fail("a URL without a scheme", url.href());
  if (url.host()) check_host(*url.host(), url.is_special());
  if (url.port() && url.port() == orv_url::default_port(url.scheme())) fail("the default port is kept", url.href());
  (void)url.origin().serialize();
  (void)url.path_and_query();
}

void check_result(const std::expected<orv_url::Url, orv_url::UrlError>& result) {
  if (result) {
    check_url(*result);
  } else if (result.error().reason.empty()) {
    fail("a failure without a reason", result.error().input);
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of("https://user:pa%20ss@tiles.example.org:8443/v1/{z}/{x}/{y}.mvt?key=abc&lang=fr#top"),
      bytes_of("orvtravel://trip/new?city=kyoto&days=5\n../saved?sort=name"),
      bytes_of("http://[2001:db8::1]:8080/a/./b/../c\n//[::ffff:192.0.2.1]/x"),
      bytes_of("HTTP://0x7F.1:80/%7efoo\n?only-a-query"),
      bytes_of("https://b\xC3\xBC" "cher.example/stra\xC3\x9F" "e?q=\xE2\x9C\x93\n#frag"),
      bytes_of("https://xn--nxasmq6b.example/\nhttps://Ex%41mple.COM./a%2Fb"),
      bytes_of("file:///C:/Users/me/trip.orvtrip\n..\\..\\other.orvtrip"),
      bytes_of("mailto:someone@example.org?subject=hi\nfoo:/.//not-a-host"),
      bytes_of("ws://127.0.0.1:9000/socket\nwss://[::1]/"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view text = input.substr(0, split);
  const std::string_view reference = split == std::string_view::npos ? input : input.substr(split + 1);

  const auto url = orv_url::Url::parse(text);
  check_result(url);
  if (!url) {
    if (url.error().message().find(url.error().reason) == std::string::npos) fail("a message without its reason", text);
  } else {
    check_result(url->join(reference));
  }
  static const auto base = orv_url::Url::parse("https://example.org/a/b/c?d#e");
  check_result(base->join(reference));

  for (const bool special : {true, false}) {
    const auto host = orv_url::parse_host(text, special);
    if (host) check_host(*host, special);
    else if (host.error().empty()) fail("a host failure without a reason", text);
  }
  if (const auto ipv6 = orv_url::parse_ipv6(text)) check_host(*ipv6, true);
  if (orv_url::percent_decode(text).size() > text.size()) fail("percent-decoding made text longer", text);
  return 0;
}

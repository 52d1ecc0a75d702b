#include "orv/url/url.hpp"

#include <gtest/gtest.h>

namespace {

using orv_url::kMaxDomainInput;
using orv_url::Url;

struct HrefCase {
  std::string_view input;
  std::string_view href;
};

// Canonical forms: case, default ports, dot segments, encoding, hosts.
const HrefCase kCanonical[] = {
    {"HTTP://Example.COM/a/b", "http://example.com/a/b"},
    {"https://example.com:443/", "https://example.com/"},
    {"https://example.com:8443", "https://example.com:8443/"},
    {"http://example.com:0080/x", "http://example.com/x"},
    {"http://example.com", "http://example.com/"},
    {"http://example.com/a/./b/../c", "http://example.com/a/c"},
    {"http://example.com/a/%2e%2E/b", "http://example.com/b"},
    {"http://example.com/../../x", "http://example.com/x"},
    {"http://example.com/a/..", "http://example.com/"},
    {"http://example.com/a/.?q", "http://example.com/a/?q"},
    {"http://example.com/a/b/..#f", "http://example.com/a/#f"},
    {"http://example.com\\a\\b", "http://example.com/a/b"},
    {"  http://example.com/\tx\n ", "http://example.com/x"},
    {"http://example.com/a b?c d#e f", "http://example.com/a%20b?c%20d#e%20f"},
    {"http://example.com/a^b`c{d}?e^f", "http://example.com/a%5Eb%60c%7Bd%7D?e^f"},
    {"http://example.com/?q='x'", "http://example.com/?q=%27x%27"},
    {"foo://example.com/?q='x'", "foo://example.com/?q='x'"},
    {"http://user:p@ss@example.com/", "http://user:p%40ss@example.com/"},
    {"http://user@example.com/", "http://user@example.com/"},
    {"http://caf\xC3\xA9.example/", "http://xn--caf-dma.example/"},
    {"http://EXAMPLE.%63om/", "http://example.com/"},
    {"http://0x7f.1/", "http://127.0.0.1/"},
    {"http://2130706433/", "http://127.0.0.1/"},
    {"http://0300.0250.0.1/", "http://192.168.0.1/"},
    {"http://1.2.3.4./", "http://1.2.3.4/"},
    {"http://1.foo/", "http://1.foo/"},
    {"http://[2001:DB8:0:0:0:0:0:1]/", "http://[2001:db8::1]/"},
    {"http://[::ffff:192.0.2.1]/", "http://[::ffff:c000:201]/"},
    {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
    {"http://[::]/", "http://[::]/"},
    {"http://[1:0:2:3:4:5:6:7]/", "http://[1:0:2:3:4:5:6:7]/"},
    {"http://[1:0:0:2:0:0:3:4]/", "http://[1::2:0:0:3:4]/"},
    {"mailto:someone@example.com", "mailto:someone@example.com"},
    {"mailto:a b ?subject=x", "mailto:a b%20?subject=x"},
    {"data:text/plain,a  #f", "data:text/plain,a %20#f"},
    {"orv-travel://trip/kyoto?days=3", "orv-travel://trip/kyoto?days=3"},
    {"file:///tmp/a.txt", "file:///tmp/a.txt"},
    {"file://localhost/tmp", "file:///tmp"},
    {"ws://example.com:80/chat", "ws://example.com/chat"},
};

TEST(Url, ParsesToTheCanonicalForm) {
  for (const auto& c : kCanonical) {
    auto url = Url::parse(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().message();
    EXPECT_EQ(url->href(), c.href) << c.input;
  }
}

// Each component percent-encodes its own set of the printable ASCII
// characters, and special schemes a few more than others: the set reads
// back unchanged either way, so only the written form shows a wrong set.
const HrefCase kEncodeSets[] = {
    // user info
    {"foo:// !\"$%&'()*+,-.;<=>@[\\]^_`{|}~@host/",
     "foo://%20!%22$%&'()*+,-.%3B%3C%3D%3E%40%5B%5C%5D%5E_%60%7B%7C%7D~@host/"},
    {"wss://joe: !\"$%&'()*+,-.:;<=>@[]^_`{|}~@host/",
     "wss://joe:%20!%22$%&'()*+,-.%3A%3B%3C%3D%3E%40%5B%5D%5E_%60%7B%7C%7D~@host/"},
    // path ("\" is a separator in special URLs only)
    {"foo://host/ !\"$%&'()*+,-./:;<=>@[\\]^_`{|}~", "foo://host/%20!%22$%&'()*+,-./:;%3C=%3E@[\\]%5E_%60%7B|%7D~"},
    {"wss://host/ !\"$%&'()*+,-./:;<=>@[\\]^_`{|}~", "wss://host/%20!%22$%&'()*+,-./:;%3C=%3E@[/]%5E_%60%7B|%7D~"},
    // query (special schemes also encode "'")
    {"foo://host/dir/? !\"$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
     "foo://host/dir/?%20!%22$%&'()*+,-./:;%3C=%3E?@[\\]^_`{|}~"},
    {"wss://host/dir/? !\"$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
     "wss://host/dir/?%20!%22$%&%27()*+,-./:;%3C=%3E?@[\\]^_`{|}~"},
    // fragment
    {"foo://host/dir/# !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
     "foo://host/dir/#%20!%22#$%&'()*+,-./:;%3C=%3E?@[\\]^_%60{|}~"},
    {"http://foo.bar/baz?qux#foo\bbar", "http://foo.bar/baz?qux#foo%08bar"},
    // an opaque path encodes C0 controls, DEL and what is not ASCII only
    {"non-special:x-\x01\x1F~\x7F\xC2\x80", "non-special:x-%01%1F~%7F%C2%80"},
    {"https://x/path{\x7F.html?q'\x7F=v#f<\x7F" "f", "https://x/path%7B%7F.html?q%27%7F=v#f%3C%7Ff"},
};

TEST(Url, EachComponentPercentEncodesItsOwnSet) {
  for (const auto& c : kEncodeSets) {
    auto url = Url::parse(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().message();
    EXPECT_EQ(url->href(), c.href) << c.input;
  }
}

// Domains are mapped as international names are for browsers: no
// transitional mapping ("ß" stays), width and case folded, ignored code
// points dropped, ideographic full stops as dots, labels checked neither
// for hyphens nor for length.
const HrefCase kDomains[] = {
    {"https://fa\xC3\x9F.ExAmPlE/", "https://xn--fa-hia.example/"},
    {"http://\xC3\x9F.de/", "http://xn--zca.de/"},
    {"http://XN--ZCA.DE/", "http://xn--zca.de/"},
    {"http://\xEF\xBC\xA7\xEF\xBD\x8F.com/", "http://go.com/"},                      // full width
    {"http://\xE2\x84\x8C.com/", "http://h.com/"},                                  // compatibility letter
    {"http://www.foo\xE3\x80\x82" "bar.com/", "http://www.foo.bar.com/"},          // ideographic full stop
    {"http://GOO\xE2\x80\x8B\xE2\x81\xA0\xEF\xBB\xBFgoo.com/", "http://googoo.com/"},  // ignored code points
    {"http://ab%E2%80%8Bc.com/", "http://abc.com/"},
    {"http://\xF0\x9F\x92\xA9.la/", "http://xn--ls8h.la/"},
    {"http://\xE2\x89\xA0.com/", "http://xn--1ch.com/"},
    {"http://\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0\xE5\xA5\xBD/", "http://xn--6qqa088eba/"},
    {"http://\xD7\x90" "1.com/", "http://xn--1-zhc.com/"},                            // right to left, then a digit
    {"http://-x.com/", "http://-x.com/"},
    {"http://ab--c.com/", "http://ab--c.com/"},
    {"http://a..b/", "http://a..b/"},
    {"http://a.b./", "http://a.b./"},
    {"http://a_b.com/", "http://a_b.com/"},
    {"sc://fa\xC3\x9F.ExAmPlE/", "sc://fa%C3%9F.ExAmPlE/"},                             // opaque host: no mapping
};

TEST(Url, MapsInternationalDomainNames) {
  for (const auto& c : kDomains) {
    auto url = Url::parse(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().message();
    EXPECT_EQ(url->href(), c.href) << c.input;
  }
}

TEST(Url, RefusesDomainsNoInternationalNameMaps) {
  const std::string_view refused[] = {
      "http://xn--a.com/",                       // no Punycode
      "http://a.b.c.xn--pokxncvks/",             // decodes to a label that is not valid
      "http://a.xn--/",
      "http://a\xE2\x80\x8C" "b.com/",            // a zero-width non-joiner outside its context
      "http://a\xE2\x80\x8D" "b.com/",            // a zero-width joiner outside its context
      "http://1\xD7\x90.com/",                    // right to left label beginning with a digit
      "http://\xEF\xB7\x90zyx.com/",              // a noncharacter
      "http://%ef%b7%90zyx.com/",
      "http://\xEF\xBC\x85\xEF\xBC\x94\xEF\xBC\x91.com/",  // full-width "%41" maps to a forbidden "%"
      "http://GOO\xC2\xA0\xE3\x80\x80goo.com/",   // spaces that map to a forbidden space
  };
  for (std::string_view input : refused) EXPECT_FALSE(Url::parse(input).has_value()) << input;
}

struct ErrorCase {
  std::string_view input;
  std::string_view reason;
};

// Labels that each need IDNA mapping, a few bytes more than a host may have.
std::string too_long_host() {
  std::string host;
  while (host.size() <= kMaxDomainInput) host += "\u00E9.";
  return "http://" + host + "/";
}
const std::string kTooLongHost = too_long_host();

const ErrorCase kInvalid[] = {
    {"", "missing scheme"},
    {"example.com/a", "missing scheme"},
    {"http://", "missing host"},
    {"http://user@/x", "missing host"},
    {"http://example.com:65536/", "invalid port"},
    {"http://example.com:8x/", "invalid port"},
    {"http://[::1/", "invalid IPv6 address"},
    {"http://[1:2:3:4:5:6:7:8:9]/", "invalid IPv6 address"},
    {"http://[::1::2]/", "invalid IPv6 address"},
    {"http://256.1.1.1/", "invalid IPv4 address"},
    {"http://1.2.3.4.5/", "invalid IPv4 address"},
    {"http://1.16777216/", "invalid IPv4 address"},
    {"http://foo.0x1/", "invalid IPv4 address"},
    {"http://[::1.2.3]/", "invalid IPv6 address"},
    {"http://[::1.2.3.04]/", "invalid IPv6 address"},
    {"http://[::1:2:3:4:5:6:1.2.3.4]/", "invalid IPv6 address"},
    {"http://[::1:2:3:4:5:6:7:8]/", "invalid IPv6 address"},
    {"http://[::1:]/", "invalid IPv6 address"},
    {"http://[1:2:3]/", "invalid IPv6 address"},
    {"http://09/", "invalid IPv4 address"},
    {"http://1a.2/", "invalid IPv4 address"},
    {"http://1.2.3.4.0/", "invalid IPv4 address"},
    {"http://exa mple.com/", "forbidden domain code point"},
    {"http://a<b/", "forbidden domain code point"},
    {"http://\xFF/", "host is not valid UTF-8"},
    {kTooLongHost, "host is too long"},
};

TEST(Url, InvalidUrlsNameTheWholeTextAndTheReason) {
  for (const auto& c : kInvalid) {
    auto url = Url::parse(c.input);
    ASSERT_FALSE(url.has_value()) << c.input << " gave " << url->href();
    EXPECT_EQ(url.error().input, c.input);
    EXPECT_EQ(url.error().reason, c.reason) << c.input;
  }
  EXPECT_EQ(Url::parse("http://").error().message(), "invalid URL \"http://\": missing host");
  EXPECT_TRUE(Url::parse("http://" + std::string(kMaxDomainInput, 'a') + "/").has_value());
}

struct JoinCase {
  std::string_view reference;
  std::string_view href;
};

const JoinCase kJoins[] = {
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g/"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"", "http://a/b/c/d;p?q"},
    {".", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../../../g", "http://a/g"},
    {"/../g", "http://a/g"},
    {"g.", "http://a/b/c/g."},
    {"..g", "http://a/b/c/..g"},
    {"./g/.", "http://a/b/c/g/"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/../x", "http://a/b/c/g?y/../x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
    {"http:g", "http://a/b/c/g"},
    {"https://other.example/x", "https://other.example/x"},
    {"\\\\g\\h", "http://g/h"},
};

TEST(Url, JoinsReferencesAgainstABase) {
  auto base = Url::parse("http://a/b/c/d;p?q");
  ASSERT_TRUE(base);
  for (const auto& c : kJoins) {
    auto url = base->join(c.reference);
    ASSERT_TRUE(url.has_value()) << c.reference;
    EXPECT_EQ(url->href(), c.href) << c.reference;
  }
  // A base with an opaque path takes a fragment and nothing else.
  auto opaque = Url::parse("mailto:x@y?s");
  EXPECT_EQ(opaque->join("#f")->href(), "mailto:x@y?s#f");
  EXPECT_EQ(opaque->join("g").error().reason, "missing scheme");
}

struct BaseJoinCase {
  std::string_view base;
  std::string_view reference;
  std::string_view href;
};

// A drive letter ("C:", or "C|" as older links write it) begins a file path:
// it is written with a colon, is not read as a host, stays through "..",
// and a reference naming a drive of its own replaces the base's path.
const BaseJoinCase kDriveLetters[] = {
    {"", "file:/C|/a", "file:///C:/a"},
    {"", "file://C|/a", "file:///C:/a"},
    {"", "file://c:", "file:///c:"},
    {"", "file:c:\\a\\b.html", "file:///c:/a/b.html"},
    {"", "file:///C:/a/../../..", "file:///C:/"},
    {"", "file:///C%7C/a", "file:///C%7C/a"},
    {"", "file:///a/C|/b", "file:///a/C|/b"},
    {"", "file://example.net/C:/", "file://example.net/C:/"},
    {"", "http://h/C|/..", "http://h/"},
    {"file:///C:/a/b", "..\\..\\..", "file:///C:/"},
    {"file:///C:/a/b", "/x", "file:///C:/x"},
    {"file:///C:/a/b", "//d:/..", "file:///d:/"},
    {"file:///tmp/mock/path", "C|/foo/bar", "file:///C:/foo/bar"},
    {"file:///tmp/mock/path", "//C|/foo", "file:///C:/foo"},
    {"file://host/dir/file", "C|#f", "file://host/C:#f"},
    {"file://host/dir/file", "C|?q", "file://host/C:?q"},
    {"file://host/dir/file", "C|a", "file://host/dir/C|a"},
};

TEST(Url, KeepsTheDriveLetterOfAFilePath) {
  for (const auto& c : kDriveLetters) {
    auto url = c.base.empty() ? Url::parse(c.reference) : Url::parse(c.base)->join(c.reference);
    ASSERT_TRUE(url.has_value()) << c.base << " + " << c.reference << ": " << url.error().message();
    EXPECT_EQ(url->href(), c.href) << c.base << " + " << c.reference;
  }
  EXPECT_FALSE(Url::parse("file://C:x/").has_value());
}

TEST(Url, ExposesComponents) {
  auto url = Url::parse("https://u:pw@Example.com:8443/p/q?x=1#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "u");
  EXPECT_EQ(url->password(), "pw");
  EXPECT_EQ(url->host_text(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->path(), "/p/q");
  EXPECT_EQ(url->query(), "x=1");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_EQ(url->path_and_query(), "/p/q?x=1");
  EXPECT_EQ(Url::parse("http://h")->port_or_default(), 80);
}

TEST(Url, OriginsCompareSchemeHostAndPort) {
  auto a = Url::parse("https://example.com/a")->origin();
  auto b = Url::parse("https://EXAMPLE.com:443/b")->origin();
  auto c = Url::parse("http://example.com/")->origin();
  auto d = Url::parse("https://example.com:8443/")->origin();
  EXPECT_TRUE(a.same_as(b));
  EXPECT_FALSE(a.same_as(c));
  EXPECT_FALSE(a.same_as(d));
  EXPECT_EQ(a.serialize(), "https://example.com");
  EXPECT_EQ(d.serialize(), "https://example.com:8443");
  auto opaque = Url::parse("mailto:x@y")->origin();
  EXPECT_EQ(opaque.serialize(), "null");
  EXPECT_FALSE(opaque.same_as(opaque));
}

// Only web schemes have a (scheme, host, port) origin; a blob URL takes the
// origin of the web address in its path, and every other URL's is opaque.
struct OriginCase {
  std::string_view input;
  std::string_view origin;
};

const OriginCase kOrigins[] = {
    {"http://Example.com:80/a", "http://example.com"},
    {"https://[::1]:8443/", "https://[::1]:8443"},
    {"ws://example.com:80/chat", "ws://example.com"},
    {"wss://example.com:444/", "wss://example.com:444"},
    {"ftp://u:p@example.com:21/f", "ftp://example.com"},
    {"blob:https://example.com:443/id", "https://example.com"},
    {"blob:http://example.com:8080/id?q#f", "http://example.com:8080"},
    {"blob:d3958f5c-0777-0845-9dcf-2cb28783acaf", "null"},
    {"blob:", "null"},
    {"blob:ftp://example.com/", "null"},
    {"blob:ws://example.com/", "null"},
    {"blob:blob:https://example.com/", "null"},
    {"blob:file:///tmp/a", "null"},
    {"file:///tmp/a", "null"},
    {"foo://example.com/", "null"},
    {"data:text/plain,x", "null"},
};

TEST(Url, SerializesTheOriginOfEachScheme) {
  for (const auto& c : kOrigins) {
    auto url = Url::parse(c.input);
    ASSERT_TRUE(url.has_value()) << c.input << ": " << url.error().message();
    EXPECT_EQ(url->origin().serialize(), c.origin) << c.input;
  }
  auto blob = Url::parse("blob:https://example.com/id")->origin();
  EXPECT_TRUE(blob.same_as(Url::parse("https://example.com/other")->origin()));
}

TEST(PercentDecode, KeepsMalformedEscapes) {
  EXPECT_EQ(orv_url::percent_decode("a%41%4"), "aA%4");
  EXPECT_EQ(orv_url::percent_decode("%zz%2f"), "%zz/");
}

}  // namespace

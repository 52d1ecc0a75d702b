// Fuzz entry for what the HTTP client reads from servers and from its own
// cookie file. The first byte picks the reader, the rest is its input:
//   0  a raw response head, as the transport splits it into headers, then
//      handed to the cookie jar and the challenge reader like a real one
//   1  Set-Cookie values, one a line, stored through a jar from one of a few
//      request URLs (the second byte picks it)
//   2  an HTTP date
//   3  a WWW-Authenticate value, answered as the exchange would answer it
//   4  a Location value, resolved against the current URL and followed
//   5  the cookie jar's file text
//   6  a DER certificate, whose key is looked up among pins
//   7  a multipart form: the boundary on the first line, then a part a line,
//      its name, content, file name and content type apart by tabs
// Besides "never crash": whatever the jar and the authenticator make of the
// input goes on the wire, so it must be sendable; the cookie file and the
// redirect target read back to what was written; dates are exact; a form
// goes out only with a boundary a reader can find, and then splits back
// into its parts, each with no header lines but its own.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/cookie_file.hpp"
#include "client/test_certificate.hpp"
#include "entry_support.hpp"
#include "orv/http/client/authentication.hpp"
#include "orv/http/client/body.hpp"
#include "orv/http/client/challenge.hpp"
#include "orv/http/client/cookie_jar.hpp"
#include "orv/http/client/key_pins.hpp"
#include "orv/http/client/redirect.hpp"
#include "transport/winhttp_api.hpp"

using namespace orv_part_http;
using namespace orv_part_http::client;

namespace {

using orv_fuzz::fail;

using Bytes = std::vector<std::uint8_t>;

const WallTime kNow = WallTime{} + std::chrono::seconds(1'700'000'000);

enum Reader : std::uint8_t {
  kHead, kSetCookie, kDate, kChallenge, kLocation, kCookieFile, kCertificate, kMultipart, kReaders
};

constexpr std::string_view kRequestUrls[] = {
    "https://www.shop.example/a/b?q=1", "http://shop.example/", "https://bbc.co.uk/news/",
    "http://127.0.0.1:8080/x/y",        "https://[::1]/",       "https://a.b.c.example.org/deep/path/",
};

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool same_but_creation(Cookie a, Cookie b) {
  a.creation = b.creation = 0;
  return a == b;
}

// What a jar holds after a response must be within its bounds, and every
// request it then adds cookies to must still be sendable.
void check_jar(const CookieJar& jar, const orv_url::Url& url) {
  const std::vector<Cookie> cookies = jar.cookies();
  if (cookies.size() > kMaxCookies) fail("jar beyond its bound");
  for (const Cookie& cookie : cookies) {
    if (cookie.name.size() + cookie.value.size() + cookie.domain.size() + cookie.path.size() > kMaxCookieBytes)
      fail("cookie beyond its size", cookie.name);
    if (cookie.expired_at(kNow)) fail("expired cookie kept", cookie.name);
    if (!cookie.path.starts_with('/')) fail("cookie path not absolute", cookie.path);
  }
  if (auto header = jar.cookie_header(url, kNow); header && !is_sendable_header({"Cookie", *header}))
    fail("unsendable Cookie header", *header);
  // The jar's file reads back to its persistent cookies.
  const std::string text = format_cookie_file(cookies, kNow);
  const std::vector<Cookie> back = parse_cookie_file(text, kNow);
  std::size_t at = 0;
  for (const Cookie& cookie : cookies) {
    if (cookie_file_line(cookie, kNow).empty()) continue;
    if (at >= back.size() || !same_but_creation(cookie, back[at++])) fail("cookie file does not read back", text);
  }
  if (at != back.size()) fail("cookie file reads back more cookies", text);
}

void read_head(std::string_view text) {
  const HeaderList headers = transport::parse_header_text(text);
  for (const Header& header : headers) {
    if (header.name.find_first_of("\n:") != std::string::npos || header.value.find('\n') != std::string::npos)
      fail("header line not split", header.name);
  }
  const auto url = *orv_url::Url::parse(kRequestUrls[0]);
  CookieJar jar;
  jar.store_response_cookies(url, headers, kNow);
  check_jar(jar, url);
  for (const bool proxy : {false, true}) (void)response_challenges(headers, proxy);
}

void read_set_cookies(std::string_view input) {
  const auto url = *orv_url::Url::parse(kRequestUrls[input.empty() ? 0 : input[0] % std::size(kRequestUrls)]);
  if (!input.empty()) input.remove_prefix(1);
  HeaderList headers;
  for (std::string_view line : lines_of(input)) headers.push_back({"Set-Cookie", std::string(line)});
  CookieJar jar;
  jar.store_response_cookies(url, headers, kNow);
  check_jar(jar, url);
  // Every cookie the jar took also goes back to the URL that set it, unless
  // it set a path elsewhere or is only for encrypted requests.
  for (const std::string_view other : kRequestUrls) check_jar(jar, *orv_url::Url::parse(other));
}

// The preferred form of a time, to read back.
std::string imf_fixdate(WallTime time) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss clock(std::chrono::floor<std::chrono::seconds>(time - day));
  char out[40];
  std::snprintf(out, sizeof out, "%s, %02u %s %04d %02ld:%02ld:%02lld GMT",
                kDays[std::chrono::weekday(day).c_encoding()], static_cast<unsigned>(date.day()),
                kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                static_cast<long long>(clock.seconds().count()));
  return out;
}

void read_date(std::string_view text) {
  const auto time = parse_http_date(text);
  if (!time) return;
  if (*time < WallTime{} || time->time_since_epoch() % std::chrono::seconds(1) != WallTime::duration::zero())
    fail("date outside whole seconds since 1970", text);
  const std::string again = imf_fixdate(*time);
  if (parse_http_date(again) != time) fail("date does not read back", again);
}

void read_challenge(std::string_view text) {
  const HeaderList headers = {{"WWW-Authenticate", std::string(text)}};
  const auto url = *orv_url::Url::parse("https://api.example/v1/items?page=2");
  for (const TransportCapabilities& capabilities : {TransportCapabilities{}, TransportCapabilities{TransportCapabilities::kChallengeFilter}}) {
    const auto challenge = choose_challenge(response_challenges(headers, false), capabilities);
    if (!challenge) continue;
    const PasswordCredentials password{"user", "secret"};
    for (const Credentials& credentials : {Credentials(password), Credentials(BearerCredentials{"token"})}) {
      const CredentialRequest request = make_credential_request(url, *challenge, false, 0);
      const AuthStep step = authenticate(HttpRequest::get(url.href()), *challenge, request, url, credentials);
      if (const auto* retry = std::get_if<RetryWithCredentials>(&step)) {
        for (const Header& header : retry->request.headers)
          if (!is_sendable_header(header)) fail("unsendable authorization", header.value);
      }
    }
  }
}

void read_location(std::string_view text) {
  const auto current = *orv_url::Url::parse("https://www.example/dir/page?q=1");
  const auto target = current.join(text);
  if (!target) return;
  // The next hop is sent by its text and its cookies chosen by the parsed
  // form: both must name the same thing.
  const auto again = orv_url::Url::parse(target->href());
  if (!again || again->href() != target->href()) fail("redirect target does not read back", target->href());
  HttpRequest request = HttpRequest::get(current.href()).with_header("Cookie", "a=b").with_header("Content-Type", "text/plain");
  request.method = Method::Post;
  const HttpRequest next = redirected_request(request, 303, current, *target);
  if (next.url != target->href() || next.method != Method::Get) fail("redirect not followed as a GET", next.url);
  if (!current.origin().same_as(target->origin()) && has_header(next.headers, "cookie"))
    fail("cookie carried to another origin", next.url);
}

void read_cookie_file(std::string_view text) {
  const std::vector<Cookie> cookies = parse_cookie_file(text, kNow);
  const std::string written = format_cookie_file(cookies, kNow);
  const std::vector<Cookie> back = parse_cookie_file(written, kNow);
  if (back.size() != cookies.size()) fail("cookie file lines lost", written);
  for (std::size_t i = 0; i < back.size(); ++i)
    if (!same_but_creation(back[i], cookies[i])) fail("cookie file does not read back", written);
}

void read_certificate(std::span<const std::uint8_t> der) {
  (void)spki_digest(der);
  const std::vector<KeyPin> pins = {{"*.example", {}}, {"host.example", std::array<std::uint8_t, 32>{1, 2, 3}}};
  (void)pin_verdict(pins, "Host.Example", {Bytes(der.begin(), der.end())});
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos; line.remove_prefix(tab + 1))
    fields.push_back(line.substr(0, tab));
  fields.push_back(line);
  return fields;
}

// 1 to 70 letters, digits and "'()+_,-./:=? ", the last not a space.
bool is_boundary(std::string_view boundary) {
  constexpr std::string_view kOthers = "'()+_,-./:=? ";
  return !boundary.empty() && boundary.size() <= 70 && !boundary.ends_with(' ') &&
         std::ranges::all_of(boundary, [&](unsigned char c) { return std::isalnum(c) || kOthers.contains(c); });
}

// The form's parts as a reader splits the body at the boundary the
// Content-Type names: each part's header lines and content.
struct ReadPart {
  std::vector<std::string_view> header_lines;
  std::string_view content;
};

std::vector<ReadPart> split_form(std::string_view body, std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  if (!body.starts_with(delimiter)) fail("form does not start with its delimiter", body);
  const std::string next = "\r\n" + delimiter;
  std::vector<ReadPart> parts;
  body.remove_prefix(delimiter.size());
  while (body.starts_with("\r\n")) {
    body.remove_prefix(2);
    ReadPart part;
    for (std::size_t end; (end = body.find("\r\n")) != 0; body.remove_prefix(end + 2)) {
      if (end == std::string_view::npos) fail("part header not ended", body);
      part.header_lines.push_back(body.substr(0, end));
    }
    body.remove_prefix(2);
    const std::size_t end = body.find(next);
    if (end == std::string_view::npos) fail("part not ended by the delimiter", body);
    part.content = body.substr(0, end);
    parts.push_back(part);
    body.remove_prefix(end + next.size());
  }
  if (body != "--\r\n") fail("form not closed by its delimiter", body);
  return parts;
}

void read_multipart(std::string_view text) {
  const std::vector<std::string_view> lines = lines_of(text);
  MultipartBody form{lines.empty() ? std::string() : std::string(lines[0]), {}};
  bool breaks_a_line = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> fields = fields_of(lines[i]);
    MultipartPart part{std::string(fields[0]), std::nullopt, std::nullopt, Bytes{}};
    if (fields.size() > 1) part.content = Bytes(fields[1].begin(), fields[1].end());
    if (fields.size() > 2) part.filename = std::string(fields[2]);
    if (fields.size() > 3) part.content_type = std::string(fields[3]);
    breaks_a_line |= fields.size() > 3 && fields[3].find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos;
    form.parts.push_back(std::move(part));
  }
  HeaderList headers;
  const auto source = prepare_body(form, headers);
  if (!source) {
    if (source.error().kind() != HttpError::Kind::Transport || !headers.empty())
      fail("a refused form not refused before it is sent", source.error().message());
    if (is_boundary(form.boundary) && !breaks_a_line) fail("a sound form refused", source.error().message());
    return;
  }
  if (!is_boundary(form.boundary)) fail("a form sent with a boundary a reader need not find", form.boundary);
  if (headers.size() != 1 || !is_sendable_header(headers[0])) fail("unsendable form Content-Type");
  // The boundary parameter names the boundary itself, bare only where a
  // reader would not end it early.
  constexpr std::string_view kType = "multipart/form-data; boundary=";
  std::string_view parameter = headers[0].value;
  if (!parameter.starts_with(kType)) fail("form sent as another type", parameter);
  parameter.remove_prefix(kType.size());
  if (parameter.starts_with('"') && parameter.size() > 1 && parameter.ends_with('"'))
    parameter = parameter.substr(1, parameter.size() - 2);
  else if (parameter.find_first_of("(),/:=? ") != std::string_view::npos)
    fail("a boundary a reader ends early sent bare", parameter);
  if (parameter != form.boundary) fail("the Content-Type names another boundary", headers[0].value);

  const auto& stream = std::get<StreamSource>(*source);
  std::unique_ptr<orv_part_http::client::Reader> reader = stream.slot->take();
  std::string body;
  std::uint8_t buffer[4096];
  for (std::size_t got; (got = reader->read(buffer).value_or(0)) != 0;) body.append(buffer, buffer + got);
  if (body.size() != stream.length) fail("form length not as announced", body);
  // No content holds a line feed, so none holds the delimiter: split at
  // the boundary, the form gives back its parts.
  const std::vector<ReadPart> parts = split_form(body, form.boundary);
  if (parts.size() != form.parts.size()) fail("form splits into another number of parts", body);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const MultipartPart& part = form.parts[i];
    const Bytes& content = std::get<Bytes>(part.content);
    if (parts[i].header_lines.size() != (part.content_type ? 2u : 1u) ||
        !parts[i].header_lines[0].starts_with("Content-Disposition: form-data; name=\"") ||
        !std::ranges::equal(parts[i].content, content, [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
      fail("a part reads back with other header lines or content", body);
  }
}

Bytes tagged(Reader reader, std::string_view text) {
  Bytes out(text.size() + 1, reader);
  std::copy(text.begin(), text.end(), out.begin() + 1);
  return out;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  Bytes certificate = testing::make_certificate("host.example").der;
  certificate.insert(certificate.begin(), kCertificate);
  return {
      tagged(kHead,
             "HTTP/1.1 401 Unauthorized\r\nContent-Length: 12\r\nSet-Cookie: sid=abc; Path=/; Secure; HttpOnly\r\n"
             "WWW-Authenticate: Digest realm=\"api\", nonce=\"n1\", qop=\"auth,auth-int\", algorithm=SHA-256\r\n"
             "Set-Cookie: lang=en; Domain=shop.example; Max-Age=3600\r\n\r\n"),
      tagged(kHead, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nLocation: /next\r\n\r\n"),
      tagged(kSetCookie, std::string("\x00", 1) +
                             "sid=31d4d96e407aad42; Path=/; Secure; HttpOnly\n"
                             "lang=en-US; Expires=Wed, 09 Jun 2027 10:18:14 GMT; Domain=shop.example\n"
                             "theme=dark; Max-Age=86400; Path=/a\n"
                             "gone=; Max-Age=0\n"
                             "q=\"quoted value\"; expires=Sunday, 06-Nov-94 08:49:37 GMT"),
      tagged(kSetCookie, "\x02uk=1; Domain=co.uk\nbbc=1; Domain=.BBC.co.uk; Path=/news"),
      tagged(kDate, "Sun, 06 Nov 1994 08:49:37 GMT"),
      tagged(kDate, "Sunday, 06-Nov-94 08:49:37 GMT"),
      tagged(kDate, "Sun Nov  6 08:49:37 1994"),
      tagged(kChallenge, "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                         "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""),
      tagged(kChallenge, "Basic realm=\"a, b\", charset=\"UTF-8\", Bearer realm=\"x\", error=\"invalid_token\""),
      tagged(kChallenge, "Negotiate, NTLM, Bearer abc.def=="),
      tagged(kLocation, "https://other.example/path?x=1#frag"),
      tagged(kLocation, "../up/./here?%zz"),
      tagged(kLocation, "//cdn.example:8443/a b"),
      tagged(kCookieFile, "sid\tabc\tshop.example\t/\t1900000000\tsho\nlang\ten\texample.org\t/a\t1800000000\t\n"),
      certificate,
      tagged(kMultipart, "AaB03x\nfield1\tJoe Blow\nfile1\t... contents of file1.txt ...\tfile1.txt\ttext/plain"),
      tagged(kMultipart, "gc0p4Jq0M2Yt08j34c0p (x)=\na \"quoted\" \\ name\tline\r--gc0p\tr\xC3\xA9sum\xC3\xA9.txt\r"),
      tagged(kMultipart, "bad\rboundary\nfield\tvalue"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % kReaders) {
    case kHead: read_head(text); break;
    case kSetCookie: read_set_cookies(text); break;
    case kDate: read_date(text); break;
    case kChallenge: read_challenge(text); break;
    case kLocation: read_location(text); break;
    case kCookieFile: read_cookie_file(text); break;
    case kMultipart: read_multipart(text); break;
    default: read_certificate(std::span(data + 1, size - 1)); break;
  }
  return 0;
}

// Properties of the readers of outside text: whatever a server sends, they
// return a value or nothing without crashing, and what they return keeps
// its invariants. The cookie file reads back what it wrote.

#include <time.h>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "client/cookie_file.hpp"
#include "client/test_values.hpp"
#include "orv/http/client/challenge.hpp"
#include "orv/http/client/cookie.hpp"
#include "orv/http/client/key_pins.hpp"

namespace orv_part_http::client {
namespace {

// Text built from the characters these formats care about, so that random
// inputs reach the interesting branches.
rc::Gen<std::string> header_text() {
  // oneOf picks its two generators with equal chance, so about half the characters come from the
  // fixed set and the rest may be any byte.
  return rc::gen::container<std::string>(
      rc::gen::oneOf(rc::gen::element(';', '=', ',', '"', '\\', ' ', '\t', '.', '/', '-', ':', 'a', 'Z', '0', '9'),
                     rc::gen::arbitrary<char>()));
}

RC_GTEST_PROP(ReaderProperties, SetCookieResultsKeepTheirInvariants, ()) {
  const std::string text = *header_text();
  auto cookie = parse_set_cookie(*orv_url::Url::parse("https://a.shop.example/x/y"), text, kNow);
  // Refusing the text is a valid outcome; only an accepted cookie has invariants to keep.
  if (!cookie) return;
  RC_ASSERT(!cookie->name.empty());
  RC_ASSERT(cookie->path.starts_with('/'));
  RC_ASSERT(!cookie->domain.starts_with('.'));
  RC_ASSERT(cookie->domain.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos);
  // Whatever Domain the text asks for, the cookie must still apply to the host that sent it.
  RC_ASSERT(domain_matches("a.shop.example", cookie->domain));
}

RC_GTEST_PROP(ReaderProperties, HttpDatesReadBackWhatTheClockWrites, ()) {
  // The range runs from 1970 into the year 2255, past what 32-bit seconds can hold but still
  // within four-digit years.
  const auto seconds = *rc::gen::inRange<std::int64_t>(0, 9'000'000'000);
  const time_t t = static_cast<time_t>(seconds);
  tm parts{};
  gmtime_r(&t, &parts);
  char imf[64], asctime_form[64];
  strftime(imf, sizeof imf, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  // %e pads a one-digit day with a space, as the asctime form does, so the reader has to accept
  // two spaces in a row.
  strftime(asctime_form, sizeof asctime_form, "%a %b %e %H:%M:%S %Y", &parts);
  const WallTime expected = WallTime{} + std::chrono::seconds(seconds);
  RC_ASSERT(parse_http_date(imf) == expected);
  RC_ASSERT(parse_http_date(asctime_form) == expected);
  (void)parse_http_date(*header_text());
}

RC_GTEST_PROP(ReaderProperties, ChallengeKeysAreLowerCase, ()) {
  std::vector<Challenge> challenges;
  parse_challenges(*header_text(), challenges);
  for (const Challenge& challenge : challenges) {
    for (const auto& [key, value] : challenge.params) {
      RC_ASSERT(key.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos);
    }
  }
}

// There is no assertion: the property holds when the call returns for any input.
RC_GTEST_PROP(ReaderProperties, DerWalkNeverReadsPastTheBytes, (std::vector<std::uint8_t> der)) {
  // 0x30 is the DER tag of a SEQUENCE. Purely random bytes seldom start with it and would be
  // turned away at once, so it is set in about half the cases.
  if (!der.empty()) der[0] = *rc::gen::element<std::uint8_t>(0x30, der[0]);
  (void)spki_digest(der);
}

// The alphabet has no tab, line break or other control character, so the property says nothing
// about those.
rc::Gen<std::string> field() {
  return rc::gen::nonEmpty(rc::gen::container<std::string>(rc::gen::element('a', 'b', '=', ' ', '"', ';', '%')));
}

RC_GTEST_PROP(ReaderProperties, CookieFileReadsBackWhatItWrote, ()) {
  const auto count = *rc::gen::inRange(0, 8);
  std::vector<Cookie> cookies;
  for (int i = 0; i < count; ++i) {
    Cookie cookie;
    cookie.name = *field();
    cookie.value = *rc::gen::oneOf(rc::gen::just(std::string()), field());
    cookie.domain = *field();
    cookie.path = "/" + *rc::gen::oneOf(rc::gen::just(std::string()), field());
    // At least one second after kNow, so no cookie has expired at the moment it is written and
    // read.
    cookie.expires = kNow + std::chrono::seconds(*rc::gen::inRange(1, 1'000'000'000));
    cookie.secure = *rc::gen::arbitrary<bool>();
    cookie.http_only = *rc::gen::arbitrary<bool>();
    cookie.host_only = *rc::gen::arbitrary<bool>();
    cookies.push_back(cookie);
  }
  // Comparing the vectors checks the order of the cookies along with their fields.
  RC_ASSERT(parse_cookie_file(format_cookie_file(cookies, kNow), kNow) == cookies);
}

}  // namespace
}  // namespace orv_part_http::client

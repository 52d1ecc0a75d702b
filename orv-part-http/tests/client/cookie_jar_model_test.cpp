// Random responses setting, replacing and deleting cookies from random URLs,
// random requests, a clock that moves and the jar's file written and read
// back (its lines also ended by CR LF), checked after every turn against a
// plain list of cookies. Each
// Set-Cookie value is generated together with what it means (the date an
// Expires stands for, whether a Max-Age counts, which Domain is pending), so
// the model never parses a header itself. Only the public suffix list (is a
// name a suffix, which site owns a domain) is shared with the jar.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/test_values.hpp"
#include "orv/base/ascii.hpp"
#include "orv/http/client/cookie_jar.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_part_http::client {
namespace {

using namespace std::chrono_literals;
using orv::ascii::lowered;
using Rng = std::mt19937_64;

// Far after any real clock of the run: every cookie the model keeps is still
// alive when the jar saves and reopens its file by the system clock.
const WallTime kStart = WallTime{} + std::chrono::seconds(2'840'000'000) + 500ms;

template <class T>
const T& pick(Rng& rng, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}
bool chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }

std::string random_case(Rng& rng, std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z' && chance(rng, 0.3)) c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// White space a server may put around names, values and attributes.
std::string pad(Rng& rng) { return pick<std::string>(rng, {"", "", " ", "\t", "  ", "\xc2\xa0"}); }

// ---- dates ------------------------------------------------------------------

constexpr const char* kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Date {
  std::string text;
  std::optional<WallTime> means;
};

// A date near `now`, in one of the forms servers send or a broken one.
Date random_date(Rng& rng, WallTime now) {
  using namespace std::chrono;
  const std::vector<std::int64_t> offsets = {-86400 * 365 * 20LL, -86400, -1, 0, 1, 59, 3600, 86400 * 400LL,
                                             86400 * 365 * 100LL, 86400 * 365 * 300LL};
  std::int64_t at = duration_cast<seconds>(now.time_since_epoch()).count() + pick(rng, offsets);
  const std::int64_t clock_end = duration_cast<seconds>(WallTime::duration::max()).count();
  if (chance(rng, 0.05)) at = clock_end - std::uniform_int_distribution<int>(0, 1)(rng);
  const sys_seconds when{seconds(at)};
  const sys_days day = floor<days>(when);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> time{when - day};
  const int day_of_week = static_cast<int>(weekday{day}.iso_encoding()) - 1;
  const int y = static_cast<int>(ymd.year());
  const unsigned d = static_cast<unsigned>(ymd.day());
  const char* month = kMonths[static_cast<unsigned>(ymd.month()) - 1];
  const std::string clock = fmt::format("{:02}:{:02}:{:02}", time.hours().count(), time.minutes().count(),
                                        time.seconds().count());
  const std::string short_day = std::string(kDays[day_of_week]).substr(0, 3);
  std::optional<WallTime> means;
  // A date past the clock's end stands at its last whole second.
  if (y >= 1970 && y <= 9999) means = WallTime{} + seconds(std::min(at, clock_end));

  switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
    case 0:
      return {fmt::format("{}, {:02} {} {:04} {} GMT", short_day, d, month, y, clock), means};
    case 1:  // read through the dash replacement
      return {fmt::format("{}, {:02}-{}-{:04} {} GMT", short_day, d, month, y, clock), means};
    case 2:
      return {fmt::format("{} {} {:>2} {} {:04}", short_day, month, d, clock, y), means};
    case 3:
      if (y < 1970 || y > 2069) return {"", std::nullopt};
      return {fmt::format("{}, {:02}-{}-{:02} {} GMT", kDays[day_of_week], d, month, y % 100, clock), means};
    case 4:  // another weekday
      return {fmt::format("{}, {:02} {} {:04} {} GMT", std::string(kDays[(day_of_week + 1) % 7]).substr(0, 3), d,
                          month, y, clock),
              std::nullopt};
    case 5:  // month names are case-sensitive
      return {fmt::format("{}, {:02} {} {:04} {} GMT", short_day, d, lowered(month), y, clock), std::nullopt};
    default:
      return {pick<std::string>(rng, {"tomorrow", "0", "Sun, 31 Apr 2070 00:00:00 GMT", "\xff\xfe"}),
              std::nullopt};
  }
}

// ---- Set-Cookie values and what they mean ------------------------------------

const std::vector<std::string> kHosts = {
    "example.com", "www.example.com", "a.www.example.com", "WWW.Example.COM", "shop.example", "a.shop.example",
    "bbc.co.uk",   "www.bbc.co.uk",   "co.uk",             "github.io",       "me.github.io", "10.0.0.1",
    "[::1]",       "localhost"};
const std::vector<std::string> kPaths = {"",     "/",     "/a",      "/a/",    "/a/b",      "/a/b/c",
                                         "/ab",  "/docs", "/docs/x", "/docsx", "/a/b?x=/c", "/A"};

struct Spec {
  std::string text;
  std::optional<Cookie> cookie;  // none when the header is to be ignored
};

bool is_ip(std::string_view host) {
  return host.starts_with('[') ||
         (!host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos);
}

bool domain_match(std::string_view host, std::string_view domain) {
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.' && !is_ip(host));
}

bool path_match(std::string_view request, std::string_view cookie) {
  return request == cookie || (request.starts_with(cookie) && (cookie.ends_with('/') || request[cookie.size()] == '/'));
}

bool secure_scheme(const orv_url::Url& url) { return url.scheme() == "https" || url.scheme() == "wss"; }

Spec random_set_cookie(Rng& rng, const orv_url::Url& from, WallTime now) {
  struct Text {
    std::string text;
    bool sendable;  // no CR, LF or NUL
  };
  const std::string huge(4100, 'n');
  const Text name = pick<Text>(rng, {{"a", true},
                                     {"b", true},
                                     {"A", true},
                                     {"sid", true},
                                     {"x y", true},
                                     {"\xff\xfe", true},
                                     {"\xEF\xBB\xBF" "a", true},  // a byte order mark first
                                     {"a\x01", true},
                                     {"", true},
                                     {"a\rb", false},
                                     {huge, true}});
  const Text value = pick<Text>(rng, {{"1", true},
                                      {"2", true},
                                      {"", true},
                                      {"\"q\"", true},
                                      {"x=y", true},
                                      {"\xc2", true},
                                      {"v\tw", true},
                                      {std::string("a\0b", 3), false},
                                      {"a\nb", false},
                                      {std::string(3000, 'v'), true}});
  Spec spec;
  const bool has_equals = !chance(rng, 0.03);
  spec.text = pad(rng) + name.text + pad(rng);
  if (has_equals) spec.text += "=" + pad(rng) + value.text + pad(rng);

  const std::string host = lowered(from.host_text());
  Cookie cookie;
  cookie.name = name.text;
  cookie.value = value.text;
  cookie.domain = host;
  const std::string request_path = from.path();
  const std::size_t last = request_path.rfind('/');
  cookie.path = last == std::string::npos || last == 0 ? "/" : request_path.substr(0, last);
  std::optional<std::string> domain;
  // Whether a Max-Age counts (the last one was well formed), and its seconds.
  bool has_max_age = false;
  std::int64_t max_age = 0;

  const int attributes = std::uniform_int_distribution<int>(0, 5)(rng);
  for (int i = 0; i < attributes; ++i) {
    spec.text += ";";
    const auto attribute = [&](std::string_view key, std::string_view value_text) {
      spec.text += pad(rng) + random_case(rng, key) + pad(rng) + "=" + pad(rng) + std::string(value_text) + pad(rng);
    };
    switch (std::uniform_int_distribution<int>(0, 8)(rng)) {
      case 0: {
        const std::string path = pick<std::string>(rng, {"/", "/a", "/a/", "/a/b", "/docs", "", "a", "//x"});
        attribute("path", path);
        if (path.starts_with('/')) cookie.path = path;
        break;
      }
      case 1: {
        const std::string base = pick<std::string>(
            rng, {"example.com", "www.example.com", "com", "co.uk", "bbc.co.uk", "github.io", "me.github.io",
                  "shop.example", "10.0.0.1", "0.0.1", "localhost", "", "ex\xff.com", "example.com."});
        const std::string dots(std::uniform_int_distribution<int>(0, 2)(rng), '.');
        attribute("domain", dots + random_case(rng, base));
        if (!base.empty()) domain = base;
        break;
      }
      case 2:
        spec.text += pad(rng) + random_case(rng, "secure") + (chance(rng, 0.2) ? "=no" : "");
        cookie.secure = true;
        break;
      case 3:
        spec.text += pad(rng) + random_case(rng, "httponly") + (chance(rng, 0.2) ? "=no" : "");
        cookie.http_only = true;
        break;
      case 4: {
        const Date date = random_date(rng, now);
        attribute("expires", date.text);
        cookie.expires = date.means;
        break;
      }
      case 5: {
        struct MaxAge {
          std::string text;
          std::optional<std::int64_t> means;
        };
        const MaxAge chosen = pick<MaxAge>(rng, {{"60", 60},
                                                 {"+60", 60},
                                                 {"1", 1},
                                                 {"0", 0},
                                                 {"-1", -1},
                                                 {"86400", 86400},
                                                 {"9223372036854775807", INT64_MAX},
                                                 {"-9223372036854775808", INT64_MIN},
                                                 {"99999999999999999999", std::nullopt},
                                                 {"1e3", std::nullopt},
                                                 {"", std::nullopt},
                                                 {"+", std::nullopt},
                                                 {"0x10", std::nullopt}});
        attribute("max-age", chosen.text);
        has_max_age = chosen.means.has_value();
        max_age = chosen.means.value_or(0);
        break;
      }
      case 6:
        attribute(pick<std::string>(rng, {"samesite", "priority", "comment"}), "Lax");
        break;
      case 7:
        spec.text += pick<std::string>(rng, {"", " ", "=orphan", "unknown"});
        break;
      default: {
        // Empty values change nothing, but for Max-Age, whose earlier value they clear.
        const std::string key = pick<std::string>(rng, {"path", "domain", "max-age"});
        attribute(key, "");
        if (key == "max-age") has_max_age = false;
        break;
      }
    }
  }

  if (!has_equals || name.text.empty() || !name.sendable || !value.sendable) return spec;
  if (domain) {
    if (*domain == host) {
      // A host that is a public suffix itself keeps its cookies to itself.
      cookie.host_only = is_public_suffix(host);
    } else if (is_public_suffix(*domain) || !domain_match(host, *domain)) {
      return spec;
    } else {
      cookie.host_only = false;
    }
    cookie.domain = *domain;
  }
  if (has_max_age) {
    using std::chrono::seconds;
    const std::int64_t since = std::chrono::duration_cast<seconds>(now.time_since_epoch()).count();
    const std::int64_t end = std::chrono::duration_cast<seconds>(WallTime::duration::max()).count();
    if (max_age <= 0) {
      cookie.expires = WallTime{};
    } else if (max_age < end - since) {
      cookie.expires = now + seconds(max_age);
    } else {
      cookie.expires = std::nullopt;
    }
  }
  if (cookie.secure && !secure_scheme(from)) return spec;
  spec.cookie = std::move(cookie);
  return spec;
}

// ---- the model jar -------------------------------------------------------------

struct ModelJar {
  std::vector<Cookie> cookies;  // insertion order
  std::uint64_t next_creation = 0;

  static std::size_t bytes(const Cookie& c) { return c.name.size() + c.value.size() + c.domain.size() + c.path.size(); }
  static std::string site(const Cookie& c) { return std::string(registrable_domain(c.domain)); }

  void remove_expired(WallTime now) {
    std::erase_if(cookies, [&](const Cookie& c) { return c.expired_at(now); });
  }

  bool shadows_secure(const Cookie& c, WallTime now) const {
    return std::any_of(cookies.begin(), cookies.end(), [&](const Cookie& s) {
      return s.secure && !s.expired_at(now) && s.name == c.name &&
             (domain_match(s.domain, c.domain) || domain_match(c.domain, s.domain)) && path_match(c.path, s.path);
    });
  }

  bool store(const orv_url::Url& from, const std::vector<Spec>& specs, WallTime now) {
    bool changed = false;
    for (const Spec& spec : specs) {
      if (!spec.cookie || bytes(*spec.cookie) > kMaxCookieBytes) continue;
      Cookie cookie = *spec.cookie;
      if (!secure_scheme(from) && shadows_secure(cookie, now)) continue;
      changed = true;
      auto same = std::find_if(cookies.begin(), cookies.end(), [&](const Cookie& c) { return c.same_identity(cookie); });
      if (same != cookies.end()) {
        cookie.creation = same->creation;
        cookies.erase(same);
      } else {
        cookie.creation = next_creation++;
      }
      if (cookie.expired_at(now)) continue;
      cookies.push_back(cookie);
      const std::string owner = site(cookie);
      const auto of_site = [&] {
        return std::count_if(cookies.begin(), cookies.end(), [&](const Cookie& c) { return site(c) == owner; });
      };
      if (static_cast<std::size_t>(of_site()) > kMaxCookiesPerSite || cookies.size() > kMaxCookies) {
        remove_expired(now);
        while (static_cast<std::size_t>(of_site()) > kMaxCookiesPerSite) {
          cookies.erase(std::find_if(cookies.begin(), cookies.end(), [&](const Cookie& c) { return site(c) == owner; }));
        }
        while (cookies.size() > kMaxCookies) cookies.erase(cookies.begin());
      }
    }
    remove_expired(now);
    return changed;
  }

  std::optional<std::string> header(const orv_url::Url& to, WallTime now) const {
    const std::string host = lowered(to.host_text());
    std::vector<Cookie> chosen;
    for (const Cookie& c : cookies) {
      if (c.expired_at(now) || (c.secure && !secure_scheme(to))) continue;
      if (c.host_only ? host != c.domain : !domain_match(host, c.domain)) continue;
      if (path_match(to.path(), c.path)) chosen.push_back(c);
    }
    if (chosen.empty()) return std::nullopt;
    std::stable_sort(chosen.begin(), chosen.end(), [](const Cookie& a, const Cookie& b) {
      return a.path.size() != b.path.size() ? a.path.size() > b.path.size() : a.creation < b.creation;
    });
    std::string out;
    for (const Cookie& c : chosen) out += (out.empty() ? "" : "; ") + c.name + "=" + c.value;
    return out;
  }

  // What a reopened jar holds: the persistent cookies that fit the line
  // format, expiries in whole seconds, numbered anew in file order.
  std::vector<Cookie> saved() const {
    std::vector<Cookie> out;
    for (const Cookie& c : cookies) {
      const auto breaks = [](const std::string& field) { return field.find_first_of("\t\r\n") != std::string::npos; };
      if (!c.expires || breaks(c.name) || breaks(c.value) || breaks(c.domain) || breaks(c.path)) continue;
      Cookie copy = c;
      copy.expires = std::chrono::floor<std::chrono::seconds>(*c.expires);
      copy.creation = out.size();
      out.push_back(copy);
    }
    return out;
  }
};

std::string describe(const std::vector<Cookie>& cookies) {
  std::string out;
  for (const Cookie& c : cookies) {
    out += fmt::format("  {:?}={:?} {} {} {} {}{}{} #{}\n", c.name.substr(0, 20), c.value.substr(0, 20), c.domain,
                       c.path, c.expires ? c.expires->time_since_epoch().count() : -1, c.secure ? "s" : "",
                       c.http_only ? "h" : "", c.host_only ? "o" : "", c.creation);
  }
  return out;
}

// Equal in every field, shown shortened when not.
::testing::AssertionResult same(const std::vector<Cookie>& jar, const std::vector<Cookie>& model) {
  if (jar == model) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "jar:\n" << describe(jar) << "model:\n" << describe(model);
}

orv_url::Url random_url(Rng& rng) {
  const std::string scheme = pick<std::string>(rng, {"http", "https", "https", "wss"});
  return url(fmt::format("{}://{}{}", scheme, pick(rng, kHosts), pick(rng, kPaths)));
}

TEST(CookieJarModel, RandomResponsesAndRequestsAgreeWithAPlainList) {
  const orv::testing::TempFolder temp("orv-cookie-model");
  orv::testing::for_each_model_seed(1, 40, [&](std::uint64_t seed) {
    Rng rng(seed);
    const auto file = temp / fmt::format("cookies-{}.txt", seed);
    CookieJar jar(file);
    ModelJar model;
    WallTime now = kStart;
    std::string trail;
    for (int turn = 0; turn < 300; ++turn) {
      const int action = std::uniform_int_distribution<int>(0, 99)(rng);
      if (action < 45) {
        const orv_url::Url from = random_url(rng);
        std::vector<Spec> specs;
        HeaderList headers;
        const int count = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int i = 0; i < count; ++i) {
          if (chance(rng, 0.1)) headers.push_back({"Set-Cookie2", "z=1"});
          specs.push_back(random_set_cookie(rng, from, now));
          headers.push_back({random_case(rng, "set-cookie"), specs.back().text});
        }
        trail += fmt::format("store from {}:", from.href());
        for (const Header& h : headers) trail += fmt::format(" [{:?}]", h.value.substr(0, 120));
        trail += "\n";
        const std::string before = describe(model.cookies);
        ASSERT_EQ(jar.store_response_cookies(from, headers, now), model.store(from, specs, now))
            << "seed " << seed << "\n" << trail << before;
      } else if (action < 85) {
        const orv_url::Url to = random_url(rng);
        trail += fmt::format("request {}\n", to.href());
        ASSERT_EQ(jar.cookie_header(to, now), model.header(to, now)) << "seed " << seed << "\n"
                                                                       << trail << describe(model.cookies);
      } else if (action < 93) {
        now += pick<WallTime::duration>(rng, {0s, 1s, 30s, 61s, 3600s, 86400s * 30, 86400s * 365 * 5});
        trail += fmt::format("clock {}\n", now.time_since_epoch().count());
      } else if (action < 96) {
        trail += "remove expired\n";
        jar.remove_expired(now);
        model.remove_expired(now);
      } else if (action < 98) {
        // More cookies of one site than the jar keeps for it.
        const orv_url::Url from = url(fmt::format("https://{}/", pick(rng, kHosts)));
        std::vector<Spec> specs;
        HeaderList headers;
        for (std::size_t i = 0; i < kMaxCookiesPerSite + 5; ++i) {
          Cookie cookie;
          cookie.name = fmt::format("f{}", i);
          cookie.value = fmt::format("v{}", i);
          cookie.domain = lowered(from.host_text());
          cookie.path = "/";
          if (i % 3 == 0) cookie.expires = now + 60s;
          const std::string text = fmt::format("f{}=v{}{}", i, i, i % 3 == 0 ? "; Max-Age=60" : "");
          specs.push_back({text, cookie});
          headers.push_back({"Set-Cookie", text});
        }
        trail += fmt::format("flood from {}\n", from.href());
        ASSERT_EQ(jar.store_response_cookies(from, headers, now), model.store(from, specs, now))
            << "seed " << seed << "\n" << trail;
      } else {
        trail += "save and reopen\n";
        ASSERT_TRUE(jar.save());
        auto reopened = CookieJar::open(file);
        ASSERT_TRUE(reopened);
        ASSERT_TRUE(same((*reopened)->cookies(), model.saved())) << "seed " << seed << "\n" << trail;

        // A file cut short keeps its whole lines and no part of the cut one.
        std::string text;
        {
          std::ifstream in(file, std::ios::binary);
          text.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The same lines ended by CR LF, or saved by an editor that puts a
        // byte order mark first (one that reads a mark there as its own
        // adds none), read back the same.
        std::string crlf;
        for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        const std::string mark = "\xEF\xBB\xBF";
        const std::string marked = text.starts_with(mark) ? text : mark + text;
        for (const auto& [copy_text, edit] : {std::pair{crlf, "CR LF"}, std::pair{marked, "a mark"}}) {
          const std::filesystem::path copy = file.parent_path() / "copy.txt";
          std::ofstream(copy, std::ios::binary) << copy_text;
          auto from_copy = CookieJar::open(copy);
          ASSERT_TRUE(from_copy);
          ASSERT_TRUE(same((*from_copy)->cookies(), model.saved())) << "seed " << seed << " with " << edit << "\n"
                                                                    << trail;
        }
        if (!text.empty()) {
          const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng);
          const std::size_t whole_lines = std::count(text.begin(), text.begin() + static_cast<long>(cut), '\n');
          std::filesystem::resize_file(file, cut);
          auto cut_short = CookieJar::open(file);
          ASSERT_TRUE(cut_short);
          std::vector<Cookie> expected = model.saved();
          expected.resize(whole_lines);
          ASSERT_TRUE(same((*cut_short)->cookies(), expected)) << "seed " << seed << " cut at " << cut << "\n"
                                                               << trail;
        }
      }
      ASSERT_TRUE(same(jar.cookies(), model.cookies)) << "seed " << seed << "\n" << trail;
    }
  });
}

}  // namespace
}  // namespace orv_part_http::client

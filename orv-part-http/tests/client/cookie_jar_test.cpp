// The jar: storing, replacing, choosing and ordering cookies, and its file.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/test_values.hpp"
#include "orv/http/client/cookie_jar.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_part_http::client {
namespace {

using namespace std::chrono_literals;

// Each value gets a header of its own, in the order given. That order matters to callers, because
// cookies stored from one response are numbered and listed in header order.
HeaderList set_cookies(const std::vector<std::string_view>& values) {
  HeaderList headers;
  for (std::string_view value : values) headers.push_back({"Set-Cookie", std::string(value)});
  return headers;
}

// Stores `count` cookies named `prefix` followed by 0, 1, ... from `host`,
// one response each, oldest first.
void fill(CookieJar& jar, std::string_view host, std::string_view prefix, std::size_t count,
          std::string_view attributes = "") {
  // Every call stores at the same kNow, so what makes one cookie older than another is the order
  // of storing, not the clock. Prefix "brief", count 1 and attributes "; Max-Age=10" give the
  // single header "brief0=v; Max-Age=10".
  const orv_url::Url from = url(fmt::format("http://{}/", host));
  for (std::size_t i = 0; i < count; ++i) {
    jar.store_response_cookies(from, set_cookies({fmt::format("{}{}=v{}", prefix, i, attributes)}), kNow);
  }
}

// Compares names alone, whatever the domain or path, so cases that use it need names that are
// unique across the whole jar.
bool holds(const CookieJar& jar, std::string_view name) {
  const auto cookies = jar.cookies();
  return std::any_of(cookies.begin(), cookies.end(), [&](const Cookie& cookie) { return cookie.name == name; });
}

// Names `gone` absent from `jar` and `kept` present, for the case `name`.
void expect_names(const CookieJar& jar, const std::vector<std::string>& gone, const std::vector<std::string>& kept,
                  std::string_view name) {
  for (const std::string& cookie : gone) EXPECT_FALSE(holds(jar, cookie)) << name << ": " << cookie;
  for (const std::string& cookie : kept) EXPECT_TRUE(holds(jar, cookie)) << name << ": " << cookie;
}

TEST(CookieJar, SendsLongerPathsFirstThenOlderCookies) {
  CookieJar jar;
  // Without a Path, x takes the folder of the URL that set it, /a/b. The header for /a/b/x
  // therefore starts with x, though y was stored first; y and z share /a and fall back to creation
  // order.
  EXPECT_TRUE(jar.store_response_cookies(url("http://h.example/a/b/c"),
                                         set_cookies({"y=2; Path=/a", "x=1", "z=3; Path=/a"}), kNow));
  EXPECT_EQ(jar.cookie_header(url("http://h.example/a/b/x"), kNow), "x=1; y=2; z=3");
  // The path /a/b of x does not cover /a, so x is left out here.
  EXPECT_EQ(jar.cookie_header(url("http://h.example/a"), kNow), "y=2; z=3");
  EXPECT_EQ(jar.cookie_header(url("http://other.example/"), kNow), std::nullopt);

  // A replaced cookie keeps its creation number and so its place.
  jar.store_response_cookies(url("http://h.example/a/b/c"), set_cookies({"y=new; Path=/a"}), kNow);
  EXPECT_EQ(jar.cookie_header(url("http://h.example/a"), kNow), "y=new; z=3");
}

TEST(CookieJar, HeaderNamesAreMatchedWithoutCaseAndBadValuesAreSkippedAlone) {
  CookieJar jar;
  HeaderList headers = {{"SET-COOKIE", "a=1"}, {"set-cookie", "junk"}, {"Set-Cookie2", "b=2"},
                        {"Set-Cookie", "c=3"}};
  // True means that at least one header changed the jar: "junk" has no equals sign and Set-Cookie2
  // is another header, yet a and c are still stored.
  EXPECT_TRUE(jar.store_response_cookies(url("http://h.example/"), headers, kNow));
  EXPECT_EQ(jar.cookie_header(url("http://h.example/"), kNow), "a=1; c=3");
  // A cookie without a name is refused, and as nothing else came with it the call reports no
  // change.
  EXPECT_FALSE(jar.store_response_cookies(url("http://h.example/"), {{"set-cookie", "=x"}}, kNow));
}

TEST(CookieJar, HostOnlyAndDomainCookiesReachDifferentHosts) {
  CookieJar jar;
  jar.store_response_cookies(url("http://shop.example/"),
                             set_cookies({"host=1", "wide=2; Domain=shop.example"}), kNow);
  // Without a Domain the cookie "host" belongs to shop.example alone, while "wide" also reaches
  // its subdomains. Upper case in the request's host makes no difference.
  EXPECT_EQ(jar.cookie_header(url("http://shop.example/"), kNow), "host=1; wide=2");
  EXPECT_EQ(jar.cookie_header(url("http://www.shop.example/"), kNow), "wide=2");
  EXPECT_EQ(jar.cookie_header(url("http://www.SHOP.example/"), kNow), "wide=2");
}

TEST(CookieJar, SupercookiesForAPublicSuffixAreRefused) {
  CookieJar jar;
  // co.uk is a suffix under which unrelated parties register names, so a cookie accepted for it
  // would be sent to all of them. The header is dropped, not narrowed to the host that sent it.
  EXPECT_FALSE(jar.store_response_cookies(url("http://www.bbc.co.uk/"),
                                          set_cookies({"track=1; Domain=co.uk"}), kNow));
  EXPECT_EQ(jar.cookie_header(url("http://www.other.co.uk/"), kNow), std::nullopt);
  EXPECT_TRUE(jar.cookies().empty());
}

TEST(CookieJar, ExpiryByDateAndMaxAgeAndDeletion) {
  CookieJar jar;
  jar.store_response_cookies(
      url("https://h.example/"),
      set_cookies({"dated=1; Expires=Wed, 01 Jan 2070 00:00:00 GMT", "aged=2; Max-Age=60", "gone=3",
                   "past=4; Expires=Sun, 06 Nov 1994 08:49:37 GMT"}),
      kNow);
  EXPECT_EQ(jar.cookie_header(url("https://h.example/"), kNow), "dated=1; aged=2; gone=3");
  // A lifetime excludes its last instant: with Max-Age=60 the cookie "aged" is already withheld at
  // exactly kNow + 60s.
  EXPECT_EQ(jar.cookie_header(url("https://h.example/"), kNow + 60s), "dated=1; gone=3");

  // A deleting header removes the cookie of the same name, domain and path only.
  jar.store_response_cookies(url("https://h.example/"),
                             set_cookies({"gone=x; Max-Age=0", "dated=x; Path=/p; Max-Age=0"}), kNow);
  // The stored "dated" has path "/", so the deletion for /p misses it. "aged" is back because this
  // asks at kNow again: building a header for a later time filters out expired cookies but does
  // not remove them.
  EXPECT_EQ(jar.cookie_header(url("https://h.example/"), kNow), "dated=1; aged=2");

  // Storing sweeps what has expired since.
  jar.store_response_cookies(url("https://h.example/"), {}, kNow + 61s);
  // Even a response without headers triggers the sweep. "aged" ended at 60s, which leaves one
  // cookie.
  ASSERT_EQ(jar.cookies().size(), 1u);
  EXPECT_EQ(jar.cookies()[0].name, "dated");
}

TEST(CookieJar, TheListKeepsInsertionOrderThroughReplacementAndExpiry) {
  CookieJar jar;
  // Puts the list order into one string, so that each step below is a single comparison.
  const auto names = [&] {
    std::string out;
    for (const Cookie& cookie : jar.cookies()) out += cookie.name + " ";
    return out;
  };
  // The five cookies get creation numbers 0 to 4, in header order.
  jar.store_response_cookies(url("http://h.example/"),
                             set_cookies({"a=1", "b=2; Max-Age=10", "c=3", "d=4; Max-Age=20", "e=5"}), kNow);
  EXPECT_EQ(names(), "a b c d e ");
  // A replaced cookie moves to the end of the list but keeps its creation number.
  jar.store_response_cookies(url("http://h.example/"), set_cookies({"b=new; Max-Age=30", "a=x; Path=/p"}), kNow);
  EXPECT_EQ(names(), "a c d e b a ");
  // b is now fifth in the list but still number 1. The a for /p differs in path from the first a,
  // so it is a new cookie and takes 5, the next free number; replacing b used none up.
  EXPECT_EQ(jar.cookies()[4].creation, 1u);
  EXPECT_EQ(jar.cookies()[5].creation, 5u);
  jar.store_response_cookies(url("http://h.example/"), set_cookies({"c=gone; Max-Age=0"}), kNow);
  EXPECT_EQ(names(), "a d e b a ");
  // d ends at exactly 20s and goes. b stays because its replacement brought a new lifetime of 30s;
  // the first one would have ended at 10s.
  jar.remove_expired(kNow + 20s);
  EXPECT_EQ(names(), "a e b a ");
  jar.store_response_cookies(url("http://h.example/"), {}, kNow + 30s);
  EXPECT_EQ(names(), "a e a ");
}

TEST(CookieJar, PastABoundExpiredCookiesGoFirstThenTheLongestStoredOfTheSiteOrTheJar) {
  const auto full_jar = [](CookieJar& jar) {
    // Every site is filled to its own bound, so the jar reaches its total at the same time. A
    // cookie from a further site then breaks only the jar's bound. Names such as s59_49 below rely
    // on 60 sites of 50, so they have to follow if the constants change.
    for (std::size_t site = 0; site < kMaxCookies / kMaxCookiesPerSite; ++site) {
      fill(jar, fmt::format("site{}.example", site), fmt::format("s{}_", site), kMaxCookiesPerSite);
    }
  };
  struct Case {
    const char* name;
    std::function<void(CookieJar&)> fill;
    std::string from;  // the host of the response that follows
    // Applied in order within one response. In the replacement case "c0=again" first moves c0 to
    // the end of the list, so when "new" makes 51 the longest stored is c1.
    std::vector<std::string_view> set_cookies;
    // The time of the last response. Cases with a Max-Age=10 cookie use kNow + 20s, when it has
    // expired but no sweep has yet removed it.
    WallTime when;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
    std::size_t size;
  };
  const Case cases[] = {
      {"a site's hosts share its bound, and only its longest stored goes",
       [](CookieJar& jar) {
         // Stored first, these are the oldest in the jar. That o0 survives shows that a site over
         // its bound gives up only its own cookies: 25 + 25 + 1 is one over 50, a0 goes, and 10 +
         // 50 remain.
         fill(jar, "other.example", "o", 10);
         fill(jar, "a.shop.example", "a", 25);
         fill(jar, "b.shop.example", "b", 25);
       },
       "shop.example", {"new=1"}, kNow, {"a0"}, {"o0", "a1", "b0", "new"}, 60},
      {"a site at its bound keeps all", [](CookieJar& jar) { fill(jar, "h.example", "c", 49); },
       "www.h.example", {"new=1"}, kNow, {}, {"c0", "new"}, 50},
      {"expired cookies go before the site's longest stored",
       [](CookieJar& jar) {
         // 49 lasting cookies and a brief one fill the site exactly. By the time of the response
         // the brief one has expired, and its removal alone makes room for "new", so c0 stays.
         fill(jar, "h.example", "c", 49);
         fill(jar, "h.example", "brief", 1, "; Max-Age=10");
       },
       "h.example", {"new=1"}, kNow + 20s, {"brief0"}, {"c0", "new"}, 50},
      {"a replaced cookie counts as newly stored", [](CookieJar& jar) { fill(jar, "h.example", "c", 50); },
       "h.example", {"c0=again", "new=1"}, kNow, {"c1"}, {"c0", "c2", "new"}, 50},
      {"IP addresses are sites of their own", [](CookieJar& jar) { fill(jar, "10.0.0.1", "c", 50); },
       "20.0.0.1", {"new=1"}, kNow, {}, {"c0", "new"}, 51},
      {"the jar's bound evicts its longest stored cookie, of any site", full_jar,
       "new.example", {"new=1"}, kNow, {"s0_0"}, {"s0_1", "s59_49", "new"}, kMaxCookies},
      {"expired cookies of any site go before the jar's longest stored",
       [&](CookieJar& jar) {
         full_jar(jar);
         // The replacement moves s30_0 to the end of the list, which makes it the most recently
         // stored. It can then be the one to go only because it has expired; by age it would have
         // been s0_0.
         fill(jar, "site30.example", "s30_", 1, "; Max-Age=10");  // replaces s30_0
       },
       "new.example", {"new=1"}, kNow + 20s, {"s30_0"}, {"s0_0", "new"}, kMaxCookies},
  };
  for (const Case& c : cases) {
    // A new jar for each case, since the bounds count whatever is already stored.
    CookieJar jar;
    c.fill(jar);
    EXPECT_TRUE(jar.store_response_cookies(url(fmt::format("http://{}/", c.from)), set_cookies(c.set_cookies),
                                           c.when))
        << c.name;
    EXPECT_EQ(jar.cookies().size(), c.size) << c.name;
    expect_names(jar, c.gone, c.kept, c.name);
  }
}

TEST(CookieJar, ACookieLargerThanTheBoundIsIgnoredWhole) {
  // Name, value, domain and path of "c=...", from h.example at "/".
  const std::string fits(kMaxCookieBytes - std::string_view("c" "h.example" "/").size(), 'x');
  // Name, domain and path take 1 + 9 + 1 = 11 bytes, so `fits` brings the total to exactly
  // kMaxCookieBytes and this is one byte more.
  const std::string over = fits + 'x';
  struct Case {
    const char* name;
    std::string set_cookie;
    // What storing returns: false when the oversized header left the jar as it was.
    bool changed;
    std::string value;
  };
  const Case cases[] = {
      {"at the bound, it replaces", "c=" + fits, true, fits},
      {"past it, it does not replace", "c=" + over, false, "old"},
      {"nor delete", "c=" + over + "; Max-Age=0", false, "old"},
      {"its path counts too", "c=v; Path=/" + over, false, "old"},
  };
  // Each case starts from a small "c=old" at the same domain and path, so a header that was
  // wrongly obeyed would show as a changed value, a missing cookie or a second one.
  for (const Case& c : cases) {
    CookieJar jar;
    jar.store_response_cookies(url("http://h.example/"), set_cookies({"c=old"}), kNow);
    EXPECT_EQ(jar.store_response_cookies(url("http://h.example/"), set_cookies({c.set_cookie}), kNow), c.changed)
        << c.name;
    const auto cookies = jar.cookies();
    ASSERT_EQ(cookies.size(), 1u) << c.name;
    EXPECT_EQ(cookies[0].value, c.value) << c.name;
  }
}

TEST(CookieJar, AnUnencryptedResponseLeavesSecureCookiesAlone) {
  // The jar holds the secure cookie "sid=secret", set by https://shop.example/
  // for `/account`; then `from` answers with `set_cookie`.
  struct Case {
    const char* name;
    const char* from;
    const char* set_cookie;
    // Asked over https, because a secure cookie is withheld from http and its survival could not
    // be seen there.
    const char* secure_header;  // what https://shop.example/account/x then carries
    // Zero except in the expiry case, where 61s is just past the secure cookie's Max-Age=60.
    // Nothing is stored in between, so the expired cookie is still in the jar when the plain one
    // arrives.
    std::chrono::seconds later{0};  // when `from` answers
  };
  // A cookie for /account/x would not overwrite the one for /account, but its longer path would
  // put it first in the header, so it is refused as well. The subdomain case names the same domain
  // and path as the secure cookie and so aims at that very cookie.
  const Case cases[] = {
      {"replacing it", "http://shop.example/account", "sid=forged; Path=/account", "sid=secret"},
      {"deleting it", "http://shop.example/account", "sid=; Path=/account; Max-Age=0", "sid=secret"},
      {"standing in front of it", "http://shop.example/account", "sid=forged; Path=/account/x", "sid=secret"},
      {"from a subdomain", "http://www.shop.example/", "sid=forged; Domain=shop.example; Path=/account",
       "sid=secret"},
      {"another name is stored", "http://shop.example/", "theme=dark", "sid=secret; theme=dark"},
      {"a path beside it is stored", "http://shop.example/", "sid=plain; Path=/help", "sid=secret"},
      {"an encrypted response replaces it", "https://shop.example/account", "sid=new; Path=/account",
       "sid=new"},
      {"once it has expired, unswept, a plain cookie takes its place", "http://shop.example/account",
       "sid=plain; Path=/account", "sid=plain", 61s},
  };
  for (const Case& c : cases) {
    CookieJar jar;
    ASSERT_TRUE(jar.store_response_cookies(
        url("https://shop.example/account"),
        set_cookies({"sid=secret; Secure; Domain=shop.example; Path=/account; Max-Age=60"}), kNow));
    jar.store_response_cookies(url(c.from), set_cookies({c.set_cookie}), kNow + c.later);
    EXPECT_EQ(jar.cookie_header(url("https://shop.example/account/x"), kNow + c.later), c.secure_header)
        << c.name;
  }
}

class CookieJarFile : public ::testing::Test {
 protected:
  // Must stay declared before folder_, which is built from it: members are initialised in the
  // order of their declaration.
  const orv::testing::TempFolder temp_{"orv-cookie-jar"};
  const std::filesystem::path folder_ = temp_ / "jar";  // missing until a save makes it
};

TEST_F(CookieJarFile, SurvivesARestart) {
  const auto path = folder_ / "nested" / "cookies.txt";
  {
    // A path with no file yet, and not even its folders, opens without an error; the save below
    // creates both missing levels.
    auto jar = CookieJar::open(path);
    ASSERT_TRUE(jar);
    // No time is passed here or when reading back, so the lifetimes of an hour only need to
    // outlast the test.
    ASSERT_TRUE((*jar)->store_response_cookies(
        url("https://a.shop.example/p/q"),
        set_cookies({"sid=abc; Max-Age=3600; Secure; HttpOnly", "wide=1; Domain=shop.example; Max-Age=3600",
                     "session=only"})));
    ASSERT_TRUE((*jar)->save());
  }
  auto reopened = CookieJar::open(path);
  ASSERT_TRUE(reopened);
  // Both cookies took the path /p from the URL, so their order here comes from creation order,
  // which the file has preserved.
  EXPECT_EQ((*reopened)->cookie_header(url("https://a.shop.example/p/x")), "sid=abc; wide=1");
  // sid was set without a Domain and stays with a.shop.example. Over http, in the next check, its
  // Secure flag holds it back even there.
  EXPECT_EQ((*reopened)->cookie_header(url("https://b.shop.example/p")), "wide=1");
  EXPECT_EQ((*reopened)->cookie_header(url("http://a.shop.example/p")), "wide=1");

  const auto cookies = (*reopened)->cookies();
  // "session" has no expiry and was never written, so two remain.
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_TRUE(cookies[0].secure && cookies[0].http_only && cookies[0].host_only);
  EXPECT_FALSE(cookies[1].secure || cookies[1].http_only || cookies[1].host_only);
}

TEST_F(CookieJarFile, ACookieKeptForEverSurvivesARestart) {
  // Servers write "for ever" as the last day of 9999, past what the clock
  // holds: the cookie is still a lasting one.
  const auto path = folder_ / "cookies.txt";
  {
    CookieJar jar(path);
    jar.store_response_cookies(url("https://h.example/"),
                               set_cookies({"remember=me; Expires=Fri, 31 Dec 9999 23:59:59 GMT"}), kNow);
    ASSERT_TRUE(jar.save());
  }
  auto reopened = CookieJar::open(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ((*reopened)->cookie_header(url("https://h.example/")), "remember=me");
}

TEST_F(CookieJarFile, WritesSixFieldsPrivatelyAndLeavesNoPartialFile) {
  const auto path = folder_ / "cookies.txt";
  CookieJar jar(path);
  jar.store_response_cookies(url("https://h.example/"),
                             set_cookies({"a=1; Expires=Wed, 01 Jan 2070 00:00:00 GMT; Secure",
                                          "tab=x\ty; Max-Age=60", "session=1"}),
                             kNow);
  ASSERT_TRUE(jar.save());
  // The fields are name, value, domain, path, expiry and flags, separated by tabs. The expiry is
  // in seconds since 1970, here the start of 2070; the flags are s for Secure and o for host-only.
  // "tab" is left out because its value holds the separator, "session" because it has no expiry.
  EXPECT_EQ(orv::testing::file_contents(path), "a\t1\th.example\t/\t3155760000\tso\n");
  // Skipped in the file, still sent.
  EXPECT_EQ(jar.cookie_header(url("https://h.example/"), kNow), "a=1; tab=x\ty; session=1");

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask keeps only the permission bits. Cookies can stand for a login, so the file is open to
  // its owner alone, and so is the folder that the save created.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename(), "cookies.txt");
  }
}

TEST_F(CookieJarFile, AJarBehindALinkIsSavedWhereTheLinkLeads) {
  const auto elsewhere = temp_ / "dotfiles";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(folder_);
  const auto path = folder_ / "cookies.txt";
  // A relative target is resolved from the link's own folder, so this leads to dotfiles beside it.
  // The file there does not exist yet: the save has to follow a dangling link.
  std::filesystem::create_symlink("../dotfiles/cookies.txt", path);
  CookieJar jar(path);
  jar.store_response_cookies(url("https://h.example/"),
                             set_cookies({"a=1; Expires=Wed, 01 Jan 2070 00:00:00 GMT"}), kNow);
  ASSERT_TRUE(jar.save());
  // Renaming a temporary file onto `path` itself would have replaced the link with a plain file.
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(orv::testing::file_contents(elsewhere / "cookies.txt"), "a\t1\th.example\t/\t3155760000\to\n");
  // Both folders are checked, since a temporary file could have been left in either: one should
  // hold just the link, the other just the cookies.
  for (const auto& folder : {folder_, elsewhere}) {
    const auto files = std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1) << folder << ": no temporary left";
  }
}

TEST_F(CookieJarFile, DeletingTheLastPersistentCookieEmptiesTheFile) {
  const auto path = folder_ / "cookies";
  CookieJar jar(path);
  jar.store_response_cookies(url("http://h.example/"), set_cookies({"a=1; Max-Age=600"}));
  ASSERT_TRUE(jar.save());
  EXPECT_FALSE(orv::testing::file_contents(path).empty());
  // Same name, host and default path "/", so this deletes the stored cookie. The save must still
  // write with nothing left to keep, or the old line would bring the cookie back at the next open.
  jar.store_response_cookies(url("http://h.example/"), set_cookies({"a=1; Max-Age=0"}));
  ASSERT_TRUE(jar.save());
  EXPECT_EQ(orv::testing::file_contents(path), "");
}

TEST_F(CookieJarFile, SkipsMalformedLinesAndRefusesAnUnreadableFile) {
  std::filesystem::create_directories(folder_);
  const auto path = folder_ / "cookies.txt";
  // The lines fail for different reasons: a field missing, an unknown flag, a path without a
  // slash, an expiry long past or not a number, a CR or NUL inside a field. The NUL line gives its
  // length, 32, because a view made from the bare literal would end at the NUL; its literal is
  // split so that "\0" and "2" are not read as one octal escape.
  std::ofstream(path) << "ok\t1\th.example\t/\t3155760000\t\n"
                      << "short\t1\th.example\t/\t3155760000\n"
                      << "flags\t1\th.example\t/\t3155760000\tx\n"
                      << "path\t1\th.example\tnoslash\t3155760000\t\n"
                      << "old\t1\th.example\t/\t10\t\n"
                      << "num\t1\th.example\t/\t12ab\t\n"
                      << "cr\t1\r2\th.example\t/\t3155760000\t\n"
                      << "crpath\t1\th.example\t/\r\t3155760000\t\n"
                      << std::string_view("nul\t1\0""2\th.example\t/\t3155760000\t\n", 32)
                      << "\n"
                      // The clock's last whole second, which a date can give, and one past it.
                      << "last\t1\th.example\t/\t9223372036\t\n"
                      << "past\t1\th.example\t/\t9223372037\t\n"
                      // Cut short in its flags, "o" lost: read, it would reach every subdomain.
                      << "cut\t1\th.example\t/\t3155760000\t";
  auto jar = CookieJar::open(path);
  ASSERT_TRUE(jar);
  // Asked from a subdomain over http, where host-only and secure cookies are withheld. "ok" and
  // "last" have empty flags and so appear, as would "short" or "flags" if they were read with
  // their flags taken as empty.
  EXPECT_EQ((*jar)->cookie_header(url("http://sub.h.example/")), "ok=1; last=1");

  auto unreadable = CookieJar::open(folder_);  // a folder cannot be read as a file
  ASSERT_FALSE(unreadable);
  EXPECT_NE(unreadable.error().message.find("cannot read cookie file"), std::string::npos);
}

// A file whose lines end in CR LF, as an editor or a copy on another system
// may leave it, keeps every cookie and flag: no field can hold a CR.
TEST_F(CookieJarFile, LinesEndedByACarriageReturnAndLineFeedAreReadWhole) {
  std::filesystem::create_directories(folder_);
  const auto path = folder_ / "cookies.txt";
  // Only one CR directly before the LF belongs to the line end. "two" keeps a second CR in its
  // flags and is dropped; "cut" has no LF at all and counts as cut short.
  std::ofstream(path, std::ios::binary) << "sid\tabc\th.example\t/\t3155760000\tsho\r\n"
                                        << "wide\t1\th.example\t/\t3155760000\t\r\n"
                                        << "mixed\t2\th.example\t/\t3155760000\t\n"
                                        << "two\t3\th.example\t/\t3155760000\t\r\r\n"
                                        << "cut\t4\th.example\t/\t3155760000\t\r";
  auto jar = CookieJar::open(path);
  ASSERT_TRUE(jar);
  EXPECT_EQ((*jar)->cookie_header(url("https://h.example/")), "sid=abc; wide=1; mixed=2");
  // sid is missing here because its flags s and o were read: it is secure and bound to h.example.
  EXPECT_EQ((*jar)->cookie_header(url("http://sub.h.example/")), "wide=1; mixed=2");
  const auto cookies = (*jar)->cookies();
  ASSERT_EQ(cookies.size(), 3u);
  EXPECT_TRUE(cookies[0].secure && cookies[0].http_only && cookies[0].host_only);
  // Saved again with the jar's own line ends.
  ASSERT_TRUE((*jar)->save());
  EXPECT_EQ(orv::testing::file_contents(path).find('\r'), std::string::npos);
}

// Editors on Windows often save UTF-8 with a byte order mark. Before the
// first line it marks the encoding and is no part of the first name; a name
// a server sent may itself begin with one, and comes back whole.
TEST_F(CookieJarFile, AByteOrderMarkBeforeTheFirstLineIsNoPartOfItsName) {
  std::filesystem::create_directories(folder_);
  const auto path = folder_ / "cookies.txt";
  // The three bytes that encode U+FEFF in UTF-8.
  const std::string mark = "\xEF\xBB\xBF";
  const std::string a = "sid\tabc\th.example\t/\t3155760000\t\n", b = "b\t2\th.example\t/\t3155760000\t\n";
  const struct {
    const char* name;
    std::string text;
    std::string header;
  } cases[] = {
      {"an editor's mark", mark + a + b, "sid=abc; b=2"},
      {"an editor's mark before a name beginning with one", mark + mark + a + b, mark + "sid=abc; b=2"},
      {"a mark inside the file", a + mark + b, "sid=abc; " + mark + "b=2"},
  };
  // Opening the stream truncates the file, so each case replaces the text of the one before. The
  // second case shows that just one mark is dropped: the other stays as part of the name.
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    auto jar = CookieJar::open(path);
    ASSERT_TRUE(jar) << c.name;
    EXPECT_EQ((*jar)->cookie_header(url("http://h.example/")), c.header) << c.name;
  }

  const auto from_server = folder_ / "from-server.txt";
  {
    CookieJar jar(from_server);
    // Stored first, this cookie becomes the first line of the file, where its own leading bytes
    // could be mistaken for an editor's mark. Saving and opening must agree on how to tell them
    // apart.
    jar.store_response_cookies(url("http://h.example/"), set_cookies({mark + "odd=1; Max-Age=600", "b=2; Max-Age=600"}));
    ASSERT_TRUE(jar.save());
  }
  auto reopened = CookieJar::open(from_server);
  ASSERT_TRUE(reopened);
  EXPECT_EQ((*reopened)->cookie_header(url("http://h.example/")), mark + "odd=1; b=2");
}

TEST_F(CookieJarFile, AFileWithMoreCookiesThanTheBoundsKeepsItsLastLines) {
  std::filesystem::create_directories(folder_);
  const auto path = folder_ / "cookies.txt";
  struct Case {
    const char* name;
    std::size_t sites;
    std::size_t per_site;
    std::size_t size;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
  };
  // The names sit on either side of the cut. Of 60 lines for one site the first 10 go, s0_0 to
  // s0_9. Of 61 * 50 = 3050 lines the first 50 go, which is all of site0, so s1_0 is the oldest
  // left.
  const Case cases[] = {
      {"one site past its bound", 1, 60, 50, {"s0_9"}, {"s0_10", "s0_59"}},
      {"the jar past its bound", 61, 50, kMaxCookies, {"s0_49"}, {"s1_0", "s60_49"}},
  };
  for (const Case& c : cases) {
    {
      // The inner scope closes the file, and so flushes it, before the jar reads it.
      std::ofstream file(path);
      for (std::size_t site = 0; site < c.sites; ++site) {
        for (std::size_t i = 0; i < c.per_site; ++i) {
          file << fmt::format("s{}_{}\tv\tsite{}.example\t/\t3155760000\t\n", site, i, site);
        }
      }
    }
    auto jar = CookieJar::open(path);
    ASSERT_TRUE(jar) << c.name;
    EXPECT_EQ((*jar)->cookies().size(), c.size) << c.name;
    expect_names(**jar, c.gone, c.kept, c.name);
  }
}

TEST_F(CookieJarFile, ALaterLineForTheSameCookieReplacesTheEarlier) {
  std::filesystem::create_directories(folder_);
  const auto path = folder_ / "cookies.txt";
  std::ofstream(path) << "a\t1\th.example\t/\t3155760000\t\n"
                      << "b\t2\th.example\t/\t3155760000\t\n"
                      << "a\t3\th.example\t/\t3155760000\t\n";
  auto jar = CookieJar::open(path);
  ASSERT_TRUE(jar);
  const auto cookies = (*jar)->cookies();
  ASSERT_EQ(cookies.size(), 2u);
  // Reading follows the rule for storing: the replacement goes last in the list, which decides
  // eviction, but keeps the earlier creation number, which decides its place in the header.
  EXPECT_EQ(cookies[1].value, "3") << "moved to the end of the list";
  EXPECT_EQ((*jar)->cookie_header(url("http://h.example/")), "a=3; b=2") << "with the first line's creation number";
}

// A FIFO would block a plain open() for ever. Mode 000 cannot stop root, so
// that case is skipped there with a message while the others still run.
TEST_F(CookieJarFile, FilesThatCannotBeReadAreRefusedWithoutBlocking) {
  std::filesystem::create_directories(folder_);
  const auto path = folder_ / "cookies.txt";
  struct Case {
    const char* name;
    // Returns void because ASSERT_* needs that. A failed assertion inside ends only this function,
    // not the test around it.
    std::function<void()> plant;
    std::string reason;
    bool needs_unprivileged_user;
  };
  const Case cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file", false},
      {"folder", [&] { std::filesystem::create_directory(path); }, "not a regular file", false},
      {"mode 000", [&] {
         // The line itself is valid, so the mode is the only thing that can make the open fail.
         std::ofstream(path) << "a\t1\th.example\t/\t3155760000\t\n";
         std::filesystem::permissions(path, std::filesystem::perms::none);
       }, "Permission denied", true},
      {"larger than a jar ever writes", [&] {
         std::ofstream{path};
         // One byte past the limit. Only the length is set, so the refusal does not depend on any
         // content.
         std::filesystem::resize_file(path, kMaxCookieFileBytes + 1);  // sparse: costs no disk
       }, fmt::format("larger than {} bytes", kMaxCookieFileBytes), false},
  };
  for (const Case& c : cases) {
    // Moves on to the next case instead of using GTEST_SKIP, which would end the whole test.
    if (c.needs_unprivileged_user && ::geteuid() == 0) {
      std::cout << "[ SKIPPED  ] case \"" << c.name << "\": root reads any file whatever its mode\n";
      continue;
    }
    // Clears what the previous case planted, whatever its kind; mkfifo, for one, fails if the path
    // already exists.
    std::filesystem::remove_all(path);
    c.plant();
    const auto jar = CookieJar::open(path);
    ASSERT_FALSE(jar) << c.name;
    EXPECT_EQ(jar.error().message, "cannot read cookie file " + path.string() + ": " + c.reason) << c.name;
  }
}

TEST_F(CookieJarFile, ConcurrentSavesLeaveOneCompleteSnapshot) {
  const auto path = folder_ / "cookies.txt";
  CookieJar jar(path);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop goes on changing it. The jar is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // Thread and index make each name unique, so nothing is replaced. The 4 * 10 = 40 cookies
        // stay under the site's bound of 50, so nothing is evicted either.
        const std::string value = fmt::format("c{}_{}=v; Max-Age=600", t, i);
        if (jar.store_response_cookies(url("http://h.example/"), {{"Set-Cookie", value}})) {
          (void)jar.save();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The results of the saves inside the threads are dropped; this one, after all have finished, is
  // the one that has to succeed and to hold all 40.
  ASSERT_TRUE(jar.save());
  auto reopened = CookieJar::open(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ((*reopened)->cookies().size(), 40u);
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename(), "cookies.txt");
  }
}

TEST_F(CookieJarFile, AFailedSaveReportsAndLeavesNothingBehind) {
  // A folder where the file should be: the rename over it fails even for root.
  const auto path = folder_ / "cookies.txt";
  // The folder has content, so a save that cleared the way by removing it would be noticed below.
  std::filesystem::create_directories(path / "inside");
  // Constructed directly, because open() refuses a path that is a folder.
  CookieJar jar(path);
  jar.store_response_cookies(url("http://h.example/"), set_cookies({"a=1; Max-Age=600"}));
  const auto saved = jar.save();
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().message.find("cannot save cookie file"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(path / "inside"));
  // The temporary file has to be removed on the failing path too, which leaves only the planted
  // folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename(), "cookies.txt");
  }
}

}  // namespace
}  // namespace orv_part_http::client

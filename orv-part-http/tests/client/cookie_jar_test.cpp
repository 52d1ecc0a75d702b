// The jar: storing, replacing, choosing and ordering cookies, and its file.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "orv/http/client/cookie_jar.hpp"

namespace orv_part_http::client {
namespace {

using namespace std::chrono_literals;

orv_url::Url url(std::string_view text) { return *orv_url::Url::parse(text); }

HeaderList set_cookies(std::initializer_list<std::string_view> values) {
  HeaderList headers;
  for (std::string_view value : values) headers.push_back({"Set-Cookie", std::string(value)});
  return headers;
}

const WallTime kNow = WallTime{} + std::chrono::seconds(1'700'000'000);

TEST(CookieJar, SendsLongerPathsFirstThenOlderCookies) {
  CookieJar jar;
  EXPECT_TRUE(jar.store_response_cookies(url("http://h.example/a/b/c"),
                                         set_cookies({"y=2; Path=/a", "x=1", "z=3; Path=/a"}), kNow));
  EXPECT_EQ(jar.cookie_header(url("http://h.example/a/b/x"), kNow), "x=1; y=2; z=3");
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
  EXPECT_TRUE(jar.store_response_cookies(url("http://h.example/"), headers, kNow));
  EXPECT_EQ(jar.cookie_header(url("http://h.example/"), kNow), "a=1; c=3");
  EXPECT_FALSE(jar.store_response_cookies(url("http://h.example/"), {{"set-cookie", "=x"}}, kNow));
}

TEST(CookieJar, HostOnlyAndDomainCookiesReachDifferentHosts) {
  CookieJar jar;
  jar.store_response_cookies(url("http://shop.example/"),
                             set_cookies({"host=1", "wide=2; Domain=shop.example"}), kNow);
  EXPECT_EQ(jar.cookie_header(url("http://shop.example/"), kNow), "host=1; wide=2");
  EXPECT_EQ(jar.cookie_header(url("http://www.shop.example/"), kNow), "wide=2");
  EXPECT_EQ(jar.cookie_header(url("http://www.SHOP.example/"), kNow), "wide=2");
}

TEST(CookieJar, SupercookiesForAPublicSuffixAreRefused) {
  CookieJar jar;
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
  EXPECT_EQ(jar.cookie_header(url("https://h.example/"), kNow + 60s), "dated=1; gone=3");

  // A deleting header removes the cookie of the same name, domain and path only.
  jar.store_response_cookies(url("https://h.example/"),
                             set_cookies({"gone=x; Max-Age=0", "dated=x; Path=/p; Max-Age=0"}), kNow);
  EXPECT_EQ(jar.cookie_header(url("https://h.example/"), kNow), "dated=1; aged=2");

  // Storing sweeps what has expired since.
  jar.store_response_cookies(url("https://h.example/"), {}, kNow + 61s);
  ASSERT_EQ(jar.cookies().size(), 1u);
  EXPECT_EQ(jar.cookies()[0].name, "dated");
}

TEST(CookieJar, TheListKeepsInsertionOrderThroughReplacementAndExpiry) {
  CookieJar jar;
  const auto names = [&] {
    std::string out;
    for (const Cookie& cookie : jar.cookies()) out += cookie.name + " ";
    return out;
  };
  jar.store_response_cookies(url("http://h.example/"),
                             set_cookies({"a=1", "b=2; Max-Age=10", "c=3", "d=4; Max-Age=20", "e=5"}), kNow);
  EXPECT_EQ(names(), "a b c d e ");
  // A replaced cookie moves to the end of the list but keeps its creation number.
  jar.store_response_cookies(url("http://h.example/"), set_cookies({"b=new; Max-Age=30", "a=x; Path=/p"}), kNow);
  EXPECT_EQ(names(), "a c d e b a ");
  EXPECT_EQ(jar.cookies()[4].creation, 1u);
  EXPECT_EQ(jar.cookies()[5].creation, 5u);
  jar.store_response_cookies(url("http://h.example/"), set_cookies({"c=gone; Max-Age=0"}), kNow);
  EXPECT_EQ(names(), "a d e b a ");
  jar.remove_expired(kNow + 20s);
  EXPECT_EQ(names(), "a e b a ");
  jar.store_response_cookies(url("http://h.example/"), {}, kNow + 30s);
  EXPECT_EQ(names(), "a e a ");
}

class CookieJarFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("orv-cookie-jar-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder_;
};

TEST_F(CookieJarFile, SurvivesARestart) {
  const auto path = folder_ / "nested" / "cookies.txt";
  {
    auto jar = CookieJar::open(path);
    ASSERT_TRUE(jar);
    ASSERT_TRUE((*jar)->store_response_cookies(
        url("https://a.shop.example/p/q"),
        set_cookies({"sid=abc; Max-Age=3600; Secure; HttpOnly", "wide=1; Domain=shop.example; Max-Age=3600",
                     "session=only"})));
    ASSERT_TRUE((*jar)->save());
  }
  auto reopened = CookieJar::open(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ((*reopened)->cookie_header(url("https://a.shop.example/p/x")), "sid=abc; wide=1");
  EXPECT_EQ((*reopened)->cookie_header(url("https://b.shop.example/p")), "wide=1");
  EXPECT_EQ((*reopened)->cookie_header(url("http://a.shop.example/p")), "wide=1");

  const auto cookies = (*reopened)->cookies();
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_TRUE(cookies[0].secure && cookies[0].http_only && cookies[0].host_only);
  EXPECT_FALSE(cookies[1].secure || cookies[1].http_only || cookies[1].host_only);
}

TEST_F(CookieJarFile, WritesSixFieldsPrivatelyAndLeavesNoPartialFile) {
  const auto path = folder_ / "cookies.txt";
  CookieJar jar(path);
  jar.store_response_cookies(url("https://h.example/"),
                             set_cookies({"a=1; Expires=Wed, 01 Jan 2070 00:00:00 GMT; Secure",
                                          "tab=x\ty; Max-Age=60", "session=1"}),
                             kNow);
  ASSERT_TRUE(jar.save());
  EXPECT_EQ(read(path), "a\t1\th.example\t/\t3155760000\tso\n");
  // Skipped in the file, still sent.
  EXPECT_EQ(jar.cookie_header(url("https://h.example/"), kNow), "a=1; tab=x\ty; session=1");

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename(), "cookies.txt");
  }
}

TEST_F(CookieJarFile, DeletingTheLastPersistentCookieEmptiesTheFile) {
  const auto path = folder_ / "cookies";
  CookieJar jar(path);
  jar.store_response_cookies(url("http://h.example/"), set_cookies({"a=1; Max-Age=600"}));
  ASSERT_TRUE(jar.save());
  EXPECT_FALSE(read(path).empty());
  jar.store_response_cookies(url("http://h.example/"), set_cookies({"a=1; Max-Age=0"}));
  ASSERT_TRUE(jar.save());
  EXPECT_EQ(read(path), "");
}

TEST_F(CookieJarFile, SkipsMalformedLinesAndRefusesAnUnreadableFile) {
  std::filesystem::create_directories(folder_);
  const auto path = folder_ / "cookies.txt";
  std::ofstream(path) << "ok\t1\th.example\t/\t3155760000\t\n"
                      << "short\t1\th.example\t/\t3155760000\n"
                      << "flags\t1\th.example\t/\t3155760000\tx\n"
                      << "path\t1\th.example\tnoslash\t3155760000\t\n"
                      << "old\t1\th.example\t/\t10\t\n"
                      << "num\t1\th.example\t/\t12ab\t\n"
                      << "\n";
  auto jar = CookieJar::open(path);
  ASSERT_TRUE(jar);
  EXPECT_EQ((*jar)->cookie_header(url("http://sub.h.example/")), "ok=1");

  auto unreadable = CookieJar::open(folder_);  // a folder cannot be read as a file
  ASSERT_FALSE(unreadable);
  EXPECT_NE(unreadable.error().message.find("cannot read cookie file"), std::string::npos);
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
    std::function<void()> plant;
    std::string reason;
    bool needs_unprivileged_user;
  };
  const Case cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file", false},
      {"folder", [&] { std::filesystem::create_directory(path); }, "not a regular file", false},
      {"mode 000", [&] {
         std::ofstream(path) << "a\t1\th.example\t/\t3155760000\t\n";
         std::filesystem::permissions(path, std::filesystem::perms::none);
       }, "Permission denied", true},
  };
  for (const Case& c : cases) {
    if (c.needs_unprivileged_user && ::geteuid() == 0) {
      std::cout << "[ SKIPPED  ] case \"" << c.name << "\": root reads any file whatever its mode\n";
      continue;
    }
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
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        const std::string value = fmt::format("c{}_{}=v; Max-Age=600", t, i);
        if (jar.store_response_cookies(url("http://h.example/"), {{"Set-Cookie", value}})) {
          (void)jar.save();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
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
  std::filesystem::create_directories(path / "inside");
  CookieJar jar(path);
  jar.store_response_cookies(url("http://h.example/"), set_cookies({"a=1; Max-Age=600"}));
  const auto saved = jar.save();
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().message.find("cannot save cookie file"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(path / "inside"));
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename(), "cookies.txt");
  }
}

}  // namespace
}  // namespace orv_part_http::client

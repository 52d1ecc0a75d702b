// The jar scans its flat list once per request and once per Set-Cookie
// header; these measure both at jar sizes from a few sites to many.

#include <benchmark/benchmark.h>

#include <string>

#include "orv/http/client/cookie_jar.hpp"

namespace {

using orv_part_http::client::CookieJar;
using orv_part_http::client::HeaderList;

orv_url::Url url(const std::string& text) { return *orv_url::Url::parse(text); }

// `count` cookies spread over 50 hosts, ten paths each.
void fill(CookieJar& jar, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string host = "https://h" + std::to_string(i % 50) + ".example/p" + std::to_string(i % 10) + "/x";
    jar.store_response_cookies(url(host), {{"Set-Cookie", "c" + std::to_string(i) + "=v; Max-Age=3600"}});
  }
}

void BM_CookieHeader(benchmark::State& state) {
  CookieJar jar;
  fill(jar, state.range(0));
  const auto target = url("https://h7.example/p7/x/y");
  for (auto _ : state) benchmark::DoNotOptimize(jar.cookie_header(target));
}
BENCHMARK(BM_CookieHeader)->Arg(50)->Arg(300)->Arg(3000);

void BM_StoreResponseCookies(benchmark::State& state) {
  CookieJar jar;
  fill(jar, state.range(0));
  const auto source = url("https://h7.example/p7/x");
  const HeaderList headers = {{"Set-Cookie", "session=abc; Path=/; Max-Age=600"},
                              {"Set-Cookie", "theme=dark; Max-Age=600"}};
  for (auto _ : state) benchmark::DoNotOptimize(jar.store_response_cookies(source, headers));
}
BENCHMARK(BM_StoreResponseCookies)->Arg(50)->Arg(300)->Arg(3000);

}  // namespace

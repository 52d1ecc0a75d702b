// Storing many distinct cookies, one "Set-Cookie" per response as servers
// send them, and choosing the cookies of a request from a full jar. The cost
// per cookie must stay flat as the jar grows, and past its bounds, where each
// cookie evicts one: compare the "per_cookie" figures in one run.

#include <benchmark/benchmark.h>

#include <algorithm>

#include <fmt/format.h>

#include "orv/http/client/cookie_jar.hpp"

namespace orv_part_http::client {
namespace {

struct Response {
  orv_url::Url url;
  HeaderList headers;
};

// `count` distinct cookies, `per_site` from each site in turn, spread over
// names and paths, half of them with an expiry.
std::vector<Response> distinct_cookies(std::size_t count, std::size_t per_site) {
  std::vector<Response> responses;
  responses.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t site = i / per_site;
    responses.push_back({*orv_url::Url::parse(fmt::format("https://www.site{}.example/cart", site)),
                         {{"Set-Cookie", fmt::format("c{}=v; Domain=site{}.example; Path=/p{}{}", i, site, i % 7,
                                                     i % 2 ? "; Max-Age=3600" : "")}}});
  }
  return responses;
}

void store_all(CookieJar& jar, const std::vector<Response>& responses, WallTime now) {
  for (const Response& response : responses) jar.store_response_cookies(response.url, response.headers, now);
}

// `count` cookies, `per_site` from each site in turn: within the jar's
// bounds, or ten times its bound from one site (past the site's bound) or
// from many (past the jar's), where each cookie evicts one.
void BM_StoreDistinctCookies(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto per_site = static_cast<std::size_t>(state.range(1));
  const std::size_t sites = (count + per_site - 1) / per_site;
  const std::size_t kept = std::min(kMaxCookies, std::min(per_site, kMaxCookiesPerSite) * sites);
  const WallTime now = std::chrono::system_clock::now();
  const std::vector<Response> responses = distinct_cookies(count, per_site);
  for (auto _ : state) {
    state.PauseTiming();
    auto jar = std::make_unique<CookieJar>();
    state.ResumeTiming();
    store_all(*jar, responses, now);
    state.PauseTiming();
    if (jar->cookies().size() != kept) state.SkipWithError("the jar kept other cookies than its bounds allow");
    jar.reset();
    state.ResumeTiming();
  }
  state.counters["per_cookie"] = benchmark::Counter(static_cast<double>(count) * state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StoreDistinctCookies)
    ->ArgNames({"count", "per_site"})
    ->Args({300, kMaxCookiesPerSite})
    ->Args({3000, kMaxCookiesPerSite})
    ->Args({10 * kMaxCookies, 10 * kMaxCookies})
    ->Args({10 * kMaxCookies, kMaxCookiesPerSite})
    ->Unit(benchmark::kMillisecond);

// The "Cookie" header for one site of a jar holding `count` cookies.
void BM_CookieHeader(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const WallTime now = std::chrono::system_clock::now();
  CookieJar jar;
  store_all(jar, distinct_cookies(count, kMaxCookiesPerSite), now);
  const orv_url::Url request = *orv_url::Url::parse("https://www.site1.example/p3/item");
  for (auto _ : state) benchmark::DoNotOptimize(jar.cookie_header(request, now));
}
BENCHMARK(BM_CookieHeader)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv_part_http::client

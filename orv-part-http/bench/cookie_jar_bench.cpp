// Storing many distinct cookies, one "Set-Cookie" per response as servers
// send them. The cost per cookie must stay flat as the jar grows: compare the
// "per_cookie" figures of the two sizes in one run.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "orv/http/client/cookie_jar.hpp"

namespace orv_part_http::client {
namespace {

void BM_StoreDistinctCookies(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const orv_url::Url url = *orv_url::Url::parse("https://shop.example/cart");
  const WallTime now = std::chrono::system_clock::now();
  std::vector<HeaderList> responses;
  responses.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Spread over names, hosts and paths, half of them with an expiry.
    responses.push_back({{"Set-Cookie", fmt::format("c{}=v; Domain=shop.example; Path=/p{}{}", i, i % 7,
                                                    i % 2 ? "; Max-Age=3600" : "")}});
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto jar = std::make_unique<CookieJar>();
    state.ResumeTiming();
    for (const HeaderList& headers : responses) jar->store_response_cookies(url, headers, now);
    state.PauseTiming();
    if (jar->cookies().size() != count) state.SkipWithError("a cookie was lost");
    jar.reset();
    state.ResumeTiming();
  }
  state.counters["per_cookie"] = benchmark::Counter(static_cast<double>(count) * state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StoreDistinctCookies)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv_part_http::client

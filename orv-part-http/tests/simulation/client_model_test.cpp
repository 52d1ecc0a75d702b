// Many requests in flight at once through a client over a simulated network,
// checked against a plain model of what each caller must get and when: each
// request follows a random chain of hops (redirects of every code, to the
// same or another origin, answers with bodies, dropped connections, errors,
// injected faults, slow hops, stalls and offline spells that outlast time-outs)
// and may be dropped at a random moment. After every turn of the clock each
// kept request must be ready exactly when the model's result is due, with the
// model's result; each hop must have reached the server with the model's
// method, body, credentials and cookies, and the caller's upload progress and
// redirect hook must have heard what the model says.

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <cstdlib>

#include "client/fake_transport.hpp"
#include "orv/http/client/client.hpp"
#include "fault_model.hpp"
#include "orv/testing/model_seeds.hpp"
#include "simulation_fixture.hpp"

namespace orv_part_http::simulation::testing {
namespace {

using client::HttpClient;
using client::HttpError;
using client::HttpRequest;
using client::Method;
using Ms = std::chrono::milliseconds;
using Us = std::chrono::microseconds;

// Never on a whole millisecond, where every step of the network falls.
constexpr client::Duration kOperationTimeout = Ms(1000) + Us(375);
// Longer than the operation time-out, so a hop that really waits this long ends in a time-out.
// Injected faults and scripted errors come without the wait.
constexpr Ms kSlowHop{5000};
// A hop has at most four chunks of 1 to 40 bytes, up to 160 in all, so bodies fall on both sides
// of this limit.
constexpr std::uint64_t kByteLimit = 96;
// The client's configuration below does not set this, so it must equal the client's own default.
// Long plans have 9 to 12 redirects and so fall on both sides of it.
constexpr std::uint32_t kMaxRedirects = 10;
// The others differ from the first in host, scheme or port alone, so each part of an origin is
// tested by itself.
const char* const kOrigins[] = {"https://a.example", "https://b.example", "http://a.example",
                                "https://a.example:8443"};

// The script of one exchange. The responder plays it to the client, and the model works out its
// outcome from the same fields.
struct Hop {
  std::string url;
  std::uint16_t status = 200;
  std::optional<std::string> location;
  std::vector<std::string> chunks;
  // How many chunks arrive before the connection drops. 0 drops it before the head, the chunk
  // count drops it after the last chunk but before the end, and a larger number has no effect.
  std::optional<std::uint64_t> disconnect_after;
  Ms extra{0};
  std::optional<HttpError> error;  // the responder answers this instead
  // A cookie "h<hop>" for the request's own path, Secure or not.
  std::optional<bool> sets_secure_cookie;
  // What the client's redirect hook, when it has one, answers about this hop.
  client::RedirectAnswer hook_answer = client::RedirectAnswer::Follow;
};

struct Plan {
  Method method = Method::Get;
  std::string body;  // sent as bytes with a Content-Type when not empty
  std::optional<std::string> authorization;
  std::optional<client::Duration> total_timeout;  // never on a whole millisecond
  // Never empty. The first hop is the URL the caller asks for, and every hop but the last points
  // to the one after it.
  std::vector<Hop> hops;
  Ms sent_at{0};
  // Counted from sent_at, not from the start of the clock.
  std::optional<Us> dropped_at;
};

// What a server saw of one hop.
struct Seen {
  std::string url;
  std::string method;
  std::string body;
  std::string authorization;
  std::string content_type;
  std::string cookie;
  friend bool operator==(const Seen&, const Seen&) = default;
};

std::string describe_seen(const Seen& s) {
  return fmt::format("{} {} body={} auth={} type={} cookie={}", s.method, s.url, s.body, s.authorization,
                     s.content_type, s.cookie);
}

std::string describe_result(const client::ResponseResult& result) {
  if (!result) return fmt::format("error {} {}", static_cast<int>(result.error().kind()), result.error().message());
  return fmt::format("{} {} [{}]", result->status, result->url, client::testing::body_text(*result));
}

// What one caller must observe. The moments are absolute times on the simulated clock, so they
// compare directly with clock->now().
struct Expected {
  client::Duration due;
  client::ResponseResult result;
  std::vector<std::pair<client::Duration, Seen>> seen;  // with the moment the hop started
  // "sent/total" as the caller's progress handler hears it, and when.
  std::vector<std::pair<client::Duration, std::string>> uploads;
  std::vector<std::string> hook_calls;  // what the redirect hook was told
};

// Used for the model's calls and for the real hook's, so the two can be compared as text.
std::string describe_hook_call(const client::RedirectInfo& info) {
  return fmt::format("{} {} {} -> {} after {}", info.method, info.status, info.from, info.to, info.redirects);
}

std::string origin_of(std::string_view url) {
  const auto slash = url.find('/', url.find("//") + 2);
  return std::string(url.substr(0, slash));
}

// Drops the port as well, because cookies are shared between the ports of a host.
std::string host_of(std::string_view url) {
  const std::string origin = origin_of(url);
  const std::string authority = origin.substr(origin.find("//") + 2);
  return authority.substr(0, authority.find(':'));
}

struct ModelCookie {
  std::string host;
  std::string pair;
  bool secure = false;
};

using Windows = std::vector<std::pair<client::Duration, client::Duration>>;  // [from, to)

// Walks the plan hop by hop with a time of its own, `t`, and returns at the first thing that ends
// the request. Every return goes through done(), so the total time-out is applied in one place. It
// must use the seed, rate, latency and windows the network gets, or the two would disagree about
// faults and moments.
Expected model(const Plan& plan, std::uint64_t seed, double rate, Ms latency, std::optional<std::uint64_t> bandwidth,
               const std::string& default_authorization, const Windows& offline, const Windows& stalled,
               bool with_hook) {
  // Windows are half open: at the moment `to` the window is already over.
  const auto within = [](const Windows& windows, client::Duration at) {
    return std::ranges::any_of(windows, [&](auto& w) { return w.first <= at && at < w.second; });
  };
  const auto off = [&](client::Duration at) { return within(offline, at); };
  // When a delivery step due at `at` runs: stalled, it looks again every
  // 10 ms; offline, it fails at once.
  const auto step = [&](client::Duration at) {
    while (!off(at) && within(stalled, at)) at += Ms(10);
    return at;
  };
  const auto failure = [] { return std::unexpected(HttpError::transport("simulated connection failure")); };
  const auto transfer = [&](std::size_t bytes) -> client::Duration {
    if (!bandwidth || bytes == 0) return client::Duration::zero();
    // Whole milliseconds: at 1000 bytes a second a chunk of 40 bytes takes 40 ms.
    return Ms(bytes * 1000 / *bandwidth);
  };
  Expected out;
  client::Duration t = plan.sent_at;
  // Fixed once from the moment of sending; redirects do not extend it.
  const std::optional<client::Duration> deadline =
      plan.total_timeout ? std::optional<client::Duration>(plan.sent_at + *plan.total_timeout) : std::nullopt;
  std::string method(client::method_name(plan.method));
  std::string body = plan.body;
  bool own_authorization = plan.authorization.has_value();
  std::uint32_t redirects = 0;
  const std::string first_origin = origin_of(plan.hops[0].url);
  // One jar for each plan is enough although the client's jar is shared: the cookies' path is
  // "/r<index>", which matches no other request's URLs.
  std::vector<ModelCookie> jar;  // in the order they were set
  const auto done = [&](client::Duration at, client::ResponseResult result) {
    // Sent at 100 ms with a total of 1500.25 ms, the deadline is 1600.25 ms; a result due at 1700
    // ms becomes a time-out due at 1600.25 ms. Steps of the network fall on whole milliseconds, so
    // the two never tie.
    if (deadline && *deadline < at) {
      out.due = *deadline;
      out.result = std::unexpected(HttpError::timed_out());
    } else {
      out.due = at;
      out.result = std::move(result);
    }
    return out;
  };
  // The loop needs no end condition, since each hop either returns or is a followed redirect. The
  // last hop's status is never one of the followed codes, so hops[k + 1] exists wherever it is
  // used.
  for (std::size_t k = 0;; ++k) {
    const Hop& hop = plan.hops.at(k);
    // Checked before the hop is noted as seen: one that would start after the deadline never
    // reaches a server.
    if (deadline && *deadline < t) return done(t, std::unexpected(HttpError::timed_out()));
    Seen seen{hop.url, method, body, "", body.empty() ? "" : "text/plain", ""};
    // Cookies of any port of the host; Secure ones only over https.
    for (const ModelCookie& cookie : jar) {
      if (cookie.host != host_of(hop.url) || (cookie.secure && !hop.url.starts_with("https:"))) continue;
      seen.cookie += (seen.cookie.empty() ? "" : "; ") + cookie.pair;
    }
    // The caller's own authorization is lost at the first change of origin and does not return.
    // The client's default goes to each hop at the first origin. A chain a, b, a with its own
    // authorization thus sends the own one, then none, then the default.
    if (own_authorization) {
      seen.authorization = *plan.authorization;
    } else if (origin_of(hop.url) == first_origin) {
      seen.authorization = default_authorization;
    }
    // The head can arrive only after the request body has gone out: a 9-byte payload at 1 byte per
    // ms adds 9 ms to the latency.
    const client::Duration delay = latency + transfer(body.size());
    // Offline, every decision fails; every delivery step looks again.
    const bool fault = model_fault(method + " " + hop.url, 1, seed, rate) || off(t);
    // A faulted attempt fails before the responder is asked, so no server sees it.
    if (!fault) out.seen.emplace_back(t, seen);
    // The attempt's idle watchdog ends it when no event came for the
    // operation time-out: a step due at `due` runs when the stall lets it,
    // or never.
    client::Duration last = t;
    // Gives the moment the step really runs and restarts the silence from there. With the last
    // event at 0 and a step due at 900 ms inside a stall that ends at 1100.125 ms, the step looks
    // again until 1110 ms. That is past the 1000.375 ms allowed, so it counts as never.
    const auto reach = [&](client::Duration due) -> std::optional<client::Duration> {
      const client::Duration at = step(due);
      if (at - last >= kOperationTimeout) return std::nullopt;
      last = at;
      return at;
    };
    // Counted from the last event and not from the start of the hop, so a slow but steady body
    // does not time out.
    const auto timed_out = [&] { return done(last + kOperationTimeout, std::unexpected(HttpError::timed_out())); };
    // Faults and scripted errors arrive without the hop's extra delay, which belongs to real
    // answers.
    const auto first = reach(t + delay + (fault || hop.error ? Ms(0) : hop.extra));
    if (!first) return timed_out();
    t = *first;
    if (fault) return done(t, failure());
    // If the network is down when the scripted error would be delivered, the caller gets the
    // connection failure instead.
    if (hop.error) return done(t, off(t) ? failure() : std::unexpected(*hop.error));
    // An empty optional does not equal 0, so only a scripted drop before the head matches.
    if (off(t) || hop.disconnect_after == 0u) return done(t, failure());
    // The whole body counts as sent when its answer's head arrives.
    if (!body.empty()) out.uploads.emplace_back(t, fmt::format("{}/{}", body.size(), body.size()));
    // Every head stores its cookies; a Secure one only from https.
    if (hop.sets_secure_cookie && !(*hop.sets_secure_cookie && !hop.url.starts_with("https:"))) {
      // The name carries the hop's index and is unique within the chain, so no cookie ever
      // replaces an earlier one. The responder below builds the same name from the URL.
      jar.push_back({host_of(hop.url), fmt::format("h{}=v", k), *hop.sets_secure_cookie});
    }
    const bool redirect_status =
        hop.status == 301 || hop.status == 302 || hop.status == 303 || hop.status == 307 || hop.status == 308;
    if (redirect_status && hop.location && !hop.location->starts_with("ftp:")) {
      // Ten redirects are followed and the eleventh fails. The hook is not asked about that one.
      if (redirects >= kMaxRedirects) return done(t, std::unexpected(HttpError::too_many_redirects()));
      const client::RedirectAnswer answer = with_hook ? hop.hook_answer : client::RedirectAnswer::Follow;
      // The hook hears how many redirects were followed before this one, so the count is raised
      // only further down.
      if (with_hook) {
        out.hook_calls.push_back(describe_hook_call({hop.url, plan.hops[k + 1].url, method, hop.status, redirects}));
      }
      // Cancelling takes effect as soon as the head arrives, without waiting for the body.
      if (answer == client::RedirectAnswer::Cancel) return done(t, std::unexpected(HttpError::cancelled()));
    }
    // On Stop the code falls through to the body below, and the redirect answer itself becomes the
    // result.
    if (redirect_status && hop.location && !hop.location->starts_with("ftp:") &&
        !(with_hook && hop.hook_answer == client::RedirectAnswer::Stop)) {
      ++redirects;
      // A 303 makes DELETE and PUT into GET too, and only HEAD keeps its method; 307 and 308 leave
      // everything as it is.
      if (((hop.status == 301 || hop.status == 302) && method == "POST") || (hop.status == 303 && method != "HEAD")) {
        method = "GET";
        // With the body empty, later hops expect no content type, no upload progress and no upload
        // time.
        body.clear();
      }
      // Compares neighbouring hops, whereas the default authorization above looks back to the
      // first one.
      if (origin_of(plan.hops[k + 1].url) != origin_of(hop.url)) own_authorization = false;
      continue;
    }
    const bool body_follows = method != "HEAD" && hop.status != 204 && hop.status != 304;
    const std::vector<std::string> chunks = body_follows ? hop.chunks : std::vector<std::string>{};
    std::string whole;
    for (const auto& chunk : chunks) whole += chunk;
    // Due at the moment of the head, before any chunk and before a scripted drop could show. Three
    // chunks of 40 bytes make 120, which is over the limit of 96.
    if (whole.size() > kByteLimit) return done(t, std::unexpected(HttpError::too_large(kByteLimit)));
    const std::size_t delivered =
        hop.disconnect_after ? std::min<std::uint64_t>(*hop.disconnect_after, chunks.size()) : chunks.size();
    for (std::size_t c = 0; c < delivered; ++c) {
      // Each chunk is an event of its own, due its transfer time after the previous one, and a
      // stall or an offline window can hit between any two.
      const auto at = reach(t + transfer(chunks[c].size()));
      if (!at) return timed_out();
      t = *at;
      if (off(t)) return done(t, failure());
    }
    // The drop shows when the next chunk would have arrived. With chunks of 10, 20 and 30 bytes at
    // 1 byte per ms and a drop after one chunk, the first arrives 10 ms after the head and the
    // failure comes 20 ms later.
    if (hop.disconnect_after && *hop.disconnect_after <= chunks.size()) {
      const auto at = reach(t + (delivered < chunks.size() ? transfer(chunks[delivered].size()) : Ms(0)));
      return at ? done(*at, failure()) : timed_out();
    }
    // The end of the body is one more step after the last chunk. It adds no time of its own but
    // can still be stalled or find the network down.
    const auto end = reach(t);
    if (!end) return timed_out();
    t = *end;
    if (off(t)) return done(t, failure());
    client::HttpResponse response;
    response.status = hop.status;
    response.url = hop.url;
    response.body = bytes(whole);
    return done(t, std::move(response));
  }
}

// Every choice comes from `rng`, so a seed always gives the same plans. Adding or removing a draw
// changes everything drawn after it, also in later plans.
Plan random_plan(std::mt19937_64& rng, std::size_t index) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  Plan plan;
  const Method methods[] = {Method::Get, Method::Post, Method::Put, Method::Head, Method::Delete};
  plan.method = methods[pick(std::size(methods))];
  if (plan.method == Method::Post || plan.method == Method::Put) plan.body = fmt::format("payload-{}", index);
  if (pick(2) == 0) plan.authorization = fmt::format("Bearer own-{}", index);
  if (pick(4) == 0) plan.total_timeout = Ms(1500 + pick(3) * 1000) + Us(250);
  plan.sent_at = Ms(pick(400));
  // Mostly short chains; now and then one longer than the redirect limit.
  const std::size_t redirects = pick(6) == 0 ? 9 + pick(4) : pick(4);
  std::string origin = kOrigins[pick(std::size(kOrigins))];
  for (std::size_t k = 0; k <= redirects; ++k) {
    Hop hop;
    // Request and hop index make each URL unique, which the lookup tables keyed by URL rely on.
    hop.url = fmt::format("{}/r{}/h{}", origin, index, k);
    const std::uint16_t redirect_codes[] = {301, 302, 303, 307, 308};
    const std::uint16_t final_codes[] = {200, 200, 201, 204, 300, 304, 404, 500};
    hop.status = k < redirects ? redirect_codes[pick(5)] : final_codes[pick(std::size(final_codes))];
    const std::size_t chunk_count = pick(5);
    for (std::size_t c = 0; c < chunk_count; ++c) {
      hop.chunks.push_back(std::string(1 + pick(40), static_cast<char>('a' + pick(26))));
    }
    // Draws from 0 to chunk_count + 1, which covers a drop before the head, between chunks, after
    // the last one, and a number too large to matter.
    if (pick(8) == 0) hop.disconnect_after = pick(chunk_count + 2);
    hop.extra = pick(12) == 0 ? kSlowHop : Ms(pick(60));
    if (pick(25) == 0) hop.error = HttpError::connect_failed();
    // Three outcomes: no cookie, a plain one, or a Secure one, which the client must ignore when
    // it comes over http.
    if (pick(2) == 0) hop.sets_secure_cookie = pick(2) == 0;
    if (pick(8) == 0) hop.hook_answer = pick(2) ? client::RedirectAnswer::Stop : client::RedirectAnswer::Cancel;
    plan.hops.push_back(std::move(hop));
    if (k < redirects) origin = pick(3) == 0 ? kOrigins[pick(std::size(kOrigins))] : origin;
  }
  // A final answer may still name a place to go that is never followed.
  if (pick(3) == 0) plan.hops.back().location = pick(2) ? "ftp://a.example/x" : "/elsewhere";
  // Only hops that have a successor are linked. At the same origin half the links are relative,
  // such as "/r3/h1", so the client has to resolve them against the current URL.
  for (std::size_t k = 0; k + 1 < plan.hops.size(); ++k) {
    const std::string& next = plan.hops[k + 1].url;
    if (origin_of(next) == origin_of(plan.hops[k].url) && pick(2) == 0) {
      plan.hops[k].location = next.substr(origin_of(next).size());  // relative reference
    } else {
      plan.hops[k].location = next;
    }
    // Now and then a redirect code the client does not follow ends the chain.
  }
  // Half a millisecond off the whole ones, so a drop never coincides with a step of the network
  // and its order is clear.
  if (pick(5) == 0) plan.dropped_at = Us(pick(2500) * 1000 + 500);
  return plan;
}

// Errors count as equal when kind and text agree, answers when status, final URL and body do.
// Response headers are not compared.
bool same_result(const client::ResponseResult& a, const client::ResponseResult& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return a.error().kind() == b.error().kind() && a.error().message() == b.error().message();
  return a->status == b->status && a->url == b->url && a->body == b->body;
}

struct Caller {
  std::optional<client::ResponseFuture> future;
  // Shared, because each waker keeps its own reference to the counter and may be held longer than
  // the poll that passed it in.
  std::shared_ptr<int> wakes = std::make_shared<int>(0);
  // Set once a poll found nothing; from then on the result must have been announced by a wake.
  bool polled_pending = false;
  bool finished = false;
};

// Draws the whole scenario from the seed, lets the model predict every request, then drives the
// real client through the same events and compares the two at every turn.
void run_client_seed(std::uint64_t seed) {
  SCOPED_TRACE(fmt::format("seed {}", seed));
  std::mt19937_64 rng(seed);
  auto clock = std::make_shared<ManualClock>();
  auto network = SimulatedNetwork::create(clock);
  const Ms latency{1 + static_cast<int>(rng() % 20)};
  const std::optional<std::uint64_t> bandwidth =
      rng() % 2 ? std::optional<std::uint64_t>(1000) : std::nullopt;  // 1 byte per ms
  const double rate = (rng() % 3) * 0.1;
  network->set_latency(latency);
  network->set_bandwidth(bandwidth);
  network->set_failure_rate(rate);
  // The network and the model derive injected faults from the same seed and rate, which is what
  // lets the model predict them.
  network->set_seed(seed);

  constexpr std::size_t kRequests = 24;
  std::vector<Plan> plans;
  for (std::size_t i = 0; i < kRequests; ++i) plans.push_back(random_plan(rng, i));
  // Holds pointers into `plans`, so neither that vector nor the hops inside it may change from
  // here on.
  std::map<std::string, const Hop*> hops;
  for (const Plan& plan : plans) {
    for (const Hop& hop : plan.hops) hops[hop.url] = &hop;
  }
  std::mutex seen_mutex;
  std::map<std::string, std::vector<std::pair<client::Duration, Seen>>> seen;  // by the first hop's URL
  // Leads from any URL of a chain to its first one, so that what is seen of requests running side
  // by side can be sorted by request.
  std::map<std::string, std::string> chain_of;
  for (const Plan& plan : plans) {
    for (const Hop& hop : plan.hops) chain_of[hop.url] = plan.hops[0].url;
  }
  // Plays the server. It captures local tables by reference, so the clock must not run the network
  // after this function has returned.
  network->add_route(match_any(), [&](const client::TransportRequest& request) -> std::expected<SimResponse, HttpError> {
    auto found = hops.find(request.url);
    // Reached only if the client asks for a URL of no plan, for example after resolving a link
    // wrongly; the error then differs from the expected result.
    if (found == hops.end()) return std::unexpected(HttpError::transport("test: no hop " + request.url));
    Seen s{request.url, request.method, "", "", "", ""};
    if (auto* b = std::get_if<client::BytesSource>(&request.body)) s.body.assign(b->bytes->begin(), b->bytes->end());
    s.authorization = std::string(client::find_header(request.headers, "authorization").value_or(""));
    s.content_type = std::string(client::find_header(request.headers, "content-type").value_or(""));
    s.cookie = std::string(client::find_header(request.headers, "cookie").value_or(""));
    {
      std::lock_guard lock(seen_mutex);
      // Noted before a scripted error is returned, as in the model: such a hop has still reached
      // the server.
      seen[chain_of[request.url]].emplace_back(clock->now(), s);
    }
    const Hop& hop = *found->second;
    if (hop.error) return std::unexpected(*hop.error);
    SimResponse response;
    response.status = hop.status;
    if (hop.location) response.headers.push_back({"Location", *hop.location});
    if (hop.sets_secure_cookie) {
      // For "/r3/h2" the cookie is "h2=v; Path=/r3": the number behind the last "/h", and the
      // directory shared by all hops of this request.
      const std::string path = request.url.substr(origin_of(request.url).size());
      response.headers.push_back({"Set-Cookie", fmt::format("h{}=v; Path={}{}", path.substr(path.rfind("/h") + 2),
                                                            path.substr(0, path.rfind('/')),
                                                            *hop.sets_secure_cookie ? "; Secure" : "")});
    }
    for (const auto& chunk : hop.chunks) response.body.push_back(bytes(chunk));
    response.extra_delay = hop.extra;
    response.disconnect_after = hop.disconnect_after;
    return response;
  });

  auto slot = std::make_shared<client::SimulationSlot>();
  slot->install(network);
  const std::string default_authorization = "Bearer client";
  client::ClientConfig config;
  config.simulation_slot = slot;
  config.operation_timeout = kOperationTimeout;
  config.byte_limit_large = kByteLimit;
  config.default_headers = {{"Authorization", default_authorization}};
  config.cookie_jar = std::make_shared<client::CookieJar>();
  // Half the clients ask a hook about every redirect; it answers at once.
  const bool with_hook = seed % 2 == 0;
  std::map<std::string, std::vector<std::string>> hook_calls;  // by the first hop's URL
  if (with_hook) {
    config.redirect_hook = std::make_shared<const client::RedirectHook>(
        [&](const client::RedirectInfo& info, client::RedirectResponder responder) {
          hook_calls[chain_of[info.from]].push_back(describe_hook_call(info));
          auto found = hops.find(info.from);
          responder.answer(found == hops.end() ? client::RedirectAnswer::Cancel : found->second->hook_answer);
        });
  }
  // Now and then the network goes away for a while, never on a whole millisecond.
  Windows offline;
  // Up to two windows of 1 to 40 ms each. They may overlap.
  for (int w = static_cast<int>(rng() % 3); w > 0; --w) {
    const client::Duration from = Ms(rng() % 2000) + Us(125);
    offline.emplace_back(from, from + Ms(1 + rng() % 40));
  }
  // And stalls, some longer than the operation time-out.
  Windows stalled;
  for (int w = static_cast<int>(rng() % 3); w > 0; --w) {
    const client::Duration from = Ms(rng() % 2000) + Us(125);
    stalled.emplace_back(from, from + Ms(rng() % 4 == 0 ? 1500 : 1 + rng() % 300));
  }
  // Taken with the network installed in the slot but before a client exists, so any later surplus
  // comes from the client or its requests.
  const long network_users = network.use_count();
  std::vector<Expected> expected;
  for (const Plan& plan : plans) {
    // All predictions are made before the client runs, from the plans and windows alone.
    expected.push_back(model(plan, seed, rate, latency, bandwidth, default_authorization, offline, stalled, with_hook));
  }

  {
    const HttpClient http = HttpClient::from_config(config);
    // Client and callers live in this inner scope so that both are gone before the network's users
    // are counted.
    std::vector<Caller> callers(kRequests);
    std::vector<std::vector<std::string>> uploads(kRequests);
    // Turns: every send and every drop, at its moment, in order of time.
    enum class Act { Send, Drop, Offline, Online, Stall, Unstall, Look };
    struct Turn {
      client::Duration at;
      Act act;
      std::size_t what = 0;
    };
    std::vector<Turn> turns;
    for (std::size_t i = 0; i < kRequests; ++i) {
      turns.push_back({plans[i].sent_at, Act::Send, i});
      if (plans[i].dropped_at) turns.push_back({plans[i].sent_at + *plans[i].dropped_at, Act::Drop, i});
    }
    for (const auto& [from, to] : offline) {
      turns.push_back({from, Act::Offline});
      turns.push_back({to, Act::Online});
    }
    for (const auto& [from, to] : stalled) {
      turns.push_back({from, Act::Stall});
      turns.push_back({to, Act::Unstall});
    }
    // Regular looks at 100.75 ms, 200.75 ms and so on, off the whole milliseconds, to notice
    // results that fall between the other turns.
    for (int tick = 1; tick <= 80; ++tick) turns.push_back({Us(tick * 100'000 + 750), Act::Look});
    std::stable_sort(turns.begin(), turns.end(), [](auto& a, auto& b) { return a.at < b.at; });
    // Added after sorting so that it stays last; it stands for running the clock until nothing is
    // left to do.
    turns.push_back({client::Duration::max(), Act::Look});

    // Counters and not flags: where two windows overlap, the end of one must not bring the network
    // back while the other is still open.
    int offline_depth = 0;
    int stall_depth = 0;
    for (const auto& [at, act, what] : turns) {
      if (at == client::Duration::max()) {
        clock->run_all();
      } else {
        clock->advance(at - clock->now());
      }
      if (act == Act::Offline || act == Act::Online) {
        offline_depth += act == Act::Offline ? 1 : -1;
        network->set_offline(offline_depth > 0);
      } else if (act == Act::Stall || act == Act::Unstall) {
        stall_depth += act == Act::Stall ? 1 : -1;
        network->set_stalled(stall_depth > 0);
      } else if (act == Act::Send) {
        const Plan& plan = plans[what];
        HttpRequest request = HttpRequest::get(plan.hops[0].url);
        request.method = plan.method;
        if (!plan.body.empty()) {
          request.body = client::bytes_body(bytes(plan.body));
          request.headers.push_back({"Content-Type", "text/plain"});
        }
        if (plan.authorization) request.headers.push_back({"Authorization", *plan.authorization});
        request.total_timeout = plan.total_timeout;
        request.upload_progress = std::make_shared<const client::UploadProgress>(
            [&uploads, what](std::uint64_t sent, std::optional<std::uint64_t> total) {
              uploads[what].push_back(fmt::format("{}/{}", sent, total.value_or(0)));
            });
        callers[what].future.emplace(http.send(std::move(request)));
      } else if (act == Act::Drop) {
        // Destroying the future is how a caller drops its request; from then on the loop below
        // skips it.
        callers[what].future.reset();
      }
      const client::Duration now = clock->now();
      for (std::size_t i = 0; i < kRequests; ++i) {
        Caller& caller = callers[i];
        if (!caller.future || caller.finished) continue;
        SCOPED_TRACE(fmt::format("request {} at {} us", i, std::chrono::duration_cast<Us>(now).count()));
        auto wakes = caller.wakes;
        auto poll = caller.future->poll(orv_async::Waker([wakes] { ++*wakes; }));
        const bool due = expected[i].due <= now;
        // Checks both directions: a result that comes too early fails just as one that is late.
        ASSERT_EQ(poll.is_ready(), due) << "expected " << describe_result(expected[i].result) << " at "
                                        << std::chrono::duration_cast<Us>(expected[i].due).count() << " us";
        if (!due) {
          caller.polled_pending = true;
          continue;
        }
        caller.finished = true;
        // A result that was there at the first poll needs no wake, but one that was waited for
        // does.
        if (caller.polled_pending) {
          EXPECT_GE(*wakes, 1) << "ready without a wake";
        }
        EXPECT_TRUE(same_result(poll.value(), expected[i].result))
            << "got " << describe_result(poll.value()) << ", expected " << describe_result(expected[i].result);
        // The one result is handed out once.
        auto again = caller.future->poll(orv_async::Waker([] {}));
        // A further poll is still ready, but holds an error in place of the answer.
        ASSERT_TRUE(again.is_ready());
        EXPECT_FALSE(again.value().has_value());
      }
    }
    for (std::size_t i = 0; i < kRequests; ++i) {
      SCOPED_TRACE(fmt::format("request {}", i));
      const Plan& plan = plans[i];
      std::vector<std::pair<client::Duration, Seen>> want = expected[i].seen;
      // Applies only if the drop came before the result. Hops that would have started after it
      // must not have reached a server; for a request already finished the full list stands.
      if (plan.dropped_at && !callers[i].finished) {
        const client::Duration dropped = plan.sent_at + *plan.dropped_at;
        std::erase_if(want, [&](auto& entry) { return entry.first > dropped; });
      }
      std::vector<std::string> want_uploads;
      for (const auto& [at, text] : expected[i].uploads) {
        if (!plan.dropped_at || callers[i].finished || at <= plan.sent_at + *plan.dropped_at) {
          want_uploads.push_back(text);
        }
      }
      EXPECT_EQ(uploads[i], want_uploads);
      // For requests with a planned drop the hook's calls are not compared.
      if (!plan.dropped_at) {
        EXPECT_EQ(hook_calls[plan.hops[0].url], expected[i].hook_calls);
      }
      const auto& got = seen[plan.hops[0].url];
      // Fatal, because the loop below uses one index for both lists.
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].first, want[k].first) << "hop " << k;
        EXPECT_EQ(describe_seen(got[k].second), describe_seen(want[k].second));
      }
      if (!plan.dropped_at) {
        EXPECT_TRUE(callers[i].finished);
      }
    }
  }
  // Lets whatever is still scheduled run out, so that references held by pending work are released
  // before the count.
  clock->run_all();
  // Nothing an ended or dropped request leaves behind keeps the network.
  EXPECT_EQ(network.use_count(), network_users);
}

TEST(ClientModel, ManyRequestsOverAFaultyNetworkGetWhatTheModelSays) {
  const std::uint64_t seeds = orv::testing::model_seed_count(60);
  for (std::uint64_t seed = orv::testing::first_model_seed(), end = seed + seeds; seed < end; ++seed) {
    run_client_seed(seed);
    // A fatal assertion only leaves run_client_seed, so the loop has to stop itself; otherwise
    // later seeds would bury the first failure.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace orv_part_http::simulation::testing

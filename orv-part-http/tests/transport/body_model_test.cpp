// Random uploads and downloads of the client over the platform transport
// against a loopback server, each compared with a plain reading of what
// must happen: a body arrives byte for byte with the framing its kind asks
// for, or the request fails with its error and the server never takes it
// whole; a response within the byte limit arrives whole in whatever pieces
// the server writes it, one past the limit fails; and every attempt
// (redirected, answered with a password, timed out, abandoned) is recorded
// with its outcome and the bytes that went each way.

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <set>
#include <random>
#include <thread>

#include "client/fake_transport.hpp"
#include "client/scripted_provider.hpp"
#include "loopback_fixture.hpp"
#include "orv/http/client/client.hpp"
#include "orv/testing/eventually.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/temp_folder.hpp"
#include "scripted_server.hpp"

namespace orv_part_http::transport::testing::body_model {
namespace {

using namespace std::chrono_literals;
using orv_winhttp::testing::Dispatch;
using Rng = std::mt19937_64;

std::size_t below(Rng& rng, std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
bool chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }

std::string random_bytes(Rng& rng, std::size_t n) {
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(below(rng, 256));
  return out;
}

// A size around the transport's 64 KiB pieces, or a small one.
std::size_t random_size(Rng& rng) {
  const std::size_t sizes[] = {0, 1, 65535, 65536, 65537, 131072};
  return chance(rng, 0.4) ? sizes[below(rng, std::size(sizes))] : below(rng, chance(rng, 0.5) ? 100 : 200'000);
}

// A body stream handing out its bytes in reads of the sizes it was given,
// pausing before each, then ending or failing.
class ScriptedReader final : public client::Reader {
 public:
  ScriptedReader(std::vector<std::string> reads, std::optional<std::string> failure, std::chrono::milliseconds pause)
      : reads_(std::move(reads)), failure_(std::move(failure)), pause_(pause) {}
  std::expected<std::size_t, client::ReadError> read(std::span<std::uint8_t> buffer) override {
    std::this_thread::sleep_for(pause_);
    while (next_ < reads_.size() && reads_[next_].empty()) ++next_;
    if (next_ == reads_.size()) {
      if (failure_) return std::unexpected(client::ReadError{*failure_});
      return 0;
    }
    std::string& piece = reads_[next_];
    const std::size_t n = std::min(buffer.size(), piece.size());
    std::copy_n(piece.begin(), n, buffer.begin());
    piece.erase(0, n);
    return n;
  }

 private:
  std::vector<std::string> reads_;
  std::size_t next_ = 0;
  std::optional<std::string> failure_;
  std::chrono::milliseconds pause_;
};

// One turn and what must come of it.
struct Turn {
  std::string label;
  client::HttpRequest request;
  std::uint64_t limit = client::kDefaultByteLimitLarge;
  std::string answer;  // what the server writes for the target
  std::vector<std::size_t> cuts;  // where the answer is split into writes
  // Outcome for the caller: the body or the error text.
  std::optional<std::string> body;
  std::string error;
  // What the server reads of an upload: the body and whether it came
  // chunked; none when the request must never reach it whole.
  bool uploads = false;
  std::optional<std::string> uploaded;
  bool chunked = false;
  bool stream = false;  // a one-shot stream body
  // Answered first with a 307 to the target, or with a challenge the
  // client answers with a password: the request goes again with its method
  // and body, which a one-shot stream cannot give twice.
  bool redirected = false;
  bool challenged = false;
  // The server stalls after part of the body and the caller drops its
  // future once some of it came.
  bool abandoned = false;
  // The record: its outcome and bytes.
  std::optional<std::string> outcome;
  std::uint64_t sent = 0;
  std::optional<std::uint64_t> received;  // none: any amount up to the answer's body
};

class BodyModelTest : public LoopbackTest {
 protected:
  std::mutex mutex_;
  std::map<std::string, std::pair<std::string, std::vector<std::size_t>>> answers_;
  std::set<std::string> challenging_;
  std::set<std::string> stalling_;
  ScriptedConnections server_{[this](const ScriptedConnections::Seen& seen) {
    std::lock_guard lock(mutex_);
    ScriptedConnections::Answer answer;
    if (challenging_.contains(seen.target) && !seen.head.contains("\r\nauthorization: ")) {
      answer.pieces.push_back({"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                               "Content-Length: 7\r\n\r\nsign in"});
      return answer;
    }
    const auto& [bytes, cuts] = answers_.at(seen.target);
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      answer.pieces.push_back({bytes.substr(from, cut - from), std::chrono::microseconds(300)});
      from = cut;
    }
    answer.pieces.push_back({bytes.substr(from)});
    if (stalling_.contains(seen.target)) answer.after = ScriptedConnections::After::Stall;
    return answer;
  }};
  std::shared_ptr<WinHttpTransport> transport_ = WinHttpTransport::create(client::TransportSettings{});
  orv::testing::TempFolder folder_{"orv-body-model"};

  Turn upload(Rng& rng, const std::string& target) {
    Turn t;
    t.request = client::HttpRequest::get(server_.origin() + target);
    t.request.method = chance(rng, 0.5) ? client::Method::Post : client::Method::Put;
    t.uploads = true;
    t.answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    t.body = "ok";
    t.received = 2;
    const std::string content = random_bytes(rng, random_size(rng));
    switch (below(rng, 5)) {
      case 0:
        t.label = "no body";
        t.uploaded = "";
        break;
      case 1:
        t.label = fmt::format("{} bytes", content.size());
        t.request.body = client::bytes_body(client::Bytes(content.begin(), content.end()));
        t.uploaded = content;
        break;
      case 2: {
        t.label = fmt::format("file of {} bytes", content.size());
        const auto path = folder_ / target.substr(1);
        std::ofstream(path, std::ios::binary) << content;
        t.request.body = client::FileBody{path};
        t.uploaded = content;
        break;
      }
      case 3: {
        client::MultipartBody form{"orv-model-" + std::to_string(below(rng, 1'000'000)), {}};
        for (std::size_t n = below(rng, 4); n > 0; --n) {
          form.parts.push_back({"part\"" + std::to_string(n), std::nullopt, "application/octet-stream",
                                client::Bytes(content.begin(), content.end())});
        }
        auto encoded = client::encode_multipart(form);
        const auto bytes = client::read_all(*encoded->chain);
        t.label = fmt::format("form of {} parts", form.parts.size());
        t.request.body = std::move(form);
        t.uploaded = std::string(bytes->begin(), bytes->end());
        break;
      }
      default: {
        // A stream in short reads, of a declared length or none, that ends or fails.
        std::vector<std::string> reads;
        for (std::size_t from = 0; from < content.size();) {
          const std::size_t n = std::min(content.size() - from, 1 + below(rng, chance(rng, 0.3) ? 10 : 70'000));
          reads.push_back(content.substr(from, n));
          from += n;
        }
        std::optional<std::string> failure;
        if (chance(rng, 0.3)) failure = "the disk went away";
        std::optional<std::uint64_t> declared;
        if (chance(rng, 0.6)) {
          const std::size_t around[] = {content.size(), content.size() + 1, content.size() / 2,
                                        content.size() > 0 ? content.size() - 1 : 0};
          declared = around[below(rng, std::size(around))];
        }
        // Slower than the whole request may take: the time-out ends it
        // (a declared length of 0 reads nothing).
        const bool slow = chance(rng, 0.1) && declared != 0u;
        t.label = fmt::format("stream of {} bytes in {} reads declaring {}{}{}", content.size(), reads.size(),
                              declared ? std::to_string(*declared) : "none", failure ? ", failing" : "",
                              slow ? ", slow" : "");
        t.stream = true;
        t.request.body = client::stream_body(
            std::make_unique<ScriptedReader>(std::move(reads), failure, slow ? 150ms : 0ms), declared);
        if (slow) {
          t.request.total_timeout = 100ms;
          t.body.reset();
          t.error = "request timed out";
          t.outcome = "cancelled";
          t.received = 0;
          t.sent = 0;  // the first read comes after the time-out
        } else if (declared && *declared <= content.size()) {
          // Read no further than declared: a later failure is never reached.
          t.uploaded = content.substr(0, *declared);
          t.sent = *declared;
        } else if (failure || declared) {
          t.body.reset();
          t.error = failure ? *failure : "the request body ended before its declared length";
          t.outcome = t.error;
          t.received = 0;
          t.sent = content.size();
        } else {
          t.uploaded = content;
          t.chunked = true;
        }
      }
    }
    if (t.uploaded && t.sent == 0) t.sent = t.uploaded->size();
    t.redirected = t.uploaded && chance(rng, 0.25);
    t.challenged = t.uploaded && !t.redirected && chance(rng, 0.25);
    return t;
  }

  Turn download(Rng& rng, const std::string& target) {
    Turn t;
    t.request = client::HttpRequest::get(server_.origin() + target);
    const std::string content = random_bytes(rng, random_size(rng));
    const bool chunked = chance(rng, 0.5);
    if (chunked) {
      t.answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
      for (std::size_t from = 0; from < content.size();) {
        const std::size_t n = std::min(content.size() - from, 1 + below(rng, 40'000));
        t.answer += fmt::format("{:x}\r\n", n) + content.substr(from, n) + "\r\n";
        from += n;
      }
      t.answer += "0\r\n\r\n";
    } else {
      t.answer = fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n", content.size()) + content;
    }
    // Exactly at the limit, one past it, or well within.
    const std::uint64_t limits[] = {content.size(), content.size() + 1, content.size() > 0 ? content.size() - 1 : 0,
                                    client::kDefaultByteLimitLarge};
    t.limit = limits[below(rng, std::size(limits))];
    t.label = fmt::format("{} download of {} bytes under a limit of {}", chunked ? "chunked" : "sized",
                          content.size(), t.limit);
    if (content.size() > 1 && chance(rng, 0.15)) {
      t.abandoned = true;
      t.answer.resize(t.answer.size() - 1);
      t.limit = client::kDefaultByteLimitLarge;
      t.label += ", abandoned";
      t.outcome = "cancelled";
    } else if (content.size() <= t.limit) {
      t.body = content;
      t.received = content.size();
    } else {
      t.error = fmt::format("response exceeds {} bytes", t.limit);
      t.outcome = "cancelled";
    }
    return t;
  }

  void run_seed(std::uint64_t seed) {
    Rng rng(seed);
    const Dispatch modes[] = {Dispatch::Async, Dispatch::Inline, Dispatch::Chaos};
    controls().set_dispatch(modes[below(rng, std::size(modes))]);
    const auto process_before = client::process_activity_log()->snapshot().counters;
    std::uint64_t started = 0, succeeded = 0, failed = 0, sent = 0;
    std::vector<std::string> never_taken;
    for (std::size_t k = 0; k < 8; ++k) {
      const std::string target = fmt::format("/s{}-t{}", seed, k);
      Turn t = chance(rng, 0.6) ? upload(rng, target) : download(rng, target);
      SCOPED_TRACE(fmt::format("seed {} turn {}: {}", seed, k, t.label));
      // A response takes many writes with pauses between them: pieces of
      // the chunked framing, of a length-framed body, or of its head.
      for (std::size_t n = below(rng, 6); n > 0; --n) t.cuts.push_back(1 + below(rng, t.answer.size() - 1));
      std::ranges::sort(t.cuts);
      {
        std::lock_guard lock(mutex_);
        answers_[target] = {t.answer, t.cuts};
      }

      // The first attempt of a redirected or challenged turn takes the whole
      // body and is cancelled by the restart.
      struct Record {
        std::optional<std::string> outcome;
        std::uint64_t sent = 0;
        std::optional<std::uint64_t> received;
      };
      std::vector<Record> records;
      std::string first = target;
      if (t.redirected) {
        first = target + "-r";
        std::lock_guard lock(mutex_);
        answers_[first] = {"HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target + "\r\nContent-Length: 5\r\n\r\nmoved",
                           {}};
        t.request.url = server_.origin() + first;
      } else if (t.challenged) {
        std::lock_guard lock(mutex_);
        challenging_.insert(target);
      }
      if (t.redirected || t.challenged) {
        records.push_back({"cancelled", t.sent, std::nullopt});
        if (t.stream) {
          t.body.reset();
          t.error = "the request body stream was already sent";
          t.outcome = t.error;
          t.sent = 0;
          t.received = 0;
        }
      }
      records.push_back({t.outcome, t.sent, t.received});

      auto slot = std::make_shared<client::SimulationSlot>();
      slot->set_transport_factory(std::make_shared<const client::TransportFactory>(
          [transport = transport_](const client::TransportSettings&) { return transport; }));
      client::ClientConfig config;
      config.simulation_slot = slot;
      config.byte_limit_large = t.limit;
      config.credential_provider = std::make_shared<client::testing::ScriptedProvider>(
          client::testing::always(client::PasswordCredentials{"ann", "s3cret"}));
      auto http = client::HttpClient::from_config(std::move(config));
      const std::string method(client::method_name(t.request.method));
      if (t.abandoned) {
        std::lock_guard lock(mutex_);
        stalling_.insert(target);
      }
      auto future = http.send(std::move(t.request));
      if (t.abandoned) {
        ASSERT_TRUE(orv::testing::eventually([&] { return slot->activity()->snapshot().counters.bytes_received > 0; }));
        { [[maybe_unused]] auto dropped = std::move(future); }
      } else if (auto result = client::testing::wait_for(future); t.body) {
        ASSERT_TRUE(result.has_value()) << result.error().message();
        ASSERT_EQ(result->status, 200);
        ASSERT_TRUE(client::testing::body_text(*result) == *t.body) << result->body.size() << " bytes";
      } else {
        ASSERT_FALSE(result.has_value());
        ASSERT_EQ(result.error().message(), t.error);
      }

      // Finished once the transport is told (a refusal at the head cancels after answering).
      ASSERT_TRUE(orv::testing::eventually([&] { return slot->activity()->snapshot().counters.in_flight == 0; }));
      const auto log = slot->activity()->snapshot();
      ASSERT_EQ(log.records.size(), records.size());
      for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(fmt::format("record {}", i));
        const client::ActivityRecordView& record = log.records[i];
        EXPECT_EQ(record.method, method);
        EXPECT_EQ(record.url, server_.origin() + (i == 0 ? first : target));
        EXPECT_EQ(record.outcome, records[i].outcome);
        EXPECT_EQ(record.counters.bytes_sent, records[i].sent);
        if (records[i].received) {
          EXPECT_EQ(record.counters.bytes_received, *records[i].received);
        } else {
          EXPECT_LE(record.counters.bytes_received, t.limit + 65536);
        }
        (records[i].outcome ? failed : succeeded) += 1;
        sent += records[i].sent;
      }
      started += records.size();

      if (!t.uploads) continue;
      auto seen = server_.seen();
      if (t.redirected || t.challenged) {
        const auto it = std::ranges::find(seen, first, &ScriptedConnections::Seen::target);
        ASSERT_NE(it, seen.end());
        EXPECT_TRUE(it->body == *t.uploaded) << it->body.size() << " bytes arrived";
        if (t.challenged) seen.erase(it);
        if (t.stream) t.uploaded.reset();
      }
      if (!t.uploaded) {
        if (!t.challenged) never_taken.push_back(target);
        EXPECT_EQ(std::ranges::count(seen, target, &ScriptedConnections::Seen::target), 0);
        continue;
      }
      const auto it = std::ranges::find(seen, target, &ScriptedConnections::Seen::target);
      ASSERT_NE(it, seen.end());
      EXPECT_EQ(it->head.contains("\r\nauthorization: basic "), t.challenged);
      EXPECT_EQ(it->method, method);
      EXPECT_TRUE(it->body == *t.uploaded) << it->body.size() << " bytes arrived";
      EXPECT_EQ(it->head.find("\r\ntransfer-encoding: chunked\r\n") != std::string::npos, t.chunked);
    }
    // Whatever failed never reached the server whole, even after a while.
    std::this_thread::sleep_for(20ms);
    const auto seen = server_.seen();
    for (const std::string& target : never_taken) {
      EXPECT_EQ(std::ranges::count(seen, target, &ScriptedConnections::Seen::target), 0) << target;
    }
    const auto process_after = client::process_activity_log()->snapshot().counters;
    EXPECT_EQ(process_after.started - process_before.started, started);
    EXPECT_EQ(process_after.succeeded - process_before.succeeded, succeeded);
    EXPECT_EQ(process_after.failed - process_before.failed, failed);
    EXPECT_EQ(process_after.bytes_sent - process_before.bytes_sent, sent);
  }
};

TEST_F(BodyModelTest, RandomUploadsAndDownloadsArriveWholeOrFailAsTheirKindSays) {
  orv::testing::for_each_model_seed(1, 10, [&](std::uint64_t seed) { run_seed(seed); });
}

}  // namespace
}  // namespace orv_part_http::transport::testing::body_model

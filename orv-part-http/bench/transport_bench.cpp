// The platform transport against the command-line HTTP client fetching the
// same 64 KiB file from the same loopback HTTP/2 server over TLS: 1000
// requests one after the other and 100 at once. The baseline runs in the
// same process run, so the two can be compared as a ratio; it includes the
// command-line client's start-up (a few milliseconds per run).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <fstream>

#include "loopback.hpp"
#include "module_controls.hpp"
#include "orv/http/client/client.hpp"
#include "orv/http/client/simulation_slot.hpp"
#include "test_pki.hpp"

namespace orv_part_http::client {
namespace {

constexpr std::size_t kFileSize = 64 * 1024;

struct Server {
  orv_winhttp::testing::TestPki pki;
  orv::testing::ReservedLoopbackPort reserved;  // for as long as the server runs
  orv_winhttp::testing::ServerProcess process;
  std::string url;
  std::string config_sequential;
  std::string config_concurrent;
  std::string config_single;
  bool ready = false;

  Server() {
    const auto docroot = std::filesystem::path(pki.path("docroot"));
    std::filesystem::create_directories(docroot);
    std::ofstream(docroot / "file.bin", std::ios::binary) << std::string(kFileSize, 'x');
    const int port = orv_winhttp::testing::port_of(reserved);
    ready = process.start({"/usr/sbin/nghttpd", "-d", docroot.string(), std::to_string(port),
                           pki.path("server.key"), pki.path("server.pem")},
                          port);
    url = process.origin("https") + "/file.bin";
    orv_winhttp::testing::ModuleControls::get().trust_authority(pki.authority_pem());
    config_sequential = write_config("sequential.cfg", 1000);
    config_concurrent = write_config("concurrent.cfg", 100);
    config_single = write_config("single.cfg", 1);
  }

  std::string write_config(const char* name, int count) {
    std::ofstream out(pki.path(name));
    for (int i = 0; i < count; ++i) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    return pki.path(name);
  }

  void curl(const std::string& config, bool parallel, benchmark::State& state) {
    const std::string command =
        fmt::format("/usr/bin/curl -s --no-progress-meter --http2 --cacert {} {} -K {}", pki.path("ca.pem"),
                    parallel ? "--parallel --parallel-max 100" : "", config);
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
};

Server& server() {
  static Server instance;
  return instance;
}

HttpClient platform_client() {
  ClientConfig config;
  config.simulation_slot = std::make_shared<SimulationSlot>();
  return HttpClient::from_config(std::move(config));
}

// Waits for every future; false when one failed or did not carry the file.
bool wait_all(std::vector<ResponseFuture>& futures) {
  bool ok = true;
  for (ResponseFuture& future : futures) {
    auto result = wait_for_result(future);
    ok = ok && result && result->body.size() == kFileSize;
  }
  return ok;
}

void BM_Transport_1000Sequential(benchmark::State& state) {
  if (!server().ready) return state.SkipWithError("nghttpd did not start");
  HttpClient client = platform_client();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      std::vector<ResponseFuture> one;
      one.push_back(client.send(HttpRequest::get(server().url)));
      if (!wait_all(one)) return state.SkipWithError("a request failed");
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1000 * kFileSize);
}

void BM_Curl_1000Sequential(benchmark::State& state) {
  if (!server().ready) return state.SkipWithError("nghttpd did not start");
  for (auto _ : state) server().curl(server().config_sequential, false, state);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1000 * kFileSize);
}

void BM_Transport_100Concurrent(benchmark::State& state) {
  if (!server().ready) return state.SkipWithError("nghttpd did not start");
  HttpClient client = platform_client();
  for (auto _ : state) {
    std::vector<ResponseFuture> futures;
    for (int i = 0; i < 100; ++i) futures.push_back(client.send(HttpRequest::get(server().url)));
    if (!wait_all(futures)) return state.SkipWithError("a request failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 100 * kFileSize);
}

void BM_Curl_100Concurrent(benchmark::State& state) {
  if (!server().ready) return state.SkipWithError("nghttpd did not start");
  for (auto _ : state) server().curl(server().config_concurrent, true, state);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 100 * kFileSize);
}

// The command-line client's fixed cost (start-up, trust store, handshake),
// to be subtracted from its figures above when comparing steady states.
void BM_Curl_1Request(benchmark::State& state) {
  if (!server().ready) return state.SkipWithError("nghttpd did not start");
  for (auto _ : state) server().curl(server().config_single, false, state);
}

BENCHMARK(BM_Transport_1000Sequential)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Curl_1000Sequential)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Transport_100Concurrent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Curl_100Concurrent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Curl_1Request)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
}  // namespace orv_part_http::client

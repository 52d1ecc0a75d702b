// Reading one request line of 256 KiB and of 1 MiB (the longest taken) that
// arrives in pieces of 64 bytes (packets, so that each read takes one), as
// from a peer that writes a long line little by little. Reading a line
// should cost in proportion to it: fourfold.
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "orv/script/connection.hpp"

namespace {

void BM_LongLineInSmallPieces(benchmark::State& state) {
  const std::size_t length = std::size_t(state.range(0));
  const std::string piece(64, 'x');
  std::string line;
  for (auto _ : state) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return state.SkipWithError("no socket pair");
    std::thread peer([&] {
      for (std::size_t sent = 0; sent < length; sent += piece.size())
        if (::send(fds[1], piece.data(), piece.size(), 0) < 0) break;
      (void)::send(fds[1], "\n", 1, 0);
    });
    orv_script::LineReader reader(fds[0], length + 1);
    if (reader.read_line(line) != orv_script::LineReader::Result::Line) state.SkipWithError("no line");
    peer.join();
    ::close(fds[0]);
    ::close(fds[1]);
  }
}
BENCHMARK(BM_LongLineInSmallPieces)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

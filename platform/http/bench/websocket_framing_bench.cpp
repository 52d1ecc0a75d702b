// Reading a peer's frames out of the bytes buffered for a connection, one
// receive at a time as the caller asks for them, at 16 and 64 KiB buffered
// (the module reads on only while less than 64 KiB waits). Frames of one
// byte each beside the same bytes as one frame taken in receives of one
// byte: both take one receive per payload byte and should grow fourfold.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "websocket_framing.hpp"

namespace {

using orv_winhttp_module::Notice;
using orv_winhttp_module::WebSocketFraming;

constexpr std::string_view kTinyFrame = "\x82\x01x";  // a binary message of one byte

// Takes every message the framing holds, one receive of `capacity` bytes at a time.
void receive_all(WebSocketFraming& framing, DWORD capacity) {
  std::vector<char> buffer(capacity);
  std::vector<Notice> notices;
  while (!framing.unread().empty()) {
    framing.receive_outstanding = true;
    framing.receive_target = buffer.data();
    framing.receive_capacity = capacity;
    notices.clear();
    if (!framing.process_input(notices) || notices.empty()) break;
  }
  benchmark::DoNotOptimize(buffer.data());
}

void BM_TinyFrames(benchmark::State& state) {
  std::string bytes;
  while (bytes.size() + kTinyFrame.size() <= std::size_t(state.range(0))) bytes += kTinyFrame;
  for (auto _ : state) {
    WebSocketFraming framing;
    framing.input = bytes;
    receive_all(framing, 1 << 16);
  }
}
BENCHMARK(BM_TinyFrames)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

void BM_OneFrameByteByByte(benchmark::State& state) {
  // As many receives as there are tiny frames in the same bytes.
  const std::size_t receives = std::size_t(state.range(0)) / kTinyFrame.size();
  std::string bytes = "\x82\x7F";
  for (int shift = 56; shift >= 0; shift -= 8) bytes += char((receives >> shift) & 0xFF);
  bytes.append(receives, 'x');
  for (auto _ : state) {
    WebSocketFraming framing;
    framing.input = bytes;
    receive_all(framing, 1);
  }
}
BENCHMARK(BM_OneFrameByteByByte)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

}  // namespace

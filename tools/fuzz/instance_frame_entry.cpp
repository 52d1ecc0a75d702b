// Fuzz entry for the single-instance server's frame reader: any process of
// the user can connect to the instance socket and send any bytes. The input
// is sent whole over a real connection, whose sending side is then shut, to
// a server that lives as long as the process. Properties:
//   - the server answers exactly when the input begins with a whole frame
//     ("ORV1", a length of at most 1 MiB, that many bytes; more may follow),
//     and then receives exactly its payload;
//   - otherwise it says why, by the first thing wrong with the input.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "platform/os/single_instance.hpp"

namespace {

using orv_fuzz::fail;
namespace os = platform_os;

struct Outcome {
  std::optional<std::string> payload;
  std::optional<os::FrameRefusal> refusal;
};

struct Server {
  std::filesystem::path folder;
  os::InstancePaths paths;
  std::mutex mutex;
  Outcome outcome;
  os::InstanceClaim claim;

  Server() {
    char pattern[] = "/tmp/orv-fuzz-instance-XXXXXX";
    if (!mkdtemp(pattern)) fail("no folder for the instance socket");
    folder = pattern;
    paths = {folder, folder / "socket", folder / "lock"};
    claim = os::claim_instance(paths, {geteuid(),
                                       [this](std::string payload, const os::InstanceServer::SenderWaiting&) {
                                         std::lock_guard lock(mutex);
                                         outcome.payload = std::move(payload);
                                         return true;
                                       },
                                       [this](os::FrameRefusal why) {
                                         std::lock_guard lock(mutex);
                                         outcome.refusal = why;
                                       }});
    if (claim.result != os::InstanceClaim::Result::first) fail("the instance server does not start", claim.message);
  }
  ~Server() {
    claim.server.reset();
    std::filesystem::remove_all(folder);
  }

  // The connection is closed once the server has read and answered or
  // refused, so its outcome is known when the answer or the end arrives.
  Outcome send(std::string_view bytes) {
    {
      std::lock_guard lock(mutex);
      outcome = {};
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, paths.socket.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      fail("cannot connect to the instance server");
    // The server may stop reading early; what it leaves unread is dropped.
    // The fuzzer's timer signal interrupts blocked calls, which go on.
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.remove_prefix(std::size_t(n));
    }
    shutdown(fd, SHUT_WR);
    auto read_one = [fd] {
      char byte = 0;
      ssize_t n;
      do n = read(fd, &byte, 1);
      while (n < 0 && errno == EINTR);
      return n == 1;
    };
    const bool answered = read_one();
    while (read_one()) {
    }
    close(fd);
    std::lock_guard lock(mutex);
    if (answered != outcome.payload.has_value()) fail("an answer without a payload, or a payload without one");
    return outcome;
  }
};

std::vector<std::uint8_t> frame_bytes(std::string_view payload) {
  const std::string frame = os::encode_instance_frame(payload);
  return {frame.begin(), frame.end()};
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  using namespace std::string_view_literals;
  std::vector<std::vector<std::uint8_t>> seeds = {
      frame_bytes("--orv-open-file\0notes.txt\0https://example.org/a"sv),
      frame_bytes(""),
      orv_fuzz::bytes_of("ORV1\x05\x00\x00\x00" "abcdefgh"sv),  // more after the frame
      orv_fuzz::bytes_of("ORV1\x00\x00\x10\x00"sv),             // the limit, then nothing
      orv_fuzz::bytes_of("ORV2\x00\x00\x00\x00"sv),
  };
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Server server;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Outcome got = server.send(bytes);

  // The server reads the 8 bytes of the frame's head before it looks at them.
  std::optional<os::FrameRefusal> expected;
  std::uint32_t length = 0;
  if (size >= 8) for (int i = 0; i < 4; ++i) length |= std::uint32_t(data[4 + i]) << (8 * i);
  if (size < 8) {
    expected = os::FrameRefusal::short_read;
  } else if (!bytes.starts_with("ORV1")) {
    expected = os::FrameRefusal::bad_magic;
  } else if (length > os::kInstanceFrameLimit) {
    expected = os::FrameRefusal::too_long;
  } else if (size - 8 < length) {
    expected = os::FrameRefusal::short_read;
  }

  if (expected) {
    if (got.payload) fail("a broken frame was received");
    if (got.refusal != expected) fail("a frame refused for another reason", got.refusal ? os::describe(*got.refusal) : "none");
  } else {
    if (got.refusal) fail("a whole frame was refused", os::describe(*got.refusal));
    if (got.payload != bytes.substr(8, length)) fail("the payload received is not the frame's");
  }
  return 0;
}

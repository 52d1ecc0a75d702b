// The instance server against random peers arriving at once: whole frames
// of any bytes (NULs, text that is not UTF-8, up to the limit), whole frames
// with more after them, frames whose sender shuts its writing and waits,
// and broken ones (cut short, wrong magic, too long, nothing at all) whose
// sender then leaves. Each whole frame is received exactly once and its
// sender answered; each broken one is refused for its own reason and
// received never.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/testing/model_seeds.hpp"
#include "platform/os/single_instance.hpp"

namespace platform_os {
namespace {

// The first three kinds carry a whole frame and expect an answer, the other five expect a refusal.
// A new kind needs a place in kPeers, or it is never drawn, and a case in plan().
enum class Peer { whole, whole_then_more, whole_then_shut, cut_head, cut_payload, wrong_magic, too_long, empty };
constexpr Peer kPeers[] = {Peer::whole,       Peer::whole_then_more, Peer::whole_then_shut, Peer::cut_head,
                           Peer::cut_payload, Peer::wrong_magic,     Peer::too_long,        Peer::empty};

std::string random_bytes(std::mt19937_64& random, std::size_t size) {
  std::string bytes(size, '\0');
  // About one byte in four comes from the four in the literal: NUL, 0xFF, 0xC3 and a slash. 0xFF
  // never occurs in UTF-8, and 0xC3 needs a continuation byte that this function never makes, so
  // either one spoils the text.
  for (char& c : bytes) c = char(random() % 4 == 0 ? "\0\xFF\xC3/"[random() % 4] : 'a' + char(random() % 26));
  return bytes;
}

// Mixes sizes of 0 to 3, up to 299 and up to 199,999 bytes with the limit itself or one byte less,
// so empty and largest payloads both turn up often.
std::size_t random_size(std::mt19937_64& random) {
  switch (random() % 4) {
    case 0: return random() % 4;
    case 1: return random() % 300;
    case 2: return random() % 200'000;
    default: return kInstanceFrameLimit - random() % 2;
  }
}

// Connects, sends `bytes`, optionally shuts its writing, and waits for the
// answer when `wait`; whether it was answered.
bool send_raw(const std::filesystem::path& socket_path, std::string_view bytes, bool shut, bool wait) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and the copy stops one byte short, so the path stays terminated.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return false;
  }
  // One send may take only part of a large frame. The server may also refuse and close before all
  // is sent; MSG_NOSIGNAL turns that into an error that ends the loop, where SIGPIPE would end the
  // test.
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    bytes.remove_prefix(std::size_t(n));
  }
  // Ends only this side's writing: the server reads end of file after the frame, yet its answer
  // can still come back.
  if (shut) shutdown(fd, SHUT_WR);
  char answer = 0;
  // Without `wait` nothing is read, and the close below is what cuts a broken frame short.
  const bool answered = wait && read(fd, &answer, 1) == 1 && answer == 1;
  close(fd);
  return answered;
}

// plan() sets exactly one of payload and refusal; run_seed() relies on that to count one outcome
// for each peer.
struct Planned {
  Peer kind;
  std::string bytes;
  std::optional<std::string> payload;  // what must arrive, for a whole frame
  std::optional<FrameRefusal> refusal;
};

Planned plan(std::mt19937_64& random) {
  Planned p{kPeers[random() % std::size(kPeers)], {}, {}, {}};
  std::string payload = random_bytes(random, random_size(random));
  const std::string frame = encode_instance_frame(payload);
  switch (p.kind) {
    case Peer::whole:
    case Peer::whole_then_shut: p.bytes = frame; p.payload = payload; break;
    case Peer::whole_then_more:
      // Adds 1 to 64 bytes past the frame, which must not show up in the payload.
      p.bytes = frame + random_bytes(random, 1 + random() % 64);
      p.payload = payload;
      break;
    case Peer::cut_head:
      // Keeps 0 to 7 bytes, always less than the eight of magic and length.
      p.bytes = frame.substr(0, random() % 8);
      p.refusal = FrameRefusal::short_read;
      break;
    case Peer::cut_payload: {
      // A frame of at most the limit, its last byte missing.
      const std::string promised = payload.size() < kInstanceFrameLimit ? payload + "x" : payload;
      // For a payload of 3 bytes the header promises 4, and 11 of the frame's 12 bytes are sent.
      // The added byte means that even an empty payload leaves a complete header here.
      p.bytes = encode_instance_frame(promised).substr(0, 8 + promised.size() - 1);
      p.refusal = FrameRefusal::short_read;
      break;
    }
    case Peer::wrong_magic:
      p.bytes = frame;
      // The mask is 1 to 255, never 0, so the chosen magic byte is sure to change.
      p.bytes[random() % 4] ^= char(1 + random() % 255);
      p.refusal = FrameRefusal::bad_magic;
      break;
    case Peer::too_long: {
      // Any length past the limit that the header's 32 bits hold.
      const std::uint32_t length =
          kInstanceFrameLimit + 1 + std::uint32_t(random() % (0xFFFF'FFFFu - kInstanceFrameLimit));
      p.bytes = "ORV1";
      // The length goes low byte first: 0x00100001 becomes 01 00 10 00.
      for (int i = 0; i < 4; ++i) p.bytes += char((length >> (8 * i)) & 0xFF);
      // At most 100 bytes follow, far fewer than promised, so the refusal must come from the
      // length in the header and not from running out of input.
      p.bytes += payload.substr(0, 100);
      p.refusal = FrameRefusal::too_long;
      break;
    }
    case Peer::empty: p.refusal = FrameRefusal::short_read; break;
  }
  return p;
}

class InstancePeers : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv-instance-peers-XXXXXX";
    folder = mkdtemp(pattern);
    // The paths are set directly, so no environment variable decides where the socket goes.
    paths = {folder, folder / "socket", folder / "lock"};
    claim = claim_instance(paths, {geteuid(),
                                   [this](std::string payload, const InstanceServer::SenderWaiting&) {
                                     std::lock_guard lock(mutex);
                                     received.push_back(std::move(payload));
                                     changed.notify_all();
                                     // Taking the payload is what gets its sender the answer.
                                     return true;
                                   },
                                   [this](FrameRefusal why) {
                                     std::lock_guard lock(mutex);
                                     refusals.push_back(why);
                                     changed.notify_all();
                                   }});
    ASSERT_EQ(claim.result, InstanceClaim::Result::first) << claim.message;
  }
  void TearDown() override {
    // The server must go before the members its callbacks use: those are declared after claim, so
    // they would be destroyed before it.
    claim.server.reset();
    std::filesystem::remove_all(folder);
  }

  void run_seed(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    {
      // One server serves all seeds of the test, so the previous seed's results must not count
      // towards this one.
      std::lock_guard lock(mutex);
      received.clear();
      refusals.clear();
    }
    std::vector<Planned> peers(1 + random() % 8);
    // All plans are drawn here, before any sender starts, because the generator is not for use by
    // several threads. The vector keeps its size afterwards, so the references the senders hold
    // stay valid.
    for (Planned& p : peers) p = plan(random);
    std::vector<std::future<bool>> answers;
    for (const Planned& p : peers) {
      const bool whole = p.payload.has_value();
      answers.push_back(std::async(std::launch::async, [this, &p, whole] {
        return send_raw(paths.socket, p.bytes, p.kind == Peer::whole_then_shut, whole);
      }));
    }
    std::vector<std::string> want_received;
    std::vector<FrameRefusal> want_refused;
    for (std::size_t i = 0; i < peers.size(); ++i) {
      const bool answered = answers[i].get();
      EXPECT_EQ(answered, peers[i].payload.has_value()) << "seed " << seed << ", peer " << i << " kind "
                                                        << int(peers[i].kind);
      if (peers[i].payload) want_received.push_back(*peers[i].payload);
      if (peers[i].refusal) want_refused.push_back(*peers[i].refusal);
    }
    std::unique_lock lock(mutex);
    // A broken peer leaves without waiting, so its refusal may come after its sender has finished.
    // With three whole frames and two broken ones this waits for five outcomes; after ten seconds
    // the comparisons below report what is lacking.
    changed.wait_for(lock, std::chrono::seconds(10),
                     [&] { return received.size() + refusals.size() >= peers.size(); });
    std::vector<std::string> got_received = received;
    std::vector<FrameRefusal> got_refused = refusals;
    // Peers arrive in no fixed order, so both sides are sorted. Duplicates stay in, so a payload
    // received twice still fails.
    std::sort(got_received.begin(), got_received.end());
    std::sort(want_received.begin(), want_received.end());
    std::sort(got_refused.begin(), got_refused.end());
    std::sort(want_refused.begin(), want_refused.end());
    // Compared as a bool so that a failure prints counts and not payloads of up to the frame
    // limit.
    EXPECT_TRUE(got_received == want_received) << "seed " << seed << ": " << got_received.size() << " of "
                                               << want_received.size() << " payloads, or not as sent";
    EXPECT_EQ(got_refused, want_refused) << "seed " << seed;
  }

  std::filesystem::path folder;
  InstancePaths paths;
  InstanceClaim claim;
  // Guards received and refusals, which the server's callbacks fill while the test waits on
  // changed.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> received;
  std::vector<FrameRefusal> refusals;
};

// MODEL_SEEDS runs more seeds than the suite's.
TEST_F(InstancePeers, RandomPeersAtOnceAreEachReceivedOnceOrRefusedForTheirReason) {
  orv::testing::for_each_model_seed(1, 40, [&](std::uint64_t seed) { run_seed(seed); });
}

}  // namespace
}  // namespace platform_os

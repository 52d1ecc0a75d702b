// The instance socket within one process: the frames it accepts and the
// ones it refuses, and the private folder it insists on.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orv/base/log.hpp"
#include "platform/os/single_instance.hpp"

namespace platform_os {
namespace {

// The address of a local socket at `path`.
sockaddr_un socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// A socket listening at `path` that nobody serves; -1 when it cannot be made.
int listen_unserved(const std::filesystem::path& path, int backlog) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = socket_address(path);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, backlog) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv-instance-test-XXXXXX";
    folder = mkdtemp(pattern);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    unsetenv("XDG_RUNTIME_DIR");
  }

  InstanceClaim claim(const InstancePaths& paths, uid_t owner) {
    return claim_instance(paths, {owner,
                                  [this](std::string payload, const InstanceServer::SenderWaiting&) {
                                    std::lock_guard lock(mutex);
                                    received.push_back(std::move(payload));
                                    return take.load();
                                  },
                                  [this](FrameRefusal why) {
                                    std::lock_guard lock(mutex);
                                    refusals.push_back(why);
                                    changed.notify_all();
                                  }});
  }
  void wait_for_refusals(std::size_t n) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(5), [&] { return refusals.size() >= n; });
  }

  std::filesystem::path folder;
  std::atomic<bool> take = true;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> received;
  std::vector<FrameRefusal> refusals;
};

// Keeps the lines logged while it lives.
class KeptLog {
 public:
  KeptLog() : previous_(orv::log::set_logger(lines_)) {}
  ~KeptLog() { orv::log::set_logger(previous_); }
  std::vector<std::string> lines() const {
    std::lock_guard lock(lines_->mutex);
    return lines_->kept;
  }

 private:
  struct Lines : orv::log::Logger {
    bool enabled(orv::log::Level, std::string_view) const override { return true; }
    void write(const orv::log::Record& record) override {
      std::lock_guard lock(mutex);
      kept.push_back(fmt::format("{} {}: {}", orv::log::level_name(record.level), record.target, record.message));
    }
    mutable std::mutex mutex;
    std::vector<std::string> kept;
  };
  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
  std::shared_ptr<orv::log::Logger> previous_;
};

constexpr ForwardTiming kQuick{3, std::chrono::milliseconds(10), std::chrono::milliseconds(3000)};

TEST(InstanceName, KeepsOnlyPlainCharacters) {
  EXPECT_EQ(instance_name("orv.travel-2_b"), "orv.travel-2_b");
  EXPECT_EQ(instance_name(std::string(64, 'a')), std::string(64, 'a'));
  const std::string cleaned = instance_name("orv\\travel/../x y");
  EXPECT_TRUE(cleaned.starts_with("orv_travel_.._x_y~") && cleaned.size() == 17 + 17) << cleaned;
  EXPECT_TRUE(instance_name("..").starts_with("__~")) << instance_name("..");
  EXPECT_EQ(instance_name(std::string(300, 'a')).size(), 64u);
}

// Ids that clean or cut to the same text must not share an instance, or one
// application would hand its command line to the other.
TEST(InstanceName, DifferentIdsKeepDifferentNames) {
  const std::string long_id(70, 'a');
  struct Pair {
    std::string first, second;
  };
  for (const Pair& p : {Pair{"orv:travel", "orv/travel"},
                        {"orv:travel", "orv_travel"},
                        {"caf\u00e9", "caf\u00e8"},
                        {long_id + "1", long_id + "2"},
                        {long_id, long_id.substr(0, 64)},
                        {"..", "__"}}) {
    EXPECT_NE(instance_name(p.first), instance_name(p.second)) << p.first << " / " << p.second;
  }
  EXPECT_EQ(instance_name("orv:travel"), instance_name("orv:travel"));
}

TEST_F(SingleInstance, FirstClaimsSecondFindsItHeldAndForwards) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths) << paths.error();
  EXPECT_EQ(paths->socket.parent_path(), folder);
  InstanceClaim first = claim(*paths, geteuid());
  ASSERT_EQ(first.result, InstanceClaim::Result::first) << first.message;
  EXPECT_EQ(claim(*paths, geteuid()).result, InstanceClaim::Result::held);
  EXPECT_TRUE(forward_to_instance(*paths, std::string("a\0\0b", 4), kQuick));
  EXPECT_TRUE(forward_to_instance(*paths, "", kQuick));
  std::lock_guard lock(mutex);
  EXPECT_EQ(received, (std::vector<std::string>{std::string("a\0\0b", 4), ""}));
}

// A holder that cannot take the line any more (its loop has ended) sends no
// answer, so the sender does not end as if the line had been handled.
TEST_F(SingleInstance, APayloadTheReceiverDoesNotTakeIsNotAnswered) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths);
  InstanceClaim first = claim(*paths, geteuid());
  ASSERT_EQ(first.result, InstanceClaim::Result::first) << first.message;
  take = false;
  EXPECT_FALSE(forward_to_instance(*paths, "travel://city-3", kQuick));
  take = true;
  EXPECT_TRUE(forward_to_instance(*paths, "travel://city-4", kQuick));
}

TEST_F(SingleInstance, IdsThatCleanAlikeEachClaimTheirOwn) {
  auto one = instance_paths("orv:travel"), other = instance_paths("orv/travel");
  ASSERT_TRUE(one && other);
  InstanceClaim first = claim(*one, geteuid());
  ASSERT_EQ(first.result, InstanceClaim::Result::first) << first.message;
  InstanceClaim second = claim(*other, geteuid());
  EXPECT_EQ(second.result, InstanceClaim::Result::first) << second.message;
}

// One id's socket must never be another's lock file: the later one would
// remove the lock or make it unopenable, so the other application's next
// launch would run as a second instance beside its running one.
TEST_F(SingleInstance, AnIdNamedAfterAnothersLockKeepsToItsOwnFiles) {
  auto plain = instance_paths("orv.travel"), suffixed = instance_paths("orv.travel.lock");
  ASSERT_TRUE(plain && suffixed);
  for (const std::filesystem::path& one : {plain->socket, plain->lock})
    for (const std::filesystem::path& other : {suffixed->socket, suffixed->lock}) EXPECT_NE(one, other);
  for (bool plain_first : {true, false}) {
    SCOPED_TRACE(plain_first ? "plain id first" : "suffixed id first");
    const InstancePaths& early = plain_first ? *plain : *suffixed;
    const InstancePaths& late = plain_first ? *suffixed : *plain;
    InstanceClaim first = claim(early, geteuid());
    ASSERT_EQ(first.result, InstanceClaim::Result::first) << first.message;
    InstanceClaim other = claim(late, geteuid());
    ASSERT_EQ(other.result, InstanceClaim::Result::first) << other.message;
    EXPECT_EQ(claim(early, geteuid()).result, InstanceClaim::Result::held);
    EXPECT_EQ(claim(late, geteuid()).result, InstanceClaim::Result::held);
    EXPECT_TRUE(forward_to_instance(early, "to the early one", kQuick));
    EXPECT_TRUE(forward_to_instance(late, "to the late one", kQuick));
  }
}

TEST_F(SingleInstance, RefusesBadFramesAndOtherUsers) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths);
  {
    InstanceClaim first = claim(*paths, geteuid());
    std::string too_long = "ORV1";
    too_long += std::string("\x01\x00\x10\x00", 4);  // 1 MiB + 1
    EXPECT_FALSE(send_instance_bytes(*paths, std::string("ORV2\x01\x00\x00\x00x", 9), kQuick));
    EXPECT_FALSE(send_instance_bytes(*paths, too_long, kQuick));
    EXPECT_FALSE(forward_to_instance(*paths, std::string(kInstanceFrameLimit + 1, 'x'), kQuick));
    wait_for_refusals(2);
  }
  {
    // A server that expects another user refuses us before reading.
    InstanceClaim first = claim(*paths, geteuid() + 1);
    ASSERT_EQ(first.result, InstanceClaim::Result::first);
    EXPECT_FALSE(forward_to_instance(*paths, "a", kQuick));
    wait_for_refusals(3);
  }
  std::lock_guard lock(mutex);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(refusals, (std::vector<FrameRefusal>{FrameRefusal::bad_magic, FrameRefusal::too_long,
                                                 FrameRefusal::wrong_user}));
}

// A holder that listens but never reads (stopped, or hung before its
// server runs): the sender gives up within its answer wait even when the
// frame is larger than the socket can buffer.
TEST_F(SingleInstance, AHungHolderDoesNotHoldTheSender) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths);
  const int listener = listen_unserved(paths->socket, 8);
  ASSERT_GE(listener, 0);
  const ForwardTiming timing{1, std::chrono::milliseconds(10), std::chrono::milliseconds(300)};
  for (std::size_t size : {std::size_t{1}, std::size_t{kInstanceFrameLimit}}) {
    auto sent = std::async(std::launch::async, [&] { return forward_to_instance(*paths, std::string(size, 'x'), timing); });
    const bool ended = sent.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(ended) << size << " bytes";
    if (!ended) {
      close(listener);  // resets the connection, which lets a stuck sender go
      sent.get();
      return;
    }
    EXPECT_FALSE(sent.get());
  }
  close(listener);
}

// A peer that sends its frame a byte now and then, each byte within the
// wait for one read: the frame as a whole has a limit, so the server moves
// on to the next sender (and could be stopped) before the trickle ends.
TEST_F(SingleInstance, ATricklingPeerDoesNotHoldTheServer) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths);
  InstanceClaim first = claim(*paths, geteuid());
  ASSERT_EQ(first.result, InstanceClaim::Result::first) << first.message;
  const int trickler = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = socket_address(paths->socket);
  ASSERT_EQ(connect(trickler, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string header = "ORV1" + std::string("\x64\x00\x00\x00", 4);  // 100 bytes follow
  ASSERT_EQ(send(trickler, header.data(), header.size(), MSG_NOSIGNAL), ssize_t(header.size()));
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    // Until the server drops the connection, or for 12 s at most.
    for (int i = 0; i < 24 && !stop; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (send(trickler, "x", 1, MSG_NOSIGNAL) != 1) break;
    }
  });
  const ForwardTiming timing{1, std::chrono::milliseconds(10), std::chrono::milliseconds(4000)};
  EXPECT_TRUE(forward_to_instance(*paths, "a", timing));
  stop = true;
  trickle.join();
  close(trickler);
  std::lock_guard lock(mutex);
  EXPECT_EQ(received, std::vector<std::string>{"a"});
  EXPECT_EQ(refusals, std::vector<FrameRefusal>{FrameRefusal::short_read});
}

// A holder that has stopped (suspended, or its server thread stuck) with
// its queue of waiting connections full: a later sender must still give up
// in time and start by itself, never wait in connect for ever.
TEST_F(SingleInstance, AStoppedHolderWithAFullQueueDoesNotHoldTheSender) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths);
  const int listener = listen_unserved(paths->socket, 0);
  ASSERT_GE(listener, 0);
  // Fill the queue: connections nobody accepts, until one would have to wait.
  const sockaddr_un address = socket_address(paths->socket);
  std::vector<int> waiting;
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      break;
    }
    waiting.push_back(fd);
  }
  const ForwardTiming timing{3, std::chrono::milliseconds(10), std::chrono::milliseconds(300)};
  auto sent = std::async(std::launch::async, [&] { return forward_to_instance(*paths, "a", timing); });
  const bool ended = sent.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(ended);
  close(listener);  // wakes a sender stuck in connect, so the test can end
  EXPECT_FALSE(sent.get());
  for (int fd : waiting) close(fd);
}

// What an instance that crashed leaves beside the lock it no longer holds:
// the next one claims the name and is reachable. Something that is not ours
// to replace in the socket's place is a clear failure, and nothing outside
// the folder is touched.
TEST_F(SingleInstance, TheNextInstanceRecoversFromWhatACrashedOneLeft) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths);
  const std::filesystem::path outside = folder / "outside";
  std::filesystem::create_directory(outside);
  {
    std::ofstream(outside / "kept") << "kept";
  }
  auto stale_socket = [&] {
    const int fd = listen_unserved(paths->socket, 8);
    ASSERT_GE(fd, 0);
    close(fd);  // bound and listening once, now nobody's
  };
  struct Leftover {
    const char* name;
    std::function<void()> leave;
    InstanceClaim::Result result;
  };
  const Leftover kLeftovers[] = {
      {"nothing", [] {}, InstanceClaim::Result::first},
      {"an unlocked lock file", [&] { std::ofstream(paths->lock) << "12345"; }, InstanceClaim::Result::first},
      {"a dead socket", stale_socket, InstanceClaim::Result::first},
      {"a dead socket and lock file",
       [&] {
         stale_socket();
         std::ofstream(paths->lock) << "";
       },
       InstanceClaim::Result::first},
      {"a file where the socket goes", [&] { std::ofstream(paths->socket) << "x"; }, InstanceClaim::Result::first},
      {"a link where the socket goes",
       [&] { std::filesystem::create_symlink(outside / "kept", paths->socket); }, InstanceClaim::Result::first},
      {"a folder where the socket goes", [&] { std::filesystem::create_directory(paths->socket); },
       InstanceClaim::Result::failed},
      {"a folder where the lock goes", [&] { std::filesystem::create_directory(paths->lock); },
       InstanceClaim::Result::failed},
      {"a link where the lock goes",
       [&] { std::filesystem::create_symlink(outside / "kept", paths->lock); }, InstanceClaim::Result::failed},
  };
  for (const Leftover& leftover : kLeftovers) {
    SCOPED_TRACE(leftover.name);
    std::filesystem::remove_all(paths->socket);
    std::filesystem::remove_all(paths->lock);
    leftover.leave();
    {
      InstanceClaim first = claim(*paths, geteuid());
      ASSERT_EQ(first.result, leftover.result) << first.message;
      if (first.result == InstanceClaim::Result::first) {
        EXPECT_EQ(claim(*paths, geteuid()).result, InstanceClaim::Result::held);
        EXPECT_TRUE(forward_to_instance(*paths, leftover.name, kQuick));
      } else {
        EXPECT_FALSE(first.message.empty());
        EXPECT_FALSE(first.server);
      }
    }
    std::ifstream kept(outside / "kept");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(received.size(), 6u);
}

double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A sender that connects while the holder has no descriptor left waits in
// the queue: the server waits for a descriptor to free, rather than trying
// again at once and taking a core meanwhile, then serves the sender.
TEST_F(SingleInstance, AServerOutOfDescriptorsWaitsForOneAndThenServes) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths);
  InstanceClaim first = claim(*paths, geteuid());
  ASSERT_EQ(first.result, InstanceClaim::Result::first) << first.message;
  // The sender's socket is made first; connecting takes no descriptor.
  const int sender = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sender, 0);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> fillers;
  for (int fd = dup(sender); fd >= 0; fd = dup(sender)) fillers.push_back(fd);
  const int exhausted = errno;
  const sockaddr_un address = socket_address(paths->socket);
  const bool connected = connect(sender, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const std::string frame = encode_instance_frame("late");
  const bool written = write(sender, frame.data(), frame.size()) == ssize_t(frame.size());
  const double cpu_before = process_cpu_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double cpu_spent = process_cpu_ms() - cpu_before;
  for (int fd : fillers) close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_EQ(exhausted, EMFILE);
  ASSERT_TRUE(connected && written);
  EXPECT_LT(cpu_spent, 60) << "milliseconds of processor time in 300 without a descriptor";

  pollfd p{sender, POLLIN, 0};
  char answer = 0;
  EXPECT_TRUE(poll(&p, 1, 5000) == 1 && read(sender, &answer, 1) == 1 && answer == 1);
  close(sender);
  std::lock_guard lock(mutex);
  EXPECT_EQ(received, (std::vector<std::string>{"late"}));
}

// With descriptors for the lock and the listener but none for the server's
// own, the claim fails: it must let the lock and the name go, or each later
// launch would find them held, wait for an answer nobody gives and start
// beside this one.
TEST_F(SingleInstance, AClaimWhoseServerCannotStartLetsTheNameGo) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  const int spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(spare, 0);
  std::vector<int> fillers;
  for (int fd = dup(spare); fd >= 0; fd = dup(spare)) fillers.push_back(fd);
  const int exhausted = errno;
  for (int i = 0; i < 2 && !fillers.empty(); ++i) {
    close(fillers.back());
    fillers.pop_back();
  }
  std::optional<InstanceClaim> starved;
  std::string thrown;
  try {
    starved = claim(*paths, geteuid());
  } catch (const std::exception& e) {
    thrown = e.what();
  }
  for (int fd : fillers) close(fd);
  close(spare);
  setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_EQ(exhausted, EMFILE);
  EXPECT_EQ(thrown, "");
  if (starved) {
    EXPECT_EQ(starved->result, InstanceClaim::Result::failed);
    EXPECT_FALSE(starved->message.empty());
  }
  starved.reset();

  InstanceClaim next = claim(*paths, geteuid());
  ASSERT_EQ(next.result, InstanceClaim::Result::first) << next.message;
  EXPECT_TRUE(forward_to_instance(*paths, "after", kQuick));
}

// Several later instances at once, with payloads of every size up to the
// limit: each is handed over whole, exactly once, and each sender hears so.
TEST_F(SingleInstance, ManySendersAtOnceAreEachDeliveredWholeAndOnce) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths);
  InstanceClaim first = claim(*paths, geteuid());
  ASSERT_EQ(first.result, InstanceClaim::Result::first) << first.message;
  const std::size_t kSizes[] = {0, 1, 7, 4096, 65536 + 3, 300000, kInstanceFrameLimit};
  std::vector<std::string> payloads;
  for (std::size_t i = 0; i < 12; ++i) {
    std::string payload(kSizes[i % std::size(kSizes)], '\0');
    for (std::size_t j = 0; j < payload.size(); ++j) payload[j] = char((i * 131 + j * 7) & 0xFF);
    if (!payload.empty()) payload[0] = char(i);
    payloads.push_back(std::move(payload));
  }
  std::vector<std::future<bool>> sent;
  for (const std::string& payload : payloads)
    sent.push_back(std::async(std::launch::async, [&] {
      return forward_to_instance(*paths, payload, {50, std::chrono::milliseconds(20), std::chrono::milliseconds(5000)});
    }));
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_TRUE(sent[i].get()) << i;
  std::lock_guard lock(mutex);
  std::vector<std::string> got = received, want = payloads;
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_TRUE(got == want) << got.size() << " received";
  EXPECT_TRUE(refusals.empty());
}

// A sender queued behind one the receiver is slow to take gives up and goes
// on by itself: its payload, read after that, is not taken too, or its
// command line would be handled twice. The receiver can also see a sender
// leave while it waits.
TEST_F(SingleInstance, APayloadWhoseSenderGaveUpIsNotTakenToo) {
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> left_while_waiting{false};
  InstanceClaim first = claim_instance(
      *paths, {geteuid(),
               [&](std::string payload, const InstanceServer::SenderWaiting& waiting) {
                 if (payload == "slow") {
                   released.wait();
                   left_while_waiting = !waiting();
                   return !left_while_waiting;
                 }
                 std::lock_guard lock(mutex);
                 received.push_back(std::move(payload));
                 return true;
               },
               [this](FrameRefusal why) {
                 std::lock_guard lock(mutex);
                 refusals.push_back(why);
                 changed.notify_all();
               }});
  ASSERT_EQ(first.result, InstanceClaim::Result::first) << first.message;
  const ForwardTiming brief{1, std::chrono::milliseconds(10), std::chrono::milliseconds(200)};
  auto slow = std::async(std::launch::async, [&] { return forward_to_instance(*paths, "slow", brief); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the server holds "slow" now
  EXPECT_FALSE(forward_to_instance(*paths, "queued", brief));
  EXPECT_FALSE(slow.get());
  release.set_value();
  wait_for_refusals(1);
  EXPECT_TRUE(left_while_waiting);
  std::lock_guard lock(mutex);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(refusals, std::vector<FrameRefusal>{FrameRefusal::sender_gone});
}

TEST_F(SingleInstance, AnOpenRuntimeFolderIsNotUsed) {
  chmod(folder.c_str(), 0755);
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths) << paths.error();
  EXPECT_NE(paths->folder, folder);
  struct stat st {};
  ASSERT_EQ(stat(paths->folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(SingleInstance, ARuntimeFolderTooDeepForASocketNameIsPassedOver) {
  const std::filesystem::path deep = folder / std::string(120, 'd');
  ASSERT_TRUE(std::filesystem::create_directory(deep));
  chmod(deep.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths) << paths.error();
  EXPECT_EQ(paths->folder, "/tmp/orv-" + std::to_string(geteuid()));
  EXPECT_LT(paths->socket.native().size(), sizeof(sockaddr_un{}.sun_path));
}

// Each runtime folder passed over says so once, with why and where the
// files go instead.
TEST_F(SingleInstance, ARuntimeFolderPassedOverIsLoggedWithTheReason) {
  const std::filesystem::path deep = folder / std::string(120, 'd');
  ASSERT_TRUE(std::filesystem::create_directory(deep));
  chmod(deep.c_str(), 0700);
  const std::filesystem::path open = folder / "open";
  ASSERT_TRUE(std::filesystem::create_directory(open));
  chmod(open.c_str(), 0755);
  struct Case {
    std::string runtime, reason;
  };
  for (const Case& c : {Case{deep, "is longer than a socket address holds (107 bytes)"},
                        Case{open, "is open to other users"}, Case{"run/user", "it is not an absolute path"}}) {
    SCOPED_TRACE(c.runtime);
    setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
    const KeptLog log;
    auto paths = instance_paths("orv.travel");
    ASSERT_TRUE(paths) << paths.error();
    const std::string fallback = "/tmp/orv-" + std::to_string(geteuid());
    EXPECT_EQ(paths->folder, fallback);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("WARN platform_os::single_instance: XDG_RUNTIME_DIR " + c.runtime +
                                     " is passed over, "))
        << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(": " + fallback + " is used instead")) << lines[0];
  }
  // A usable one is taken without a word.
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  const KeptLog log;
  auto paths = instance_paths("orv.travel");
  ASSERT_TRUE(paths) << paths.error();
  EXPECT_EQ(paths->folder, folder);
  EXPECT_TRUE(log.lines().empty());
}

// A socket path longer than an address holds is never cut to fit: the cut
// path would name another socket, here one listening at its first 107 bytes.
TEST_F(SingleInstance, ASocketPathTooLongForAnAddressIsRefusedNotCut) {
  const std::size_t fits = sizeof(sockaddr_un{}.sun_path) - 1;
  const std::filesystem::path cut = folder / std::string(fits - folder.native().size() - 1, 's');
  ASSERT_EQ(cut.native().size(), fits);
  const int other = listen_unserved(cut, 8);
  ASSERT_GE(other, 0) << std::strerror(errno);
  const InstancePaths paths{folder, cut.native() + "-and-more", folder / "lock"};

  EXPECT_FALSE(forward_to_instance(paths, "meant for another", kQuick));
  pollfd waiting{other, POLLIN, 0};
  EXPECT_EQ(poll(&waiting, 1, 0), 0) << "a connection reached the socket at the cut path";

  const InstanceClaim claimed = claim(paths, geteuid());
  EXPECT_EQ(claimed.result, InstanceClaim::Result::failed);
  EXPECT_EQ(claimed.message, "the socket path is too long: " + paths.socket.string());
  EXPECT_FALSE(std::filesystem::exists(paths.lock));
  close(other);
}

}  // namespace
}  // namespace platform_os

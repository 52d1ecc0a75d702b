#include "platform/os/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "orv/base/log.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/base/siphash.hpp"

namespace platform_os {
namespace {

constexpr char kMagic[4] = {'O', 'R', 'V', '1'};
// How long a peer may take over its whole frame, and the server over its answer.
constexpr auto kReadWait = std::chrono::milliseconds(2000);
// How long the server waits for a descriptor to free once accept found
// none: the connection stays queued and the listener readable meanwhile.
constexpr int kAcceptBackOffMs = 20;

std::string system_text(std::string_view step) { return std::string(step) + ": " + std::strerror(errno); }

// The folder must be a real folder of ours that nobody else may enter.
std::expected<void, std::string> check_private_folder(const std::filesystem::path& folder) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return std::unexpected(system_text("stat " + folder.string()));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(folder.string() + " is not a folder");
  if (st.st_uid != geteuid()) return std::unexpected(folder.string() + " belongs to another user");
  if ((st.st_mode & 077) != 0) return std::unexpected(folder.string() + " is open to other users");
  return {};
}

bool wait_for(int fd, short events, std::chrono::milliseconds limit) {
  pollfd p{fd, events, 0};
  int r;
  do r = poll(&p, 1, int(limit.count()));
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & events);
}

using Clock = std::chrono::steady_clock;

// What is left until `deadline`, never below zero.
std::chrono::milliseconds left_until(Clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
}

// Reads exactly `size` bytes before `deadline`: a peer that sends a byte
// now and then must not hold the reader for ever.
bool read_exactly(int fd, char* out, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    const auto left = left_until(deadline);
    if (left.count() <= 0 || !wait_for(fd, POLLIN, left)) return false;
    ssize_t n = read(fd, out, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= std::size_t(n);
  }
  return true;
}

// Writes everything unless `limit` passes first: a peer that stopped
// reading must not hold the writer for ever.
bool write_all(int fd, std::string_view bytes, std::chrono::milliseconds limit = kReadWait) {
  const auto deadline = Clock::now() + limit;
  while (!bytes.empty()) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = left_until(deadline);
      if (left.count() <= 0 || !wait_for(fd, POLLOUT, left)) return false;
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

// False once the peer has closed its end. A peer that only shut its
// writing still waits for the answer.
bool peer_still_there(int fd) {
  pollfd p{fd, 0, 0};
  int r;
  do r = poll(&p, 1, 0);
  while (r < 0 && errno == EINTR);
  return r == 0 || !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// The address of `socket`; none when its path does not fit whole, since a
// cut one would name another file.
std::optional<sockaddr_un> address_of(const std::filesystem::path& socket) {
  if (!fits_socket_address(socket)) return std::nullopt;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket.c_str(), socket.native().size() + 1);
  return address;
}

// Why $XDG_RUNTIME_DIR cannot hold the instance's files, if it cannot.
std::optional<std::string> runtime_folder_refusal(const char* runtime, std::string_view app_id) {
  if (runtime[0] != '/') return std::string("it is not an absolute path");
  if (auto ok = check_private_folder(runtime); !ok) return ok.error();
  if (const InstancePaths paths = instance_paths_in(runtime, app_id); !fits_socket_address(paths.socket))
    return fmt::format("the socket path {} is longer than a socket address holds ({} bytes)", paths.socket.string(),
                       sizeof(sockaddr_un{}.sun_path) - 1);
  return std::nullopt;
}

}  // namespace

std::string instance_name(std::string_view app_id) {
  constexpr std::size_t kLimit = 64;
  std::string name;
  for (char c : app_id) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                 c == '_' || c == '-';
    name += plain ? c : '_';
  }
  // "." and ".." would name folders, not files.
  const bool folder_like = name == "." || name == "..";
  if (name == app_id && !folder_like && name.size() <= kLimit) return name;
  // Cleaning and cutting lose the difference between ids ("a:b" and "a/b",
  // or two long ids with one beginning), and a command line must never be
  // handed to another application's instance: such a name ends in "~" and a
  // hash of the whole id. No plain id holds "~", so it cannot meet one.
  if (folder_like) name = std::string(name.size(), '_');
  const std::string tag = fmt::format("~{:016x}", orv::siphash13(app_id));
  return name.substr(0, kLimit - tag.size()) + tag;
}

InstancePaths instance_paths_in(const std::filesystem::path& folder, std::string_view app_id) {
  // The kind of file comes before the name, so that no id's socket is
  // another id's lock: a lock "<socket>.lock" would be the socket of the id
  // with ".lock" added, whose claim would unlink it.
  const std::string name = instance_name(app_id);
  return InstancePaths{folder, folder / ("orv.instance." + name), folder / ("orv.instance-lock." + name)};
}

bool fits_socket_address(const std::filesystem::path& socket) {
  return socket.native().size() < sizeof(sockaddr_un{}.sun_path);
}

std::expected<InstancePaths, std::string> instance_paths(std::string_view app_id) {
  // A runtime folder that cannot hold the socket is passed over, rather
  // than running with no single instance.
  const std::filesystem::path folder = "/tmp/orv-" + std::to_string(geteuid());
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0]) {
    const std::optional<std::string> refusal = runtime_folder_refusal(runtime, app_id);
    if (!refusal) return instance_paths_in(runtime, app_id);
    ORV_LOG(orv::log::warn, "platform_os::single_instance", "XDG_RUNTIME_DIR {} is passed over, {}: {} is used instead",
            runtime, *refusal, folder.string());
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(system_text("mkdir"));
  if (auto ok = check_private_folder(folder); !ok) return std::unexpected(ok.error());
  InstancePaths paths = instance_paths_in(folder, app_id);
  if (!fits_socket_address(paths.socket)) return std::unexpected("the socket path is too long: " + paths.socket.string());
  return paths;
}

std::string encode_instance_frame(std::string_view payload) {
  std::string frame(kMagic, 4);
  auto n = std::uint32_t(payload.size());
  for (int i = 0; i < 4; ++i) frame += char((n >> (8 * i)) & 0xFF);
  frame += payload;
  return frame;
}

std::string_view describe(FrameRefusal refusal) {
  switch (refusal) {
    case FrameRefusal::short_read: return "the frame ended early";
    case FrameRefusal::bad_magic: return "the frame does not begin with ORV1";
    case FrameRefusal::too_long: return "the frame is longer than 1 MiB";
    case FrameRefusal::wrong_user: return "the sender is another user";
    case FrameRefusal::sender_gone: return "the sender stopped waiting";
  }
  return "refused";
}

InstanceServer::InstanceServer(int listen_fd, int lock_fd, Receiver receive, Refused refused, uid_t owner)
    : listen_fd_(listen_fd), lock_fd_(lock_fd), receive_(std::move(receive)), refused_(std::move(refused)), owner_(owner) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error(system_text("pipe"));
  orv::ScopeExit close_pipe([&] {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
  });
  stop_fd_ = pipe_fds[1];
  thread_ = std::thread([this, wake = pipe_fds[0]] {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[1].revents) break;
      if (!(fds[0].revents & POLLIN)) continue;
      int connection = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) {
        // Out of descriptors or memory the wait goes on hearing the stop.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
          poll(&fds[1], 1, kAcceptBackOffMs);
        continue;
      }
      handle(connection);
      close(connection);
    }
    close(wake);
  });
  close_pipe.dismiss();
}

InstanceServer::~InstanceServer() {
  (void)!write(stop_fd_, "x", 1);
  thread_.join();
  close(stop_fd_);
  close(listen_fd_);
  close(lock_fd_);
}

void InstanceServer::handle(int connection) {
  auto refuse = [&](FrameRefusal why) {
    if (refused_) refused_(why);
  };
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != owner_)
    return refuse(FrameRefusal::wrong_user);
  // One limit for the whole frame, header and payload alike.
  const auto deadline = Clock::now() + kReadWait;
  char header[8];
  if (!read_exactly(connection, header, sizeof header, deadline)) return refuse(FrameRefusal::short_read);
  if (std::memcmp(header, kMagic, 4) != 0) return refuse(FrameRefusal::bad_magic);
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= std::uint32_t(static_cast<unsigned char>(header[4 + i])) << (8 * i);
  if (length > kInstanceFrameLimit) return refuse(FrameRefusal::too_long);
  std::string payload(length, '\0');
  if (length && !read_exactly(connection, payload.data(), length, deadline)) return refuse(FrameRefusal::short_read);
  // A sender queued behind a slow one may have given up meanwhile.
  const InstanceServer::SenderWaiting waiting = [connection] { return peer_still_there(connection); };
  if (!waiting()) return refuse(FrameRefusal::sender_gone);
  if (receive_(std::move(payload), waiting)) write_all(connection, std::string_view("\x01", 1));
}

InstanceClaim claim_instance(const InstancePaths& paths, ClaimOptions options) {
  InstanceClaim claim;
  auto failed = [&](std::string message) {
    claim.result = InstanceClaim::Result::failed;
    claim.message = std::move(message);
    return std::move(claim);
  };
  const std::optional<sockaddr_un> address = address_of(paths.socket);
  if (!address) return failed("the socket path is too long: " + paths.socket.string());
  int lock = open(paths.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return failed(system_text("open " + paths.lock.string()));
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    int why = errno;
    close(lock);
    if (why == EWOULDBLOCK) {
      claim.result = InstanceClaim::Result::held;
      return claim;
    }
    errno = why;
    return failed(system_text("lock"));
  }
  // The lock holder owns the socket name: a socket left by a process that
  // ended is replaced.
  unlink(paths.socket.c_str());
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      listen(listener, 8) != 0) {
    std::string message = system_text("listen on " + paths.socket.string());
    if (listener >= 0) close(listener);
    close(lock);
    return failed(message);
  }
  chmod(paths.socket.c_str(), 0600);
  try {
    claim.server = std::make_unique<InstanceServer>(listener, lock, std::move(options.receive),
                                                    std::move(options.refused), options.owner);
  } catch (const std::exception& e) {
    // Nobody would serve the name: it is given up, or every later launch
    // would find it held and wait for an answer in vain.
    unlink(paths.socket.c_str());
    close(listener);
    close(lock);
    return failed("cannot serve " + paths.socket.string() + ": " + e.what());
  }
  claim.result = InstanceClaim::Result::first;
  return claim;
}

bool send_instance_bytes(const InstancePaths& paths, std::string_view bytes, ForwardTiming timing) {
  const std::optional<sockaddr_un> address = address_of(paths.socket);
  if (!address) return false;
  for (int attempt = 0; attempt < timing.attempts; ++attempt) {
    // Not blocking: a holder whose queue of waiting connections is full
    // (stopped, or its server stuck) would otherwise hold connect for ever;
    // a full queue is a miss like an absent listener.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
      close(fd);
      std::this_thread::sleep_for(timing.retry_wait);
      continue;
    }
    // The answer wait bounds the whole exchange, the frame's writing included.
    const auto deadline = Clock::now() + timing.answer_wait;
    char answer = 0;
    bool answered = write_all(fd, bytes, timing.answer_wait) && wait_for(fd, POLLIN, left_until(deadline)) &&
                    read(fd, &answer, 1) == 1 && answer == 1;
    close(fd);
    return answered;
  }
  return false;
}

bool forward_to_instance(const InstancePaths& paths, std::string_view payload, ForwardTiming timing) {
  if (payload.size() > kInstanceFrameLimit) return false;
  return send_instance_bytes(paths, encode_instance_frame(payload), timing);
}

}  // namespace platform_os

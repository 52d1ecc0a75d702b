#pragma once
// One running instance per application id and user. The first process
// takes an exclusive lock on a file in a private per-user folder and listens
// on a Unix socket beside it; a later process connects and hands over its
// command line in one frame, then ends. The socket is only trusted as far
// as the folder is: the folder must be the user's own with mode 0700, and
// every connection must come from a process of the same user (checked with
// the kernel's peer credentials), with a frame of at most 1 MiB that
// arrives whole within 2 s.
//
// Frame: "ORV1", the payload's length as 4 bytes little-endian, the payload.
// The answer is one byte, 1, once the receiver took the payload; a payload
// it did not take is not answered, so the sender goes on by itself.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace platform_os {

inline constexpr std::uint32_t kInstanceFrameLimit = 1u << 20;

// An id of at most 64 bytes of [A-Za-z0-9._-] (not "." or "..") as it is.
// In any other, every byte outside that set becomes "_" and the result is
// cut to 47 bytes and followed by "~" and 16 hexadecimal digits of the whole
// id's hash, so that different ids keep different names and the socket
// path fits an address.
std::string instance_name(std::string_view app_id);

struct InstancePaths {
  std::filesystem::path folder, socket, lock;
};
// The socket and lock of `app_id`'s instance in `folder`.
InstancePaths instance_paths_in(const std::filesystem::path& folder, std::string_view app_id);
// Whether `socket` fits a Unix socket's address whole.
bool fits_socket_address(const std::filesystem::path& socket);
// The folder is $XDG_RUNTIME_DIR when it is set, absolute, the user's own
// and 0700, and shallow enough for the socket's path to fit an address;
// else /tmp/orv-<uid>, made 0700 when missing and refused when it is a
// link, another user's or open to others. A runtime folder passed over is
// logged with the reason.
std::expected<InstancePaths, std::string> instance_paths(std::string_view app_id);

std::string encode_instance_frame(std::string_view payload);

enum class FrameRefusal { short_read, bad_magic, too_long, wrong_user, sender_gone };
std::string_view describe(FrameRefusal refusal);

class InstanceServer {
 public:
  // Whether the payload's sender still waits for its answer: one that gave
  // up goes on by itself, so its payload must not be taken as well.
  using SenderWaiting = std::function<bool()>;
  // True once the payload was taken; only then does the sender hear so.
  using Receiver = std::function<bool(std::string payload, const SenderWaiting& waiting)>;
  using Refused = std::function<void(FrameRefusal)>;

  // Serves on a thread of its own: each accepted payload goes to `receive`
  // (on that thread), each refused connection to `refused` when set. The
  // peer's user must be `owner`. A payload whose sender stopped waiting
  // while it queued is refused rather than received. The descriptors are
  // the server's once it is made; a constructor that throws leaves them to
  // the caller.
  InstanceServer(int listen_fd, int lock_fd, Receiver receive, Refused refused, uid_t owner);
  ~InstanceServer();
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

 private:
  void handle(int connection);

  int listen_fd_, lock_fd_, stop_fd_;
  Receiver receive_;
  Refused refused_;
  uid_t owner_;
  std::thread thread_;
};

struct InstanceClaim {
  enum class Result { first, held, failed } result = Result::failed;
  std::unique_ptr<InstanceServer> server;  // first only
  std::string message;                     // failed only
};

struct ClaimOptions {
  uid_t owner = 0;  // the user a forwarding peer must be
  InstanceServer::Receiver receive;
  InstanceServer::Refused refused;
};
// Takes the lock and listens (first), or finds it held by another process.
// A socket path too long for an address fails rather than being cut.
InstanceClaim claim_instance(const InstancePaths& paths, ClaimOptions options);

struct ForwardTiming {
  int attempts = 50;
  std::chrono::milliseconds retry_wait{100};
  std::chrono::milliseconds answer_wait{5000};
};
// Sends `payload` to the instance listening at `paths`; true once it
// answered. A socket path too long for an address is never answered.
bool forward_to_instance(const InstancePaths& paths, std::string_view payload, ForwardTiming timing = {});
// Sends raw bytes, for tests of what the server refuses; true once answered.
bool send_instance_bytes(const InstancePaths& paths, std::string_view bytes, ForwardTiming timing = {});

}  // namespace platform_os

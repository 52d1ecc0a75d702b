#pragma once
// Records of every request and WebSocket the client starts, kept in two
// bounded logs with running totals: the simulation slot's and the process's.
// ActivityTransport wraps whichever transport an exchange uses and records
// each operation before passing every call and event on unchanged.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orv/http/client/transport.hpp"

namespace orv_part_http::client {

struct ActivityCounters {
  std::uint64_t started = 0;
  std::uint64_t in_flight = 0;
  std::uint64_t succeeded = 0;
  std::uint64_t failed = 0;
  std::uint64_t bytes_sent = 0;
  std::uint64_t bytes_received = 0;
  std::uint64_t simulated_bytes_sent = 0;
  std::uint64_t simulated_bytes_received = 0;
  Duration elapsed{};  // per record only; logs keep it zero
  friend bool operator==(const ActivityCounters&, const ActivityCounters&) = default;
};

// A copy of one record for whoever inspects the logs. The URL has its user
// information and query values removed: both often carry secrets.
struct ActivityRecordView {
  std::uint64_t id = 0;
  std::string method;
  std::string url;
  bool simulated = false;
  std::optional<std::string> outcome;
  ActivityCounters counters;
  bool finished = false;
};

class ActivityRecord {
 public:
  ActivityRecord(std::uint64_t id, std::string method, std::string url, bool simulated);
  ActivityRecordView view() const;

 private:
  friend class ActivityTracker;
  mutable std::mutex mutex_;
  const std::uint64_t id_;
  const std::string method_;
  const std::string url_;
  const bool simulated_;
  const std::chrono::steady_clock::time_point started_at_;
  std::optional<std::string> outcome_;
  ActivityCounters counters_;
  bool finished_ = false;
};

class ActivityLog {
 public:
  static constexpr std::size_t kCapacity = 256;

  struct Snapshot {
    std::vector<ActivityRecordView> records;  // oldest first
    ActivityCounters counters;
    std::chrono::steady_clock::time_point created_at;
  };

  ActivityLog() = default;
  Snapshot snapshot() const;

 private:
  friend class ActivityTracker;
  mutable std::mutex mutex_;
  const std::chrono::steady_clock::time_point created_at_ = std::chrono::steady_clock::now();
  std::deque<std::shared_ptr<ActivityRecord>> recent_;
  ActivityCounters counters_;
};

// The process-wide log, made on first use.
const std::shared_ptr<ActivityLog>& process_activity_log();

// One operation's record with the two logs it counts in.
class ActivityTracker {
 public:
  static std::shared_ptr<ActivityTracker> begin(std::shared_ptr<ActivityLog> slot_log,
                                                std::string method, std::string url,
                                                bool simulated);

  void add_bytes(std::uint64_t sent, std::uint64_t received);
  // Adds to bytes sent what `total` has beyond the bytes sent recorded so far.
  void raise_sent_to(std::uint64_t total);
  // The first finish wins; later ones are ignored.
  void finish(std::optional<std::string> outcome);

  const std::shared_ptr<ActivityRecord>& record() const { return record_; }

  ActivityTracker(std::shared_ptr<ActivityRecord> record, std::shared_ptr<ActivityLog> slot_log)
      : record_(std::move(record)), slot_log_(std::move(slot_log)) {}

 private:
  void add_bytes_locked(std::uint64_t sent, std::uint64_t received);
  template <class F>
  void for_each_log(F&& update);

  std::shared_ptr<ActivityRecord> record_;
  std::shared_ptr<ActivityLog> slot_log_;
};

class ActivityTransport {
 public:
  static std::shared_ptr<Transport> wrap(std::shared_ptr<Transport> inner,
                                         std::shared_ptr<ActivityLog> slot_log, bool simulated);
};

}  // namespace orv_part_http::client

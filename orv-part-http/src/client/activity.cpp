/*
 * Keeps the books on network operations: each one has a record with its own counters, and the same
 * changes are added to the totals of up to two logs, the slot's and the one shared by the process.
 * A tracker begins by entering the record in the logs, then adds bytes, and its first finish fixes
 * the outcome; byte counts and finishes after that change nothing. Updates hold the record's lock
 * while taking each log's lock in turn, so code that holds a log's lock must not lock a record.
 */
#include "orv/http/client/activity.hpp"

#include <atomic>

#include "orv/url/redacted.hpp"

namespace orv_part_http::client {

namespace {
std::atomic<std::uint64_t> next_activity_id{1};

// Stops at 0 instead of wrapping: 3 - 5 gives 0, not a huge unsigned number.
std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

void count_finish(ActivityCounters& counters, bool failed) {
  counters.in_flight = saturating_sub(counters.in_flight, 1);
  (failed ? counters.failed : counters.succeeded) += 1;
}

}  // namespace

ActivityRecord::ActivityRecord(std::uint64_t id, std::string method, std::string url, bool simulated)
    : id_(id),
      method_(std::move(method)),
      url_(std::move(url)),
      simulated_(simulated),
      started_at_(std::chrono::steady_clock::now()) {
  counters_.started = 1;
  counters_.in_flight = 1;
}

// The record holds the URL as it was given; redaction happens here, on each view, so views carry
// only the redacted form.
ActivityRecordView ActivityRecord::view() const {
  std::lock_guard lock(mutex_);
  return {id_, method_, orv_url::redacted(url_), simulated_, outcome_, counters_, finished_};
}

ActivityLog::Snapshot ActivityLog::snapshot() const {
  std::vector<std::shared_ptr<ActivityRecord>> records;
  Snapshot snapshot;
  {
    std::lock_guard lock(mutex_);
    records.assign(recent_.begin(), recent_.end());
    snapshot.counters = counters_;
    snapshot.created_at = created_at_;
  }
  // Records are read after the log's lock is released: a record's lock
  // comes before a log's, never after.
  snapshot.records.reserve(records.size());
  for (const auto& record : records) snapshot.records.push_back(record->view());
  return snapshot;
}

const std::shared_ptr<ActivityLog>& process_activity_log() {
  // Never destroyed: transport threads may still finish operations while
  // exit destroys static objects.
  static const auto* const log = new std::shared_ptr<ActivityLog>(std::make_shared<ActivityLog>());
  return *log;
}

// Locks one log at a time, never both, so a snapshot of one log may already show a change the
// other lacks. A null slot log is skipped.
template <class F>
void ActivityTracker::for_each_log(F&& update) {
  for (ActivityLog* log : {slot_log_.get(), process_activity_log().get()}) {
    if (!log) continue;
    std::lock_guard lock(log->mutex_);
    update(*log);
  }
}

std::shared_ptr<ActivityTracker> ActivityTracker::begin(std::shared_ptr<ActivityLog> slot_log,
                                                        std::string method, std::string url,
                                                        bool simulated) {
  // Relaxed order is enough because the id only has to be unique; nothing else is published
  // through it.
  const std::uint64_t id = next_activity_id.fetch_add(1, std::memory_order_relaxed);
  auto record = std::make_shared<ActivityRecord>(id, std::move(method), std::move(url), simulated);
  auto tracker = std::make_shared<ActivityTracker>(record, std::move(slot_log));
  tracker->for_each_log([&](ActivityLog& log) {
    log.counters_.started += 1;
    log.counters_.in_flight += 1;
    log.recent_.push_back(record);
    // Only the list of records is bounded; the oldest leaves it, while the counters go on covering
    // every operation begun.
    if (log.recent_.size() > ActivityLog::kCapacity) log.recent_.pop_front();
  });
  return tracker;
}

// The caller holds the record's lock, which makes the finished_ test and the additions one step.
void ActivityTracker::add_bytes_locked(std::uint64_t sent, std::uint64_t received) {
  if (record_->finished_ || (sent == 0 && received == 0)) return;
  const bool simulated = record_->simulated_;
  auto add = [&](ActivityCounters& counters) {
    counters.bytes_sent += sent;
    counters.bytes_received += received;
    if (simulated) {
      counters.simulated_bytes_sent += sent;
      counters.simulated_bytes_received += received;
    }
  };
  add(record_->counters_);
  for_each_log([&](ActivityLog& log) { add(log.counters_); });
}

void ActivityTracker::add_bytes(std::uint64_t sent, std::uint64_t received) {
  std::lock_guard lock(record_->mutex_);
  add_bytes_locked(sent, received);
}

// Takes a running total, not an increment: with 300 bytes recorded, a total of 500 adds 200, and a
// later 400 adds nothing.
void ActivityTracker::raise_sent_to(std::uint64_t total) {
  std::lock_guard lock(record_->mutex_);
  add_bytes_locked(saturating_sub(total, record_->counters_.bytes_sent), 0);
}

// No outcome means success; any text, even an empty one, counts as a failure.
void ActivityTracker::finish(std::optional<std::string> outcome) {
  std::lock_guard lock(record_->mutex_);
  if (record_->finished_) return;
  record_->finished_ = true;
  const auto now = std::chrono::steady_clock::now();
  record_->counters_.elapsed =
      now > record_->started_at_ ? std::chrono::duration_cast<Duration>(now - record_->started_at_)
                                 : Duration::zero();
  const bool failed = outcome.has_value();
  record_->outcome_ = std::move(outcome);
  count_finish(record_->counters_, failed);
  for_each_log([&](ActivityLog& log) { count_finish(log.counters_, failed); });
}

}  // namespace orv_part_http::client

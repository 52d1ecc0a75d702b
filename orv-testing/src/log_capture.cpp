/*
 * Installs a recording sink as the logger for the lifetime of a capture and puts the earlier
 * logger back at its end. Writes and reads of the sink share one mutex, and the queries search a
 * copy of the lines, so logging from other threads can go on meanwhile.
 */
#include "orv/testing/log_capture.hpp"

#include <algorithm>

namespace orv::testing {

class LogCapture::Sink final : public orv::log::Logger {
 public:
  bool enabled(orv::log::Level, std::string_view) const override { return true; }
  void write(const orv::log::Record& record) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({record.level, std::string(record.target), std::string(record.message)});
  }
  std::vector<CapturedLine> snapshot() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<CapturedLine> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { previous_ = orv::log::set_logger(sink_); }

// Overlapping captures must end in reverse order: if the outer one ended first, the inner one
// would later reinstall the outer's sink.
LogCapture::~LogCapture() { orv::log::set_logger(previous_); }

std::vector<CapturedLine> LogCapture::lines() const { return sink_->snapshot(); }

std::vector<std::string> LogCapture::messages(std::string_view target) const {
  std::vector<std::string> out;
  for (auto& line : sink_->snapshot())
    if (target.empty() || line.target == target) out.push_back(line.message);
  return out;
}

bool LogCapture::contains(std::string_view message) const {
  auto all = sink_->snapshot();
  return std::ranges::any_of(all, [&](const CapturedLine& l) { return l.message == message; });
}

void LogCapture::clear() { sink_->clear(); }

}  // namespace orv::testing

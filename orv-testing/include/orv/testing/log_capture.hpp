#pragma once
// Installs a logger that keeps every line (all levels) for the lifetime of
// the object, so tests can assert exact texts and targets. The previous
// logger is restored on destruction.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orv/base/log.hpp"

namespace orv::testing {

struct CapturedLine {
  orv::log::Level level;
  std::string target;
  std::string message;
  friend bool operator==(const CapturedLine&, const CapturedLine&) = default;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<CapturedLine> lines() const;
  // Messages only, optionally those of one target.
  std::vector<std::string> messages(std::string_view target = {}) const;
  bool contains(std::string_view message) const;
  void clear();

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<orv::log::Logger> previous_;
};

}  // namespace orv::testing

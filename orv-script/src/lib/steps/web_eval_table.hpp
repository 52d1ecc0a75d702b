#pragma once
// The evaluations a web_eval step is waiting for, by (element id, script):
// the script is sent once, later attempts of the step read the slot the
// engine's answer lands in. An entry lives until an attempt reads its
// answer, it has waited through 26 polls (the script is then sent again),
// or a while after its step's deadline, so abandoned steps leave nothing
// behind.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "orv/core/tables/web_eval_call.hpp"

namespace orv_script::input {

using EvalSlot = std::shared_ptr<std::optional<orv_core::tables::WebEvalAnswer>>;
using Clock = std::chrono::steady_clock;

class EvalTable {
 public:
  static constexpr std::uint32_t kPollsBeforeResend = 26;
  // The runner's last attempt comes after the deadline: up to one pause
  // between attempts later, and then the job waits for the UI thread.
  static constexpr std::chrono::seconds kKeptAfterDeadline{1};

  struct Entry {
    EvalSlot slot;
    std::uint32_t polls = 0;
    Clock::time_point expires;
  };
  using Key = std::pair<std::string, std::string>;

  // Drops the entries whose steps have given up.
  void forget_expired(Clock::time_point now);
  Entry* find(const Key& key);
  void insert(Key key, EvalSlot slot, Clock::time_point expires);
  void erase(const Key& key);
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<Key, Entry> entries_;
};

// This thread's table.
EvalTable& eval_table();

}  // namespace orv_script::input

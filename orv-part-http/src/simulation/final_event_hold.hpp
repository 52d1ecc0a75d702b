#pragma once
// Keeps an operation's final event the last one its sink receives when the
// clock's steps and the caller hand events over from different threads.
// The sink is called without the operation's lock, so a cancel, close or
// failure may come while an ordinary event is on its way; the final event
// is then held and sent by whoever finishes the last handover. Every member
// is called under the operation's own lock.

#include <cstdint>
#include <optional>
#include <utility>

namespace orv_part_http::simulation {

template <typename Event>
class FinalEventHold {
 public:
  // An ordinary event is about to go to the sink.
  void start_handover() { ++handovers_; }

  // That event has reached the sink: returns the final event to send now
  // when it was held for this handover, the last one on its way.
  std::optional<Event> finish_handover() {
    if (--handovers_ != 0) return std::nullopt;
    return std::exchange(held_, std::nullopt);
  }

  // Whether an ordinary event is on its way to the sink now.
  bool handing_over() const { return handovers_ != 0; }

  // The operation has ended with `final_event`: returns it to send now, or
  // holds it while ordinary events are still on their way.
  std::optional<Event> end(Event final_event) {
    if (handovers_ == 0) return final_event;
    held_ = std::move(final_event);
    return std::nullopt;
  }

 private:
  std::uint32_t handovers_ = 0;
  std::optional<Event> held_;
};

}  // namespace orv_part_http::simulation

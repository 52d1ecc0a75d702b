#pragma once
// Measurements of one finished transfer, as a transport reports them.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace orv_part_http::client {

using Duration = std::chrono::nanoseconds;

struct TransferMetrics {
  std::optional<std::uint64_t> bytes_sent;
  std::optional<std::uint64_t> bytes_received;
  std::optional<std::string> protocol;  // "h3", "h2" or "http/1.1"
  std::optional<std::string> text_b;
  std::optional<std::string> text_c;
  std::optional<Duration> duration_a;
  std::optional<Duration> duration_b;
  std::optional<Duration> duration_c;
  std::optional<Duration> time_to_head;
  Duration total_time{};
  // Transports send 0; the exchange fills in the redirects it followed.
  std::uint32_t redirect_count = 0;
  bool flag_a = false;
  std::optional<bool> flag_b;
  std::optional<bool> flag_c;
  friend bool operator==(const TransferMetrics&, const TransferMetrics&) = default;
};

}  // namespace orv_part_http::client

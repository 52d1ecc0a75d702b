#pragma once
// Where a client looks for a simulated network, and how each exchange picks
// its transport: the simulation when one is installed and claims the
// request, otherwise the real transport, made once per slot generation and
// cached per client. Every chosen transport is wrapped for activity
// recording.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "orv/http/client/activity.hpp"
#include "orv/http/client/clock.hpp"
#include "orv/http/client/config.hpp"
#include "orv/http/client/transport.hpp"

namespace orv_part_http::client {

// A network that runs requests in process; it takes the requests it
// intercepts and runs their timers on its own clock.
class Simulation : public Transport {
 public:
  virtual bool intercepts(std::string_view method, std::string_view url) = 0;
  virtual std::shared_ptr<Clock> clock() = 0;
};

using TransportFactory = std::function<std::shared_ptr<Transport>(const TransportSettings&)>;

class SimulationSlot {
 public:
  SimulationSlot() : activity_(std::make_shared<ActivityLog>()) {}

  const std::shared_ptr<ActivityLog>& activity() const { return activity_; }

  std::shared_ptr<Simulation> simulation() const;
  void install(std::shared_ptr<Simulation> simulation);
  void remove_simulation() { install(nullptr); }

  // Real transports of clients using this slot come from `factory` (none:
  // the platform transport) from their next exchange on.
  void set_transport_factory(std::shared_ptr<const TransportFactory> factory);
  // Makes every client build a new real transport at its next exchange.
  void raise_generation();

  struct FactoryState {
    std::shared_ptr<const TransportFactory> factory;
    std::uint64_t generation = 0;
  };
  FactoryState factory_state() const;

 private:
  const std::shared_ptr<ActivityLog> activity_;
  mutable std::mutex mutex_;
  std::shared_ptr<Simulation> simulation_;
  std::shared_ptr<const TransportFactory> factory_;
  std::uint64_t generation_ = 0;
};

// Shared by every client without a slot of its own; made on first use.
const std::shared_ptr<SimulationSlot>& default_simulation_slot();

// One per client: the real transport of the slot generation it was made for.
class TransportCache {
 public:
  std::optional<std::pair<std::uint64_t, std::shared_ptr<Transport>>> get() const;
  void put(std::uint64_t generation, std::shared_ptr<Transport> transport);

 private:
  mutable std::mutex mutex_;
  std::optional<std::pair<std::uint64_t, std::shared_ptr<Transport>>> entry_;
};

struct TransportChoice {
  std::shared_ptr<Transport> transport;  // already wrapped for recording
  std::shared_ptr<Clock> clock;          // set for simulated requests only
  bool simulated = false;
};

TransportChoice choose_transport(const SimulationSlot& slot, const TransportSettings& settings,
                                 TransportCache& cache, std::string_view method,
                                 std::string_view url);
std::shared_ptr<Transport> real_transport(const SimulationSlot& slot,
                                          const TransportSettings& settings, TransportCache& cache);

// The platform's own transport for these settings.
std::shared_ptr<Transport> make_platform_transport(const TransportSettings& settings);

}  // namespace orv_part_http::client

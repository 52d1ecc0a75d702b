/*
 * Chooses for each exchange between an installed simulation and the real transport, which is
 * cached with the generation it was built for. Setting a factory or raising the generation makes
 * the cached entry stale, and the next real exchange builds a new one. The slot and the cache each
 * guard their state with their own mutex.
 */
#include "orv/http/client/simulation_slot.hpp"

namespace orv_part_http::client {

std::shared_ptr<Simulation> SimulationSlot::simulation() const {
  std::lock_guard lock(mutex_);
  return simulation_;
}

void SimulationSlot::install(std::shared_ptr<Simulation> simulation) {
  // Declared outside the locked scope, so the old simulation is released after the mutex and its
  // destructor may call back into the slot.
  std::shared_ptr<Simulation> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(simulation_, std::move(simulation));
  }
}

void SimulationSlot::set_transport_factory(std::shared_ptr<const TransportFactory> factory) {
  // Declared before the lock and so destroyed after it: the old factory is released with the mutex
  // free.
  std::shared_ptr<const TransportFactory> previous;
  std::lock_guard lock(mutex_);
  previous = std::exchange(factory_, std::move(factory));
  generation_ += 1;
}

void SimulationSlot::raise_generation() {
  std::lock_guard lock(mutex_);
  generation_ += 1;
}

SimulationSlot::FactoryState SimulationSlot::factory_state() const {
  std::lock_guard lock(mutex_);
  return {factory_, generation_};
}

const std::shared_ptr<SimulationSlot>& default_simulation_slot() {
  // Never destroyed: an exchange may start on any thread, exit included.
  static const auto* const slot = new std::shared_ptr<SimulationSlot>(std::make_shared<SimulationSlot>());
  return *slot;
}

std::optional<std::pair<std::uint64_t, std::shared_ptr<Transport>>> TransportCache::get() const {
  std::lock_guard lock(mutex_);
  return entry_;
}

void TransportCache::put(std::uint64_t generation, std::shared_ptr<Transport> transport) {
  std::optional<std::pair<std::uint64_t, std::shared_ptr<Transport>>> previous;
  std::lock_guard lock(mutex_);
  previous = std::exchange(entry_, std::pair{generation, std::move(transport)});
}

std::shared_ptr<Transport> real_transport(const SimulationSlot& slot,
                                          const TransportSettings& settings, TransportCache& cache) {
  // Factory and generation are read under one lock. If the factory changes during the build, the
  // entry carries the old generation and the next call misses it.
  const auto state = slot.factory_state();
  if (auto cached = cache.get(); cached && cached->first == state.generation) return cached->second;
  // Built with no lock held: a factory may take its time or call back in.
  auto transport = state.factory ? (*state.factory)(settings) : make_platform_transport(settings);
  cache.put(state.generation, transport);
  return transport;
}

TransportChoice choose_transport(const SimulationSlot& slot, const TransportSettings& settings,
                                 TransportCache& cache, std::string_view method,
                                 std::string_view url) {
  if (auto simulation = slot.simulation(); simulation && simulation->intercepts(method, url)) {
    // Fetched before the move below empties the pointer.
    auto clock = simulation->clock();
    return {ActivityTransport::wrap(std::move(simulation), slot.activity(), true), std::move(clock),
            true};
  }
  return {ActivityTransport::wrap(real_transport(slot, settings, cache), slot.activity(), false),
          nullptr, false};
}

}  // namespace orv_part_http::client

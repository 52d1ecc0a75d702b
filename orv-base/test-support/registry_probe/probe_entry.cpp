/*
 * Registers three entries in PROBE_ENTRIES, two sharing the name "twice".
 */
#include "probe_registry.hpp"

ORV_REGISTER(PROBE_ENTRIES, PROBE_ENTRIES::Entry{"unreferenced", 42});
ORV_REGISTER(PROBE_ENTRIES, PROBE_ENTRIES::Entry{"twice", 1});
ORV_REGISTER(PROBE_ENTRIES, PROBE_ENTRIES::Entry{"twice", 2});

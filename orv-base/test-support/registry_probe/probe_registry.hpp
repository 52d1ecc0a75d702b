/*
 * Declares the tag type whose nested Entry pairs a name with an int.
 */
#pragma once
#include <string>

#include "orv/base/registry.hpp"

struct PROBE_ENTRIES {
  struct Entry {
    std::string name;
    int value;
  };
};

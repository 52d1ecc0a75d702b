/*
 * Turns one pattern into text for a bundle, appending problems to errors along the way.
 */
#pragma once

#include <string>
#include <vector>

#include "orv/fluent/bundle.hpp"

namespace orv::fluent {

std::string resolve_pattern(const Bundle& bundle, const Pattern& pattern, const FluentArgs* args,
                            std::vector<FluentError>& errors);

}  // namespace orv::fluent

#pragma once
// Element identifiers: a declared family, and for keyed families ":" and a
// key in its one canonical percent-encoded spelling. Checked only to record
// evidence, never to fail a step.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/script_protocol/records.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script_protocol {

// The identifiers a step names, in this order: its "id", "relative_to" and
// "item_id" members when they hold texts, then the item of a "toolbar" step.
std::vector<std::string> step_element_ids(const Step& step);

// The first declaration of the identifier's family, when its shape and key
// spelling match; otherwise the reason.
std::expected<const IdDeclaration*, std::string> parse_element_key(
    std::span<const IdDeclaration> catalogue, std::string_view id);

}  // namespace orv_script_protocol

#pragma once
// The element-identifier families the pieces declare for automation.

#include <string_view>

#include "orv/core/element_id/declarations.hpp"

namespace orv_pieces {

inline constexpr std::string_view kPiecesPackage = "orv-pieces";
inline constexpr std::string_view kPiecesVersion = "0.8.4";

// The pieces' declaration of `family`; faults for a family the pieces do not
// declare.
const orv_core::element_id::DeclarationEntry& piece_declaration(std::string_view family);

}  // namespace orv_pieces

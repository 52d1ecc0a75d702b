#pragma once
// The element identifiers of the application, declared for automation.

#include "orv/core/element_id/declarations.hpp"
#include "orv/pieces/element_id_hooks.hpp"

namespace orv_travel {

inline constexpr std::string_view kPackage = "orv-travel";
inline constexpr std::string_view kVersion = "0.2.0";

// The declaration of one of the application's identifiers; faults for an
// identifier the application does not declare.
const orv_core::element_id::DeclarationEntry& declared_id(std::string_view family);
// The identifier `family` with its declaration, as the id modifiers take it.
orv_pieces::ElementIdText element_id(std::string_view family);

}  // namespace orv_travel

#pragma once
// Keyed element identifiers: a repeated piece (a list row, a stepper's
// buttons) combines its declared family with a per-instance key. The key is
// percent-encoded so any text can be a key without breaking the identifier's
// syntax, and the result is always ASCII.

#include <cstdint>
#include <string>
#include <string_view>

#include "orv/core/element_id/declarations.hpp"

namespace orv_core::element_id {

// An identifier text and the declaration it was made from, so the tree can
// check and record the declared family when it lands on a node.
struct KeyedElementId {
  std::string text;
  const DeclarationEntry* declaration = nullptr;
  bool operator==(const KeyedElementId&) const = default;
};

// family ":" key, where the unreserved bytes A-Z a-z 0-9 - . _ ~ are kept and
// every other byte (each byte of a multi-byte character too) becomes "%XX"
// with upper-case hexadecimal digits.
KeyedElementId element_id_keyed(const DeclarationEntry& declaration, std::string_view key);
// family ":" and the index's decimal digits.
KeyedElementId element_id_indexed(const DeclarationEntry& declaration, std::uint64_t index);

}  // namespace orv_core::element_id

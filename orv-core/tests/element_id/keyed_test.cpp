/*
 * Checks that a keyed declaration and a key or index are joined with a colon into one identifier
 * text, with the key escaped so that it cannot add a colon of its own.
 */
#include "orv/core/element_id/keyed.hpp"

#include <gtest/gtest.h>

namespace orv_core::element_id {
namespace {

constexpr DeclarationEntry kStepper{"stepper_decrement", "orv-pieces", "0.2.0", "", 0, true};

TEST(KeyedElementId, KeysArePercentEncodedByByte) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "stepper_decrement:"},
      {"a b", "stepper_decrement:a%20b"},
      {"x y/z", "stepper_decrement:x%20y%2Fz"},
      {"AZaz09-._~", "stepper_decrement:AZaz09-._~"},
      {"\xC3\xA9", "stepper_decrement:%C3%A9"},  // é: one escape per byte, upper-case hex
      {"%:", "stepper_decrement:%25%3A"},
      {std::string_view("\0\xFF", 2), "stepper_decrement:%00%FF"},
  };
  for (const auto& [key, text] : cases) {
    const auto id = element_id_keyed(kStepper, key);
    EXPECT_EQ(id.text, text) << key;
    // The identifier points at the very entry it was made from, so that entry must outlive it.
    EXPECT_EQ(id.declaration, &kStepper);
  }
}

TEST(KeyedElementId, IndicesAreDecimal) {
  EXPECT_EQ(element_id_indexed(kStepper, 0).text, "stepper_decrement:0");
  EXPECT_EQ(element_id_indexed(kStepper, 42).text, "stepper_decrement:42");
  EXPECT_EQ(element_id_indexed(kStepper, UINT64_MAX).text, "stepper_decrement:18446744073709551615");
}

}  // namespace
}  // namespace orv_core::element_id

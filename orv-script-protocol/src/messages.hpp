#pragma once
// The texts of reading errors. Every reader of steps, requests and their
// fields words its failures with these, so clients meet one grammar.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "orv/json/value.hpp"

namespace orv_script_protocol::messages {

std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
std::string invalid_type(const orv_json::Value& value, std::string_view expected);
std::string invalid_value(const orv_json::Value& value, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
// "`a` or `b`" for two names, "one of `a`, `b`, `c`" for more.
std::string unknown_variant(std::string_view given, std::span<const std::string_view> names);

// "2 elements in sequence", "1 element in sequence".
std::string elements_in_sequence(std::size_t count);
// "struct variant Step::WaitFor with 2 elements" (singular for one).
std::string struct_variant(std::string_view kind, std::size_t fields);

}  // namespace orv_script_protocol::messages

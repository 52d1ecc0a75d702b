#pragma once
// Reads FTL source into a Resource. Never fails: an entry that cannot be read
// becomes a Junk entry with one ParseError, and reading goes on at the next
// line that can begin an entry. Line ends are "\n" or "\r\n"; a leading
// byte order mark is skipped.

#include <string_view>

#include "orv/fluent/ast.hpp"

namespace orv::fluent {

Resource parse_resource(std::string_view source);

}  // namespace orv::fluent

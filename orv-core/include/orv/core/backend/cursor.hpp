#pragma once
// The pointer cursor a node asks for: one of the shell's built-in cursor
// kinds, or a cursor the platform knows by name. It travels to the backend
// as the CursorValue of set_cursor.

#include <cstdint>
#include <string>
#include <variant>

namespace orv_core {

struct Cursor {
  struct Builtin {
    std::uint8_t kind = 0;  // 0 to 24, the shell's cursor kinds
  };
  struct Named {
    std::string name;
  };
  std::variant<Builtin, Named> value;

  static Cursor builtin(std::uint8_t kind) { return {Builtin{kind}}; }
  static Cursor named(std::string name) { return {Named{std::move(name)}}; }
};

}  // namespace orv_core

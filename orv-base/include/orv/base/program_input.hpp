#pragma once
// The input of a command-line program: a file named on its command line,
// or its standard input, read whole or by lines. The user chose the file,
// so besides a regular file it may be a pipe, a FIFO or /dev/stdin; but a
// folder is refused at once, and no more than the bound is ever read, so a
// huge or endless input (a 10 GB sparse file, /dev/zero) is refused without
// reading it or exhausting memory.

#include <cstddef>
#include <expected>
#include <cstdio>
#include <string>
#include <string_view>

namespace orv {

// More than any document, tile or topology the tools read holds.
inline constexpr std::size_t kProgramInputLimit = std::size_t{64} << 20;

// The file's bytes, or the one-line message naming it: "cannot read PATH:
// Is a directory", "PATH is larger than 64 MiB".
std::expected<std::string, std::string> read_program_input(std::string_view path,
                                                           std::size_t max_bytes = kProgramInputLimit);

// Standard input's bytes, or "cannot read standard input: <reason>",
// "standard input is larger than 64 MiB".
std::expected<std::string, std::string> read_standard_input(std::size_t max_bytes = kProgramInputLimit);

// Longer than any line of headers, requests or JSON the tools read by lines.
inline constexpr std::size_t kProgramLineLimit = std::size_t{1} << 20;

// Reads the next line of `in` into `line`, without its '\n' (the last line
// may lack one): true for a line, false at the end. A read that fails (a
// folder or an unreadable file as standard input) is told, not taken for
// the end: "cannot read standard input: <reason>"; so is a line longer than
// `max_bytes`, "standard input has a line longer than 1 MiB", which is left
// unread past that point, since what follows cannot be told apart from it.
std::expected<bool, std::string> read_line(std::FILE* in, std::string& line, std::size_t max_bytes = kProgramLineLimit,
                                           std::string_view name = "standard input");

}  // namespace orv

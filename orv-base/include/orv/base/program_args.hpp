#pragma once
// The arguments of a command-line program, read as users expect: options
// ("-h", "--name", "--name VALUE" or "--name=VALUE") anywhere among the operands, "--" ending
// the options so that an operand may start with '-', and "-" alone or a
// negative number ("-1", "-.5") an operand. An unknown option, or one whose
// value is missing, is a usage error naming it, never a file name.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

struct OptionSpec {
  std::string_view name;  // with its dashes: "--zoom"
  bool takes_value = false;
};

struct ProgramArgs {
  bool help = false;  // "--help" or "-h" before "--": nothing else was read
  std::vector<std::pair<std::string, std::string>> options;  // in order given; a flag's value is empty
  std::vector<std::string> operands;

  bool has(std::string_view name) const;
  // The value the option was last given.
  std::optional<std::string> value(std::string_view name) const;
};

// Gives the usage error's message ("unknown option --x", "--zoom needs a
// value") when the arguments do not fit `options`.
std::expected<ProgramArgs, std::string> read_program_args(int argc, char** argv, std::span<const OptionSpec> options);

// Prints "<program>: <message>" and then the usage on standard error, and
// gives 2, a usage error's status.
int usage_error(std::string_view program, std::string_view message, std::string_view usage);

// What every program does first: reads its arguments as above and answers
// "--help" by printing the usage on standard output (status 0) and a usage
// error as `usage_error` does (status 2). The error is the status to exit
// with; the arguments come back only when the program is to go on.
std::expected<ProgramArgs, int> read_program_args_or_status(std::string_view program, std::string_view usage, int argc,
                                                            char** argv, std::span<const OptionSpec> options = {});

}  // namespace orv

// orv-json: reads one JSON document on standard input and prints it back
// compact (objects in name order), or prints the reader's error and fails.

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"
#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"

namespace {

// The input is read whole, parsed into a value and written back from that value, each step running
// only if the one before succeeded.
constexpr std::string_view kUsage =
    "usage: orv-json < document.json\n"
    "Reads one JSON document on standard input and prints it compact on standard\n"
    "output, object members in name order. On a malformed document prints the\n"
    "error (with its line and column) on standard error and exits with status 1.\n";

int run_program(int argc, char** argv) {
  const auto args = orv::read_program_args_or_status("orv-json", kUsage, argc, argv);
  if (!args) return args.error();
  // An operand is refused, so "orv-json file.json" is a usage error and does not sit waiting on
  // standard input.
  if (!args->operands.empty()) return orv::usage_error("orv-json", "unexpected operand " + args->operands[0], kUsage);

  const auto input = orv::read_standard_input();
  if (!input) {
    std::cerr << "orv-json: " << input.error() << "\n";
    return 1;
  }
  auto value = orv_json::parse(*input);
  if (!value) {
    // The reader's message is printed as it stands, without the program name that read errors
    // carry.
    std::cerr << value.error().message << "\n";
    return 1;
  }
  // Writing can fail too; the text is complete before any of it is printed, so a failure leaves
  // standard output empty.
  auto text = orv_json::to_json(*value);
  if (!text) {
    std::cerr << text.error().message << "\n";
    return 1;
  }
  std::cout << *text << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("orv-json", run_program(argc, argv)); }

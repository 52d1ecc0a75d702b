// orv-fluent: formats one message of an FTL file, the way the application's
// bundles do (NUMBER, DATETIME, the locale's number formatting, isolation
// marks), so translators and tests can check a catalogue from the shell.

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"
#include "orv/fluent/bundle.hpp"
#include "orv/fluent/parser.hpp"
#include "orv/localization/fluent_functions.hpp"

namespace {

// The command line, the FTL source and the arguments are checked in that order, and each failure
// ends the run before a bundle is built. Syntax, resource and formatting errors are only reported:
// whatever parsed is still added to the bundle, and the message is printed if its pattern is
// found. Standard output carries nothing but the formatted text, with diagnostics kept on standard
// error.
constexpr std::string_view kUsage =
    "usage: orv-fluent --locale LOCALE [--no-isolating] FILE.ftl MESSAGE_ID[.attribute] [ARGS_JSON]\n"
    "\n"
    "Prints the formatted message. ARGS_JSON is an object of strings and numbers,\n"
    "for example '{\"count\": 3, \"name\": \"Ada\"}'. Syntax errors and formatting\n"
    "errors are reported on standard error; the exit status is 1 when the message\n"
    "cannot be found or the input cannot be read, 2 for a usage error.\n";

int usage_error(std::string_view message) { return orv::usage_error("orv-fluent", message, kUsage); }

int run_program(int argc, char** argv) {
  // The flag says whether an option takes a value: --locale does, --no-isolating is only tested
  // for presence.
  static constexpr orv::OptionSpec kOptions[] = {{"--locale", true}, {"--no-isolating", false}};
  const auto read = orv::read_program_args_or_status("orv-fluent", kUsage, argc, argv, kOptions);
  if (!read) return read.error();
  // A missing --locale and an empty one both become "", so a single check below rejects them.
  const std::string locale = read->value("--locale").value_or("");
  const bool isolating = !read->has("--no-isolating");
  const std::vector<std::string>& positional = read->operands;
  if (locale.empty()) return usage_error("--locale is required");
  // Must come before the operands are indexed: positional[0] and positional[1] are read without
  // further checks.
  if (positional.size() < 2 || positional.size() > 3) return usage_error("expected FILE.ftl MESSAGE_ID [ARGS_JSON]");

  const std::string& path = positional[0];
  const auto source = orv::read_program_input(path);
  if (!source) {
    std::cerr << "orv-fluent: " << source.error() << "\n";
    return 1;
  }

  orv::fluent::FluentArgs args;
  if (positional.size() == 3) {
    // With exceptions off, malformed text gives a discarded value, which is not an object, so the
    // one test below catches both bad syntax and a wrong top-level type.
    auto json = nlohmann::json::parse(positional[2], nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) {
      std::cerr << "orv-fluent: ARGS_JSON must be a JSON object of strings and numbers\n";
      return 1;
    }
    // Numbers are all passed as double, so an integer beyond 2^53 may be rounded. A boolean, null,
    // array or nested object ends the run.
    for (const auto& [name, value] : json.items()) {
      if (value.is_string()) args.set(name, value.get<std::string>());
      else if (value.is_number()) args.set(name, value.get<double>());
      else {
        std::cerr << "orv-fluent: argument \"" << name << "\" must be a string or a number\n";
        return 1;
      }
    }
  }

  auto resource = std::make_shared<orv::fluent::Resource>(orv::fluent::parse_resource(*source));
  for (const auto& error : resource->errors)
    std::cerr << path << ":" << error.line << ": " << error.code << ": " << error.message << "\n";
  if (!resource->errors.empty()) std::cerr << path << ": " << resource->errors.size() << " syntax error(s)\n";

  orv::fluent::Bundle bundle(locale);
  orv_localization::configure_bundle(bundle);
  // Set after configure_bundle so that the command line has the last word on isolation marks.
  bundle.set_use_isolating(isolating);
  for (const auto& error : bundle.add_resource(resource)) std::cerr << "orv-fluent: " << error.message << "\n";

  const std::string& key = positional[1];
  // The operand is looked up whole, including any ".attribute" part.
  const orv::fluent::Pattern* pattern = bundle.find_pattern(key);
  if (!pattern) {
    std::cerr << "orv-fluent: no message " << key << " in " << path << "\n";
    return 1;
  }
  std::vector<orv::fluent::FluentError> errors;
  // Formatting returns text even when it records errors; both are printed, and the status stays 0.
  std::string text = bundle.format_pattern(*pattern, &args, errors);
  for (const auto& error : errors) std::cerr << "orv-fluent: " << error.message << "\n";
  std::cout << text << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("orv-fluent", run_program(argc, argv)); }

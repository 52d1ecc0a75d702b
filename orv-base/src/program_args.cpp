#include "orv/base/program_args.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

namespace orv {

namespace {

bool looks_like_option(std::string_view arg) {
  if (arg.size() < 2 || arg.front() != '-') return false;
  const char next = arg[1];
  return !(next == '.' || (next >= '0' && next <= '9'));
}

}  // namespace

bool ProgramArgs::has(std::string_view name) const {
  return std::ranges::any_of(options, [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> ProgramArgs::value(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

std::expected<ProgramArgs, std::string> read_program_args(int argc, char** argv, std::span<const OptionSpec> options) {
  ProgramArgs args;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_ended || !looks_like_option(arg)) {
      args.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // "--name=value" is the same as "--name value"; the value may be empty.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    if (name == "--help" || name == "-h") {
      if (equals != std::string_view::npos) return std::unexpected(fmt::format("{} takes no value", name));
      args.help = true;
      return args;
    }
    const auto spec = std::ranges::find(options, name, &OptionSpec::name);
    if (spec == options.end()) return std::unexpected(fmt::format("unknown option {}", name));
    if (!spec->takes_value) {
      if (equals != std::string_view::npos) return std::unexpected(fmt::format("{} takes no value", name));
      args.options.emplace_back(name, std::string());
      continue;
    }
    if (equals != std::string_view::npos) {
      args.options.emplace_back(name, arg.substr(equals + 1));
      continue;
    }
    if (i + 1 == argc) return std::unexpected(fmt::format("{} needs a value", name));
    args.options.emplace_back(name, argv[++i]);
  }
  return args;
}

int usage_error(std::string_view program, std::string_view message, std::string_view usage) {
  std::fflush(stdout);
  fmt::print(stderr, "{}: {}\n{}", program, message, usage);
  return 2;
}

std::expected<ProgramArgs, int> read_program_args_or_status(std::string_view program, std::string_view usage, int argc,
                                                            char** argv, std::span<const OptionSpec> options) {
  auto args = read_program_args(argc, argv, options);
  if (!args) return std::unexpected(usage_error(program, args.error(), usage));
  if (args->help) {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return std::unexpected(0);
  }
  return *std::move(args);
}

}  // namespace orv

// orvscript-proto: reads automation request lines on standard input and prints
// for each the line the script server would send for a request it cannot read
// (or whose token is wrong), or the step that was read, re-written in its
// canonical JSON form. With --yaml it prints the recorded-script document of
// all good steps instead.

#include <cstdio>
#include <expected>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"
#include "orv/base/utf8.hpp"
#include "orv/json/writer.hpp"
#include "orv/script_protocol/format.hpp"
#include "orv/script_protocol/request.hpp"
#include "orv/script_protocol/response.hpp"
#include "orv/script_protocol/step_write.hpp"
#include "orv/script_protocol/text.hpp"

namespace proto = orv_script_protocol;

namespace {

constexpr std::string_view kUsage =
    "usage: orvscript-proto [--token TOKEN] [--yaml]\n"
    "  Reads one request per line on standard input.\n"
    "  For an unreadable request, prints the server's bad-request line; with\n"
    "  --token, a request carrying another token gets the bad-token line.\n"
    "  For a good request, prints its step in canonical JSON (members by name).\n"
    "  --yaml  print the recorded-script YAML of all good steps at the end instead\n";

std::string response_line(const proto::Response& response) {
  std::string line;
  if (!proto::write_response(response, line)) line = proto::kFallbackResponse;
  return line;
}

int run_program(int argc, char** argv) {
  static constexpr orv::OptionSpec kOptions[] = {{"--token", true}, {"--yaml", false}};
  const auto args = orv::read_program_args_or_status("orvscript-proto", kUsage, argc, argv, kOptions);
  if (!args) return args.error();
  if (!args->operands.empty())
    return orv::usage_error("orvscript-proto", "unexpected operand " + args->operands[0], kUsage);
  const std::optional<std::string> token = args->value("--token");
  const bool yaml = args->has("--yaml");

  std::vector<proto::Step> good;
  std::string line;
  std::size_t number = 0;
  std::expected<bool, std::string> more;
  while ((more = orv::read_line(stdin, line)) && *more) {
    ++number;
    // The server ends a connection on a line that is not UTF-8, unanswered.
    if (!orv::utf8::is_valid(line)) {
      std::cerr << "orvscript-proto: line " << number << " is not UTF-8\n";
      return 1;
    }
    const std::string_view text = proto::trim_white_space(line);
    // As the server does, the token is compared before the step is read.
    if (token) {
      const std::optional<std::string> presented = proto::read_request_token(text);
      if (presented && *presented != *token) {
        if (!yaml) std::cout << response_line(proto::bad_token_response()) << '\n';
        continue;
      }
    }
    auto request = proto::read_request(text);
    std::string out;
    if (!request) {
      out = response_line(proto::bad_request_response(request.error().message));
    } else {
      if (yaml) {
        good.push_back(std::move(request->step));
        continue;
      }
      auto written = orv_json::to_json(proto::step_to_json_object(request->step));
      out = written ? *written : std::string(proto::kFallbackResponse);
    }
    if (!yaml) std::cout << out << '\n';
  }
  // Like the server, nothing after a line too long is read.
  if (!more) {
    std::cerr << "orvscript-proto: " << more.error() << "\n";
    return 1;
  }
  if (yaml) std::cout << proto::steps_to_yaml(good);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("orvscript-proto", run_program(argc, argv)); }

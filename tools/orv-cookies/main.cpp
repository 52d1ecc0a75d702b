// orv-cookies SET_URL GET_URL: feeds the Set-Cookie values on standard input
// (one per line) to a fresh cookie jar as if SET_URL had sent them, then
// prints the Cookie header the jar would send to GET_URL, or an empty line.

#include <cstdio>
#include <expected>
#include <iostream>
#include <string>
#include <string_view>

#include "orv/base/program_args.hpp"
#include "orv/base/program_input.hpp"
#include "orv/base/program_output.hpp"
#include "orv/http/client/cookie_jar.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: orv-cookies SET_URL GET_URL\n"
    "Reads Set-Cookie header values, one per line, on standard input as if\n"
    "received from SET_URL, and prints the Cookie header a request to GET_URL\n"
    "would carry (an empty line when no cookie applies).\n";

int run_program(int argc, char** argv) {
  using orv_part_http::client::CookieJar;
  using orv_part_http::client::HeaderList;
  const auto args = orv::read_program_args_or_status("orv-cookies", kUsage, argc, argv);
  if (!args) return args.error();
  if (args->operands.size() != 2) return orv::usage_error("orv-cookies", "expected SET_URL GET_URL", kUsage);
  auto set_url = orv_url::Url::parse(args->operands[0]);
  auto get_url = orv_url::Url::parse(args->operands[1]);
  for (const auto* parsed : {&set_url, &get_url}) {
    if (!*parsed) {
      std::cerr << "orv-cookies: " << parsed->error().message() << "\n";
      return 2;
    }
  }

  // Each value goes to the jar as it is read: the jar's bounds then hold
  // however long the input runs, where a list of every value would not.
  CookieJar jar;
  HeaderList header{{"Set-Cookie", ""}};
  std::expected<bool, std::string> more;
  while ((more = orv::read_line(stdin, header.front().value)) && *more) {
    std::string& line = header.front().value;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    jar.store_response_cookies(*set_url, header);
  }
  if (!more) {
    std::cerr << "orv-cookies: " << more.error() << "\n";
    return 1;
  }
  std::cout << jar.cookie_header(*get_url).value_or("") << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("orv-cookies", run_program(argc, argv)); }

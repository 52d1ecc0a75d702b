// Fuzz entry for the jump list's lines: a title and a URL per line, tab
// apart, from the application. Each task opens its URL by starting the
// program with the URL as one quoted argument, which the started process
// splits back by the system's command-line rules. Besides "never crash",
// every line with a title and a URL gives one task, whose arguments split
// back into the option and the URL as given (its double quotes made single
// ones, as the task writes them).

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "window_settings.hpp"

namespace {

using orv_fuzz::fail;

// The system's rules for the arguments after the program's name: blanks
// outside quotes part arguments; backslashes mean themselves except before
// a quote, where each pair is one backslash and an odd one left makes the
// quote a literal one; other quotes begin or end quoting, and a doubled
// quote inside quotes is a literal one.
std::vector<std::string> split_arguments(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at == line.size()) return arguments;
    std::string argument;
    bool quoted = false;
    while (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) {
      if (line[at] == '\\') {
        const std::size_t end = std::min(line.find_first_not_of('\\', at), line.size());
        const std::size_t run = end - at;
        at = end;
        if (at < line.size() && line[at] == '"') {
          argument.append(run / 2, '\\');
          if (run % 2 == 1) {
            argument += '"';
            ++at;
          }
        } else {
          argument.append(run, '\\');
        }
      } else if (line[at] == '"') {
        if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
          argument += '"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        argument += line[at++];
      }
    }
    arguments.push_back(std::move(argument));
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  using orv_fuzz::bytes_of;
  return {
      bytes_of("Trips\ttravel://trips\nMap\thttps://orv.example/map?q=\"a b\""),
      bytes_of("Folder\tC:\\Trips\\\nTwo\tx\\\\\nOne\t\\"),
      bytes_of("Quote\ta\\\"b\nEnd\ta\\\"\n\tno title\nno url\t\nA\tb\tc"),
      bytes_of("Spaces\t  travel://city 3/a b  \r\nTabs\t\t\t"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The shim receives the lines as a C string.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<platform_os::JumpTask> tasks = orv_toolkit_xaml_sys::shim::parse_jump_list(text.c_str());

  // The lines as the application wrote them, up to the first NUL.
  std::vector<std::string> urls;
  const std::string_view lines(text.c_str());
  for (std::size_t start = 0; start <= lines.size();) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    const std::string_view line = lines.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    if (tab != std::string_view::npos && tab > 0) {
      const std::string_view url = line.substr(tab + 1, line.find('\t', tab + 1) - (tab + 1));
      if (!url.empty()) urls.emplace_back(url);
    }
    start = end + 1;
  }
  if (tasks.size() != urls.size()) fail("a task for each line with a title and a URL, and no other", text);

  for (std::size_t i = 0; i < tasks.size(); ++i) {
    std::string expected = urls[i];
    std::ranges::replace(expected, '"', '\'');
    const std::vector<std::string> arguments = split_arguments(tasks[i].arguments);
    if (arguments.size() != 2 || arguments[0] != "--orv-open-url" || arguments[1] != expected)
      fail("a task's arguments do not read back as its URL", tasks[i].arguments);
  }
  return 0;
}

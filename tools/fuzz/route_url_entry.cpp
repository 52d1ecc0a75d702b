// Fuzz entry for the routing of a deep link: what follows the application's
// scheme is any text another program or a web page put in a link. The input
// is read as the route path and routed through a table like the
// application's: a stack router at the top that opens its pages and pushes
// any segment onto its stack, and a nested router each page registers while
// it opens, which accepts only "detail". Besides "never crash":
//   - the path reads back to the same parts once written and read again;
//   - what the routers accept are the path's own segments, in order, and
//     the first of them is the page the top router shows;
//   - the query kept for the pages is the path's query.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/base/log.hpp"
#include "orv/core/nav/route_codec.hpp"
#include "orv/core/nav/route_table.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;
namespace nav = orv_core::nav;

// Paths no router takes are warned about, here by the thousand.
struct QuietLogger final : orv::log::Logger {
  bool enabled(orv::log::Level, std::string_view) const override { return false; }
  void write(const orv::log::Record&) override {}
};

struct Table {
  std::vector<std::string> stack;     // what the top router shows
  std::vector<std::string> accepted;  // every segment a router took, in order
  std::vector<nav::NavEntryId> nested;
};

nav::Router nested_router(Table& table) {
  nav::Router router;
  router.depth = 1;
  router.enabled = [] { return true; };
  router.open = [](std::string_view segment) { return segment.empty(); };
  router.push = [&table](std::string_view segment) {
    if (segment != "detail") return false;
    table.accepted.emplace_back(segment);
    return true;
  };
  router.path = [] { return std::vector<std::string>{}; };
  return router;
}

nav::Router stack_router(Table& table) {
  nav::Router router;
  router.enabled = [] { return true; };
  router.open = [&table](std::string_view segment) {
    if (!segment.empty()) table.accepted.emplace_back(segment);
    table.stack.assign(1, std::string(segment));
    table.nested.push_back(nav::register_router(nested_router(table)));
    return true;
  };
  router.push = [&table](std::string_view segment) {
    if (table.stack.size() >= 4) return false;
    table.accepted.emplace_back(segment);
    table.stack.emplace_back(segment);
    return true;
  };
  router.path = [&table] { return table.stack; };
  return router;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {bytes_of("trips"),
          bytes_of("trips/42/detail?from=list&sort=date"),
          bytes_of("map/%E2%82%AC/a%2Fb/c/d/e?q=two words&&k&=v"),
          bytes_of("//settings//?a=1&a=2&b==c"),
          bytes_of("caf\xC3\xA9/%FF%zz%/tail%4?x%3D=y%26"),
          bytes_of("?only=query")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (orv::log::set_logger(std::make_shared<QuietLogger>()), true);
  (void)quiet;
  const std::string_view path(reinterpret_cast<const char*>(data), size);

  const nav::ParsedUrl parsed = nav::parse_route_url(path);
  if (nav::parse_route_url(nav::format_route_path(parsed.segments, parsed.query)) != parsed)
    fail("a route path reads otherwise once written again");
  for (const std::string& segment : parsed.segments)
    if (segment.empty()) fail("an empty segment was kept");

  nav::reset_nav_state();
  Table table;
  const nav::NavEntryId top = nav::register_router(stack_router(table));
  nav::route_url(path);
  if (table.accepted.size() > parsed.segments.size()) fail("a segment was taken twice");
  for (std::size_t i = 0; i < table.accepted.size(); ++i)
    if (table.accepted[i] != parsed.segments[i]) fail("a router took what the path does not name there");
  if (!parsed.segments.empty() && (table.stack.empty() || table.stack.front() != parsed.segments.front()))
    fail("the top router does not show the path's first segment");
  if (*nav::route_query() != parsed.query) fail("the pages see another query than the path's");

  nav::unregister_nav_entry(top);
  for (const nav::NavEntryId id : table.nested) nav::unregister_nav_entry(id);
  return 0;
}

// Fuzz entry for the routing of a deep link: what follows the application's
// scheme is any text another program or a web page put in a link. The input
// is read as the route path and routed through a table like the
// application's: a router at the top that opens any page, and two routers
// each page registers while it opens, below it: a stack that takes up to
// three segments other than "detail", and below that one that takes only
// "detail". A page whose name begins with "c" holds a cover below those:
// it opens any text and takes one pushed segment while at its root, and
// what it shows holds a cover of its own, a few deep. A path of segments
// below its head is routed twice, the second time onto the page it opened
// (a single segment would go to the deepest router, a cover, which opens
// any text). Besides "never crash":
//   - the path reads back to the same parts once written and read again;
//   - the top router shows the path's first segment, and the route shown
//     afterwards is a beginning of the path's segments;
//   - the query kept for the pages is the path's query.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry_support.hpp"
#include "orv/core/nav/route_codec.hpp"
#include "orv/core/nav/route_table.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;
namespace nav = orv_core::nav;

// A cover: what it shows, and the cover that holds while it shows something.
struct Cover {
  std::string shown;
  Cover* inner = nullptr;
  std::optional<nav::NavEntryId> inner_id;
};

struct Table {
  std::string page;                     // what the top router shows
  std::vector<std::string> stack;       // what the page's stack shows
  std::vector<std::string> details;     // what its detail router shows
  std::deque<Cover> covers;             // every cover made, kept to the end
  std::vector<nav::NavEntryId> nested;  // the routers the pages and covers registered
};

// Below the page's own routers, and this deep at most.
constexpr std::uint64_t kOuterCoverDepth = 3;
constexpr std::uint64_t kInnerCoverDepth = 6;

nav::NavEntryId register_cover(Table& table, Cover& cover, std::uint64_t depth);

// What the cover held goes, the inner covers first.
void dismiss(Cover& cover) {
  if (!cover.inner_id) return;
  dismiss(*cover.inner);
  nav::unregister_nav_entry(*std::exchange(cover.inner_id, std::nullopt));
}

void show(Table& table, Cover& cover, std::uint64_t depth, std::string_view segment) {
  dismiss(cover);
  cover.shown = segment;
  if (segment.empty() || depth >= kInnerCoverDepth) return;
  cover.inner = &table.covers.emplace_back();
  cover.inner_id = register_cover(table, *cover.inner, depth + 1);
  table.nested.push_back(*cover.inner_id);
}

nav::NavEntryId register_cover(Table& table, Cover& cover, std::uint64_t depth) {
  nav::Router router;
  router.depth = depth;
  router.enabled = [] { return true; };
  router.open = [&table, &cover, depth](std::string_view segment) {
    show(table, cover, depth, segment);
    return true;
  };
  router.push = [&table, &cover, depth](std::string_view segment) {
    if (!cover.shown.empty()) return false;
    show(table, cover, depth, segment);
    return true;
  };
  router.current_segment = [&cover] { return cover.shown; };
  router.path = [&cover] {
    return cover.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{cover.shown};
  };
  return nav::register_router(std::move(router));
}

// A router below the page: its root shows nothing, and it takes pushed
// segments that `takes` accepts while it shows fewer than `room`.
nav::Router nested_router(std::vector<std::string>& shown, std::uint64_t depth, std::size_t room,
                          bool (*takes)(std::string_view)) {
  nav::Router router;
  router.depth = depth;
  router.enabled = [] { return true; };
  router.open = [&shown](std::string_view segment) {
    shown.clear();
    return segment.empty();
  };
  router.push = [&shown, room, takes](std::string_view segment) {
    if (shown.size() >= room || !takes(segment)) return false;
    shown.emplace_back(segment);
    return true;
  };
  router.path = [&shown] { return shown; };
  return router;
}

nav::Router page_router(Table& table) {
  nav::Router router;
  router.enabled = [] { return true; };
  router.open = [&table](std::string_view segment) {
    table.page = segment;
    table.nested.push_back(nav::register_router(
        nested_router(table.stack, 1, 3, [](std::string_view s) { return s != "detail"; })));
    table.nested.push_back(nav::register_router(
        nested_router(table.details, 2, 8, [](std::string_view s) { return s == "detail"; })));
    if (segment.starts_with('c'))
      table.nested.push_back(register_cover(table, table.covers.emplace_back(), kOuterCoverDepth));
    return true;
  };
  router.current_segment = [&table] { return table.page; };
  router.path = [&table] {
    return table.page.empty() ? std::vector<std::string>{} : std::vector<std::string>{table.page};
  };
  return router;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {bytes_of("trips"),
          bytes_of("trips/42/detail?from=list&sort=date"),
          bytes_of("map/%E2%82%AC/a%2Fb/c/d/e?q=two words&&k&=v"),
          bytes_of("//settings//?a=1&a=2&b==c"),
          bytes_of("caf\xC3\xA9/%FF%zz%/tail%4?x%3D=y%26"),
          bytes_of("?only=query"),
          bytes_of("covers/a/b/c/d/e/f/g/h/i/j"),
          bytes_of("c/detail/x/detail/y?z=1"),
          bytes_of("city/1/2/3/detail/detail/x/y")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Paths no router takes are warned about, by the thousand.
  static const bool quiet = (orv_fuzz::silence_logs(), true);
  (void)quiet;
  const std::string_view path(reinterpret_cast<const char*>(data), size);

  const nav::ParsedUrl parsed = nav::parse_route_url(path);
  if (nav::parse_route_url(nav::format_route_path(parsed.segments, parsed.query)) != parsed)
    fail("a route path reads otherwise once written again");
  for (const std::string& segment : parsed.segments)
    if (segment.empty()) fail("an empty segment was kept");

  nav::reset_nav_state();
  Table table;
  const nav::NavEntryId top = nav::register_router(page_router(table));
  for (int routing = 0; routing < (parsed.segments.size() > 1 ? 2 : 1); ++routing) {
    nav::route_url(path);
    if (!parsed.segments.empty() && table.page != parsed.segments.front())
      fail("the top router does not show the path's first segment");
    const std::optional<std::string> shown = nav::current_route_path();
    if (!shown) fail("no route path with routers registered");
    const std::vector<std::string> shown_segments = nav::parse_route_url(*shown).segments;
    if (shown_segments.size() > parsed.segments.size() ||
        !std::equal(shown_segments.begin(), shown_segments.end(), parsed.segments.begin()))
      fail("the route shown is no beginning of the path routed", *shown + " from " + std::string(path));
    if (*nav::route_query() != parsed.query) fail("the pages see another query than the path's");
  }

  nav::unregister_nav_entry(top);
  for (const nav::NavEntryId id : table.nested) nav::unregister_nav_entry(id);
  return 0;
}

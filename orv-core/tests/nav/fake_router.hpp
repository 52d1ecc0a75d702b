#pragma once
// A router for route-table tests: it shows one segment with a stack of
// pushed segments below it, opens and pushes only what it is told to, and
// writes every call the table makes into a shared log.

#include <fmt/format.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orv/core/nav/route_table.hpp"

namespace orv_core::testing {

using Log = std::vector<std::string>;

struct FakeRouter {
  FakeRouter(std::string name, std::shared_ptr<Log> log) : name(std::move(name)), log(std::move(log)) {}

  std::string name;
  std::shared_ptr<Log> log;
  std::set<std::string, std::less<>> opens{""};  // the root always opens
  std::set<std::string, std::less<>> pushes;
  std::string shown;
  std::vector<std::string> pushed;
  std::uint64_t priority = 0;
  std::uint64_t depth = 0;
  bool enabled = true;

  // The record the table gets; it reads this object's state live.
  nav::Router router() {
    nav::Router r;
    r.open = [this](std::string_view segment) {
      note("open", segment);
      if (!opens.contains(segment)) return false;
      shown = segment;
      pushed.clear();
      return true;
    };
    r.push = [this](std::string_view segment) {
      note("push", segment);
      if (!pushes.contains(segment)) return false;
      pushed.emplace_back(segment);
      return true;
    };
    r.back = [this](bool) {
      note("back", "");
      if (pushed.empty()) return false;
      pushed.pop_back();
      return true;
    };
    r.current_segment = [this] {
      note("current", "");
      return shown;
    };
    r.path = [this] {
      std::vector<std::string> path;
      if (!shown.empty()) path.push_back(shown);
      path.insert(path.end(), pushed.begin(), pushed.end());
      return path;
    };
    r.priority = [this] { return priority; };
    r.enabled = [this] { return enabled; };
    r.depth = depth;
    return r;
  }

 private:
  void note(std::string_view op, std::string_view segment) {
    log->push_back(segment.empty() ? fmt::format("{} {}", name, op)
                                   : fmt::format("{} {} {}", name, op, segment));
  }
};

}  // namespace orv_core::testing

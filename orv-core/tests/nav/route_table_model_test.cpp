// Random route tables kept in step with a plain model of the table: routers
// at a few depths, some disabled, with changing priorities, and fallback
// routers; random URLs (escaped and hostile segments, empty pieces, queries,
// a long tail now and then) routed and opened; back steps; routers that
// register later and take what a link left pending, and routers that go.
// After every turn each router shows what the model's does, and the answer,
// the query, the current route path and what the observer heard are the
// model's.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "nav/fake_router.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::nav {
namespace {

using orv_core::testing::FakeRouter;
using orv_core::testing::Log;

// Segments that are plain, that hold the structural characters, that are
// malformed escapes, and a two-byte letter.
const std::vector<std::string> kWords{"a", "b", "trip", "a/b", "x y", "\xC3\xA9", "%", "?", "=", "&", "100%", "%zz"};

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '%': out += "%25"; break;
      case '&': out += "%26"; break;
      case '/': out += "%2F"; break;
      case '=': out += "%3D"; break;
      case '?': out += "%3F"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// What the model knows of one router; the table holds the fake's record.
struct Model {
  FakeRouter* fake;
  NavEntryId id;
  bool fallback;
  std::set<std::string, std::less<>> opens, pushes;
  std::string shown;
  std::vector<std::string> pushed;
  std::uint64_t priority, depth;
  bool enabled = true;

  bool open(std::string_view segment) {
    if (!opens.contains(segment)) return false;
    shown = segment;
    pushed.clear();
    return true;
  }
  bool push(std::string_view segment) {
    if (!pushes.contains(segment)) return false;
    pushed.emplace_back(segment);
    return true;
  }
  bool back() {
    if (pushed.empty()) return false;
    pushed.pop_back();
    return true;
  }
  std::vector<std::string> path() const {
    std::vector<std::string> p;
    if (!shown.empty()) p.push_back(shown);
    p.insert(p.end(), pushed.begin(), pushed.end());
    return p;
  }
};

class RouteTableModel {
 public:
  explicit RouteTableModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    set_route_observer([this](std::string_view path, std::optional<std::string_view>) {
      ++heard_;
      last_heard_ = path;
    });
    for (int i = 0; i < 4; ++i) add(false);
    check("built");
    for (int turn = 0; turn < turns && !::testing::Test::HasFailure(); ++turn) {
      step();
      check(fmt::format("turn {}", turn));
    }
    set_route_observer(nullptr);
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  const std::string& word() { return kWords[pick(kWords.size())]; }

  std::set<std::string, std::less<>> some_words() {
    std::set<std::string, std::less<>> words;
    for (const std::string& w : kWords)
      if (random_() % 3 == 0) words.insert(w);
    return words;
  }

  void add(bool fallback) {
    owned_.push_back(std::make_unique<FakeRouter>(fmt::format("r{}", owned_.size()), log_));
    FakeRouter& fake = *owned_.back();
    fake.opens = some_words();
    fake.opens.insert("");
    fake.pushes = some_words();
    fake.priority = random_() % 4 == 0 ? 1 : 0;
    fake.depth = pick(3);
    Model m{&fake, 0, fallback, fake.opens, fake.pushes, "", {}, fake.priority, fake.depth};
    if (fallback) {
      m.id = register_fallback_router(fake.router());
      models_.push_back(std::move(m));
      return;
    }
    m.id = register_router(fake.router());
    models_.push_back(std::move(m));
    // What the last link left pending: open at the root, then its pushes.
    if (pending_.empty()) return;
    Model& added = models_.back();
    added.open("");
    feed({&added});
  }

  std::vector<Model*> routers(bool fallback) {
    std::vector<Model*> list;
    for (Model& m : models_)
      if (m.fallback == fallback) list.push_back(&m);
    return list;
  }
  static std::vector<Model*> by_depth(std::vector<Model*> list) {
    std::ranges::stable_sort(list, {}, &Model::depth);
    return list;
  }
  // Newest first, then by priority and depth, highest first.
  std::vector<Model*> by_priority() {
    std::vector<Model*> list = routers(false);
    std::ranges::reverse(list);
    std::ranges::stable_sort(list, [](const Model* a, const Model* b) {
      if (a->priority != b->priority) return a->priority > b->priority;
      return a->depth > b->depth;
    });
    return list;
  }
  static std::vector<Model*> enabled_only(std::vector<Model*> list) {
    std::erase_if(list, [](const Model* m) { return !m->enabled; });
    return list;
  }
  static std::vector<Model*> after(const std::vector<Model*>& list, const Model* given) {
    std::vector<Model*> sorted = by_depth(list);
    const auto it = std::ranges::find(sorted, given);
    return {std::next(it), sorted.end()};
  }
  static void open_roots(const std::vector<Model*>& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->open("");
  }
  void feed(const std::vector<Model*>& list) {
    for (Model* m : list)
      while (!pending_.empty() && m->push(pending_.front())) pending_.erase(pending_.begin());
  }

  bool model_route(std::vector<std::string> segments) {
    pending_.clear();
    if (segments.size() <= 1) {
      const std::string target = segments.empty() ? "" : segments.front();
      for (Model* m : by_priority())
        if (m->enabled && m->open(target)) return true;
      for (Model* m : enabled_only(routers(true)))
        if (m->open(target)) return true;
      return false;
    }
    const std::string head = segments.front();
    const std::vector<std::string> rest(segments.begin() + 1, segments.end());
    const std::vector<Model*> list = routers(false);
    for (Model* m : list) {
      if (m->shown != head) continue;
      const std::vector<Model*> deeper = after(list, m);
      open_roots(deeper);
      pending_ = rest;
      feed(deeper);
      return true;
    }
    // The head goes to the shallowest router that opens it.
    for (Model* m : by_depth(list)) {
      if (!m->open(head)) continue;
      const std::vector<Model*> deeper = enabled_only(after(list, m));
      open_roots(deeper);
      pending_ = rest;
      feed(deeper);
      return true;
    }
    pending_ = rest;
    for (Model* m : enabled_only(routers(true))) {
      if (!m->open(head)) continue;
      feed({m});
      return true;
    }
    pending_.clear();
    return false;
  }

  bool model_back() {
    for (Model* m : by_priority())
      if (m->enabled && m->back()) return true;
    for (Model* m : enabled_only(routers(true)))
      if (m->back()) return true;
    return false;
  }

  std::optional<std::string> model_path() {
    const std::vector<Model*> list = routers(false);
    if (list.empty()) return std::nullopt;
    std::string path;
    bool first = true;
    for (const Model* m : by_depth(list)) {
      if (!m->enabled) continue;
      for (const std::string& s : m->path()) {
        path += (first ? "" : "/") + escaped(s);
        first = false;
      }
    }
    return path;
  }

  void model_refresh() {
    const std::string path = model_path().value_or("");
    if (path == current_) return;
    current_ = path;
    ++expected_heard_;
  }

  // A URL for `segments`, written with stray and trailing slashes, escapes
  // in either case and malformed ones left bare, and a query of `pairs`.
  std::string url_of(const std::vector<std::string>& segments, const RouteQuery& pairs) {
    std::string url = random_() % 4 == 0 ? "/" : "";
    for (const std::string& s : segments) {
      if (random_() % 6 == 0) url += "/";
      if (s == "%zz" && random_() % 2 == 0)
        url += s;
      else if (s == "\xC3\xA9" && random_() % 2 == 0)
        url += random_() % 2 ? "%C3%A9" : "%c3%a9";
      else
        url += escaped(s);
      url += "/";
    }
    if (!segments.empty() && random_() % 2 == 0) url.pop_back();
    if (pairs.empty() && random_() % 4 != 0) return url;
    url += "?";
    for (const auto& [key, value] : pairs) {
      if (random_() % 5 == 0) url += "&";
      url += escaped(key);
      if (!value.empty() || random_() % 2 == 0) url += "=" + escaped(value);
      url += "&";
    }
    return url;
  }

  void route(bool through_open_url) {
    if (through_open_url && random_() % 6 == 0 && model_path()) {
      // The path on screen: no router is asked, nothing is logged.
      const orv::testing::LogCapture logs;
      log_->clear();
      open_url(*model_path());
      EXPECT_EQ(*log_, Log{}) << "opening the path shown";
      EXPECT_EQ(logs.lines().size(), 0u) << "opening the path shown";
      return;
    }
    std::vector<std::string> segments;
    const std::size_t n = random_() % 25 == 0 ? 200 + pick(200) : pick(4);
    // Mostly what some router shows, so shown heads come up often.
    for (std::size_t i = 0; i < n; ++i) {
      const Model& m = models_[pick(models_.size())];
      segments.push_back(i == 0 && random_() % 2 == 0 && !m.shown.empty() ? m.shown : word());
    }
    RouteQuery pairs;
    for (std::size_t i = pick(3); i > 0; --i) pairs.emplace_back(word(), random_() % 3 == 0 ? "" : word());
    const std::string url = url_of(segments, pairs);
    SCOPED_TRACE(fmt::format("URL '{}'", url.size() > 200 ? url.substr(0, 200) + "…" : url));
    if (through_open_url) {
      const orv::testing::LogCapture logs;
      const bool shown = model_path() == url;
      const bool accepted = shown || model_open(segments, pairs);
      open_url(url);
      EXPECT_EQ(logs.contains(fmt::format("requested route {} did not match", url)), !accepted);
      return;
    }
    const bool expected = model_open(segments, pairs);
    EXPECT_EQ(route_url(url), expected);
  }

  bool model_open(const std::vector<std::string>& segments, const RouteQuery& pairs) {
    query_ = pairs;
    const bool accepted = model_route(segments);
    model_refresh();
    return accepted;
  }

  void step() {
    switch (random_() % 10) {
      case 0:
      case 1:
      case 2: return route(false);
      case 3: return route(true);
      case 4:
      case 5: {
        const bool expected = model_back();
        model_refresh();
        EXPECT_EQ(nav_back(), expected) << "back";
        return;
      }
      case 6: return add(random_() % 4 == 0);
      case 7: {  // a router goes
        if (models_.size() <= 1) return;
        const std::size_t i = pick(models_.size());
        unregister_nav_entry(models_[i].id);
        models_.erase(models_.begin() + std::ptrdiff_t(i));
        return;
      }
      case 8: {
        Model& m = models_[pick(models_.size())];
        m.fake->enabled = m.enabled = !m.enabled;
        return;
      }
      default: {
        Model& m = models_[pick(models_.size())];
        m.fake->priority = m.priority = pick(3);
        return;
      }
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {}", seed_, when));
    for (const Model& m : models_) {
      EXPECT_EQ(m.fake->shown, m.shown) << m.fake->name;
      EXPECT_EQ(m.fake->pushed, m.pushed) << m.fake->name;
    }
    EXPECT_EQ(*route_query(), query_);
    EXPECT_EQ(current_route_path(), model_path());
    // The observer hears each change once, after a route or a back step.
    EXPECT_EQ(current_path(), current_);
    EXPECT_EQ(heard_, expected_heard_);
    if (heard_ > 0) {
      EXPECT_EQ(last_heard_, current_);
    }
    log_->clear();
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  std::vector<std::unique_ptr<FakeRouter>> owned_;
  std::vector<Model> models_;
  std::vector<std::string> pending_;
  RouteQuery query_;
  std::string current_;
  int heard_ = 0, expected_heard_ = 0;
  std::string last_heard_;
};

TEST(RouteTableModel, RoutersShowWhatAPlainModelOfTheTableShowsAfterEachTurn) {
  orv::testing::for_each_model_seed_on_fresh_thread(1, 200, [](std::uint64_t seed) { RouteTableModel(seed).run(150); });
}


// Pages in pages, as nested navigations build them: a level shows one
// segment and, while it shows one, the level below registers a router of
// its own for what that segment holds; back returns a level to its root.
// Which segments a level takes depends on the seed, its depth and the
// segment above it. The model is the chain of segments shown: a link's
// head goes to the level that shows it or the shallowest that takes it,
// and each next segment to the level below, which a level registered while
// taking one is fed at once.
constexpr std::size_t kLevels = 4;
const std::vector<std::string> kSteps{"a", "b", "c", "d"};

struct Levels {
  std::uint64_t seed;
  bool takes(std::size_t depth, std::string_view above, std::string_view segment) const {
    if (segment.empty()) return true;
    return std::hash<std::string>{}(fmt::format("{}/{}/{}/{}", seed, depth, above, segment)) % 3 != 0;
  }
};

class Level {
 public:
  Level(const Levels& levels, std::size_t depth, std::string above, std::vector<std::unique_ptr<Level>>& all)
      : levels_(levels), depth_(depth), above_(std::move(above)), all_(all) {
    Router r;
    r.open = [this](std::string_view s) { return open(s); };
    r.push = [this](std::string_view s) { return open(s); };
    r.back = [this](bool) { return alive_ && !shown_.empty() && open(""); };
    r.current_segment = [this] { return alive_ ? shown_ : std::string(); };
    r.path = [this] { return alive_ && !shown_.empty() ? std::vector{shown_} : std::vector<std::string>{}; };
    r.enabled = [] { return true; };
    r.depth = depth;
    id_ = register_router(std::move(r));
  }

  // The segments shown from this level down.
  void chain(std::vector<std::string>& out) const {
    out.push_back(shown_);
    if (below_) below_->chain(out);
  }

 private:
  bool open(std::string_view segment) {
    if (!alive_ || !levels_.takes(depth_, above_, segment)) return false;
    if (segment == shown_) return true;
    drop_below();
    shown_ = segment;
    if (!shown_.empty() && depth_ + 1 < kLevels) {
      // Kept when gone: the table may still hold a copy of its record.
      all_.push_back(std::make_unique<Level>(levels_, depth_ + 1, shown_, all_));
      below_ = all_.back().get();
    }
    return true;
  }
  void drop_below() {
    if (!below_) return;
    below_->drop_below();
    below_->alive_ = false;
    unregister_nav_entry(below_->id_);
    below_ = nullptr;
  }

  const Levels& levels_;
  std::size_t depth_;
  std::string above_;
  std::vector<std::unique_ptr<Level>>& all_;
  NavEntryId id_ = 0;
  std::string shown_;
  Level* below_ = nullptr;
  bool alive_ = true;
};

class NestedRoutesModel {
 public:
  explicit NestedRoutesModel(std::uint64_t seed) : random_(seed), levels_{seed} {}

  void run(int turns) {
    all_.push_back(std::make_unique<Level>(levels_, 0, "", all_));
    chain_ = {""};
    for (int turn = 0; turn < turns && !::testing::Test::HasFailure(); ++turn) {
      SCOPED_TRACE(fmt::format("seed {}, turn {}", levels_.seed, turn));
      step();
      std::vector<std::string> shown;
      all_.front()->chain(shown);
      EXPECT_EQ(shown, chain_);
      std::string path;
      for (const std::string& s : chain_)
        if (!s.empty()) path += (path.empty() ? "" : "/") + s;
      EXPECT_EQ(current_route_path(), path);
    }
  }

 private:
  std::string above(std::size_t depth) const { return depth == 0 ? "" : chain_[depth - 1]; }

  // A level shows `segment`; the levels below it go, and one comes at its root.
  void show(std::size_t depth, const std::string& segment) {
    if (chain_[depth] == segment) return;
    chain_.resize(depth + 1);
    chain_[depth] = segment;
    if (!segment.empty() && depth + 1 < kLevels) chain_.push_back("");
  }
  // Level `depth` takes what it can; each level registered meanwhile takes
  // what follows at once, and what it leaves comes back to this level.
  void feed(std::size_t depth, std::deque<std::string>& pending) {
    while (!pending.empty() && depth < chain_.size() && levels_.takes(depth, above(depth), pending.front())) {
      const std::string segment = pending.front();
      pending.pop_front();
      const bool registers = chain_[depth] != segment && depth + 1 < kLevels;
      show(depth, segment);
      if (registers) feed(depth + 1, pending);
    }
  }

  bool model_route(const std::vector<std::string>& segments) {
    if (segments.size() <= 1) {
      // The deepest level that takes it.
      const std::string target = segments.empty() ? "" : segments.front();
      for (std::size_t depth = chain_.size(); depth-- > 0;) {
        if (!levels_.takes(depth, above(depth), target)) continue;
        show(depth, target);
        return true;
      }
      return false;
    }
    std::deque<std::string> rest(segments.begin() + 1, segments.end());
    const auto at = std::ranges::find(chain_, segments.front());
    std::size_t depth = std::size_t(at - chain_.begin());
    if (at == chain_.end()) {
      for (depth = 0; depth < chain_.size(); ++depth)
        if (levels_.takes(depth, above(depth), segments.front())) break;
      if (depth == chain_.size()) return false;
    }
    show(depth, segments.front());
    if (depth + 1 < chain_.size()) show(depth + 1, "");
    feed(depth + 1, rest);
    return true;
  }

  void step() {
    if (random_() % 4 == 0) {
      // Back: the deepest level away from its root returns to it.
      bool expected = false;
      for (std::size_t depth = chain_.size(); depth-- > 0;) {
        if (chain_[depth].empty()) continue;
        show(depth, "");
        expected = true;
        break;
      }
      EXPECT_EQ(nav_back(), expected) << "back";
      return;
    }
    std::vector<std::string> segments;
    for (std::size_t n = random_() % 6; n > 0; --n) segments.push_back(kSteps[random_() % kSteps.size()]);
    std::string url;
    for (const std::string& s : segments) url += (url.empty() ? "" : "/") + s;
    const bool expected = model_route(segments);
    EXPECT_EQ(route_url(url), expected) << "routing '" << url << "'";
  }

  std::mt19937_64 random_;
  Levels levels_;
  std::vector<std::unique_ptr<Level>> all_;
  std::vector<std::string> chain_;
};

TEST(RouteTableModel, NestedLevelsShowWhatALinkNamesLevelByLevel) {
  orv::testing::for_each_model_seed_on_fresh_thread(1, 300, [](std::uint64_t seed) { NestedRoutesModel(seed).run(100); });
}

}  // namespace
}  // namespace orv_core::nav

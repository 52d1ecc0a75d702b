// Random lifetimes of scopes against a plain model of ownership. Turns make
// scopes (children, detached, of dead parents), write signals, dispose
// scopes, run posted work and fire timers; effects and clean-ups act in
// their turn: they dispose their own, their parent's or any scope, make
// children (of their own scope, of the current one, of the parent being
// disposed), write signals, provide contexts, post work, arm timers, defer
// a disposal to the turn's end, look up contexts and fault. The model
// replays every turn first and tells what must be seen: which effects run
// in which order with which values and contexts, which clean-ups run, what
// faults reach the caller, and which scopes live where. Both logs and the
// live structure are compared after every turn; at the end everything is
// disposed and no node is left.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "orv/base/panic.hpp"
#include "orv/reactive/reactive.hpp"
#include "orv/reactive/timer.hpp"

namespace orv_reactive {
namespace {
// The target's tests build as one unit: the helpers keep to a namespace of
// their own.
namespace scope_model {

constexpr int kSignals = 4;
constexpr int kMaxScopes = 40;

struct Ctx {
  int value;
};

// What an effect does on its runs after the first, and a clean-up when it
// runs. `target` picks a scope among those made so far (never the test's own).
enum class Act : std::uint8_t {
  none,
  fault,
  dispose_own,
  dispose_parent,
  dispose_any,
  child_of_own,
  child_of_current,
  child_of_parent,
  lookup_own,
  lookup_parent,
  post_work,
  arm_timer,
  write,
  provide_parent,
  after_turn,
};

struct ActSpec {
  Act act = Act::none;
  int target = 0;
  int signal = 0;
};

struct EffectSpec {
  std::vector<int> reads;  // signals, never empty
  bool reads_memo = false;
  EffectOrder order = EffectOrder::normal;
  ActSpec act;
};

struct ScopeSpec {
  std::optional<int> context;
  std::vector<int> memo_reads;  // a memo of the scope's own when not empty
  std::vector<EffectSpec> effects;
  std::vector<ActSpec> cleanups;
};

// Specs are drawn once, by the model, and the runtime's side reads the same.
class Specs {
 public:
  const ScopeSpec& scope(std::size_t n, bool nested) {
    while (specs_.size() <= n) specs_.push_back(draw(nested));
    return specs_[n];
  }

 private:
  static ActSpec draw_act(bool effect, bool nested) {
    // Effects fault and write once, on their second run.
    static const std::vector<Act> effect_acts{
        Act::none,         Act::none,      Act::fault,     Act::dispose_own, Act::dispose_parent, Act::dispose_any,
        Act::child_of_own, Act::post_work, Act::arm_timer, Act::write, Act::after_turn};
    static const std::vector<Act> cleanup_acts{
        Act::none,       Act::fault,         Act::dispose_any, Act::child_of_current, Act::child_of_parent,
        Act::lookup_own, Act::lookup_parent, Act::write,       Act::provide_parent, Act::after_turn};
    static const std::vector<Act> nested_acts{Act::none, Act::fault, Act::lookup_own, Act::lookup_parent,
                                              Act::write, Act::provide_parent};
    const auto& acts = nested ? nested_acts : effect ? effect_acts : cleanup_acts;
    return {*rc::gen::elementOf(acts), *rc::gen::inRange(0, 1000), *rc::gen::inRange(0, kSignals)};
  }
  static ScopeSpec draw(bool nested) {
    ScopeSpec spec;
    if (*rc::gen::arbitrary<bool>()) spec.context = *rc::gen::inRange(0, 100);
    if (!nested && *rc::gen::arbitrary<bool>())
      spec.memo_reads = *rc::gen::nonEmpty(rc::gen::container<std::vector<int>>(rc::gen::inRange(0, kSignals)));
    const int effects = *rc::gen::inRange(nested ? 1 : 0, nested ? 2 : 3);
    for (int e = 0; e < effects; ++e) {
      EffectSpec effect;
      effect.reads = *rc::gen::nonEmpty(rc::gen::container<std::vector<int>>(rc::gen::inRange(0, kSignals)));
      effect.reads_memo = !spec.memo_reads.empty() && *rc::gen::arbitrary<bool>();
      effect.order = *rc::gen::element(EffectOrder::normal, EffectOrder::late);
      effect.act = nested ? ActSpec{} : draw_act(true, false);
      spec.effects.push_back(effect);
    }
    const int cleanups = *rc::gen::inRange(0, 3);
    for (int c = 0; c < cleanups; ++c) spec.cleanups.push_back(draw_act(false, nested));
    return spec;
  }
  std::vector<ScopeSpec> specs_;
};

// Work posted or timed for a scope: posted work does nothing once the scope
// is gone (as the framework's posted closures do), a timer acts regardless
// (what it gives a gone scope is dropped, its child there is listed
// nowhere).
struct Work {
  int id;
  int scope;
  int signal;
  bool timer;
};

int pick_target(int target, std::size_t scopes) { return scopes > 1 ? 1 + target % (int(scopes) - 1) : 0; }

// The model, from the rules for scopes, the drain and contexts.
class Model {
 public:
  struct MScope {
    int parent;  // -1: none
    bool alive = true;
    std::uint32_t depth;
    std::vector<int> children;
    std::vector<int> effects;
    std::vector<int> cleanups;
    std::optional<int> context;
    bool memo = false;
    int memo_value = 0, memo_version = 0;
    bool memo_computed = false;
    int own = 0;  // the scope's own signal, which its effects read
  };
  struct MEffect {
    int scope;
    int spec;
    std::uint32_t depth;
    bool alive = true;
    bool dirty = false;
    bool check = false;  // a source of its memo was written
    bool acted = false;
    int runs = 0;
    int memo_seen = 0;
  };

  Model(Specs& specs, std::uint32_t base_depth) : specs_(specs) {
    scopes_.push_back({-1, true, base_depth, {}, {}, {}, std::nullopt});
    current_.push_back(0);
  }

  std::vector<std::string> log;
  std::vector<int> signals = std::vector<int>(kSignals, 0);
  std::vector<int> cleanup_runs;
  const std::vector<MScope>& scopes() const { return scopes_; }
  std::size_t live_nodes() const {
    std::size_t count = kSignals;
    for (const MScope& s : scopes_)
      if (s.alive) count += s.memo ? 2 : 1;
    for (const MEffect& e : effects_) count += e.alive ? 1 : 0;
    return count;
  }
  bool has_work() const { return !posted_.empty() || !timers_.empty(); }

  int create(int parent, bool detached, bool nested) {
    if (scopes_.size() >= kMaxScopes) return -1;
    const int n = int(scopes_.size());
    const ScopeSpec& spec = specs_.scope(n, nested);
    MScope scope{detached ? -1 : parent, true, 0, {}, {}, {}, spec.context};
    if (!detached) scope.depth = scopes_[parent].alive ? scopes_[parent].depth + 1 : 1;
    scope.memo = !spec.memo_reads.empty();
    scopes_.push_back(scope);
    if (!detached && scopes_[parent].alive) scopes_[parent].children.push_back(n);
    current_.push_back(n);
    for (std::size_t e = 0; e < spec.effects.size(); ++e) {
      const int id = int(effects_.size());
      effects_.push_back({n, int(e), scopes_[n].depth});
      scopes_[n].effects.push_back(id);
      run(id);
    }
    current_.pop_back();
    for (std::size_t c = 0; c < spec.cleanups.size(); ++c) {
      scopes_[n].cleanups.push_back(int(cleanup_runs.size()));
      cleanup_acts_.push_back(spec.cleanups[c]);
      cleanup_owner_.push_back(n);
      cleanup_runs.push_back(0);
    }
    return n;
  }

  void write(int signal, int value) {
    log.push_back("S" + std::to_string(signal) + "=" + std::to_string(value));
    signals[signal] = value;
    for (MEffect& e : effects_)
      if (e.alive) {
        e.dirty |= reads(e, signal);
        const EffectSpec& s = spec(e);
        if (s.reads_memo && std::ranges::find(specs_.scope(e.scope, false).memo_reads, signal) !=
                                specs_.scope(e.scope, false).memo_reads.end())
          e.check = true;
      }
  }

  // The drain: passes over the marked effects in order of class, depth and
  // creation, until writes made meanwhile mark none. One marked through its
  // memo runs only when the memo's value changed.
  // Then the turn-end callbacks, with the drain's flag clear, and another
  // round while they marked effects, up to the round limit (the rest waits
  // for the next drain).
  void drain() {
    struct Idle {
      bool& draining;
      ~Idle() { draining = false; }
    } idle{draining_};
    for (int round = 1; round <= 8; ++round) {
      draining_ = true;
      run_passes();
      draining_ = false;
      for (auto [id, scope] : std::exchange(after_, {})) run_after(id, scope);
      if (!any_marked()) return;
    }
    deferred = true;
  }
  bool deferred = false;

 private:
  bool any_marked() const {
    return std::ranges::any_of(effects_, [](const MEffect& e) { return e.alive && (e.dirty || e.check); });
  }
  void run_after(int id, int scope) {
    log.push_back("A" + std::to_string(id));
    dispose(scope);
  }
  void run_passes() {
    for (;;) {
      std::vector<int> queue;
      for (int id = 0; id < int(effects_.size()); ++id)
        if (effects_[id].alive && (effects_[id].dirty || effects_[id].check)) queue.push_back(id);
      if (queue.empty()) return;
      std::ranges::stable_sort(queue, {}, [&](int id) {
        return std::tuple(spec(effects_[id]).order, effects_[id].depth, id);
      });
      for (int id : queue) {
        MEffect& e = effects_[id];
        if (!e.alive) continue;
        if (!e.dirty) {
          e.check = false;
          read_memo(e.scope);
          if (scopes_[e.scope].memo_version == e.memo_seen) continue;
        }
        run(id);
      }
    }
  }

 public:
  // After a fault the shell drops the turn, its turn-end callbacks too; the
  // next write to a source queues its effects again.
  void reset() {
    for (MEffect& e : effects_) e.dirty = e.check = false;
    after_.clear();
  }

  void dispose(int n) {
    MScope* scope = &scopes_[n];
    if (!scope->alive) return;
    std::optional<orv::Panic> fault;
    auto contain = [&](auto&& step) {
      try {
        step();
      } catch (const orv::Panic& caught) {
        if (!fault) fault = caught;
      }
    };
    for (int child : std::vector<int>(scope->children)) contain([&] { dispose(child); });
    scope = &scopes_[n];
    if (!scope->alive) {
      if (fault) throw *fault;
      return;
    }
    scope->alive = false;
    if (scope->parent >= 0 && scopes_[scope->parent].alive) {
      auto& siblings = scopes_[scope->parent].children;
      auto it = std::ranges::find(siblings, n);
      *it = siblings.back();
      siblings.pop_back();
    }
    // Children made while the children above were disposed go too.
    for (int late : std::exchange(scopes_[n].children, {})) contain([&] { dispose(late); });
    for (int e : scopes_[n].effects) effects_[e].alive = false;
    for (int c : std::vector<int>(scopes_[n].cleanups)) contain([&] { run_cleanup(c); });
    if (fault) throw *fault;
  }

  std::optional<int> lookup(int n) const {
    for (; n >= 0 && scopes_[n].alive; n = scopes_[n].parent)
      if (scopes_[n].context) return scopes_[n].context;
    return std::nullopt;
  }

  void post(Work work, bool timer) { (timer ? timers_ : posted_).push_back(work); }
  int next_work_id() { return work_ids_++; }

  // Posted work first, in order, then every timer, in order.
  void run_work() {
    for (auto* list : {&posted_, &timers_}) {
      std::vector<Work> works = std::exchange(*list, {});
      for (const Work& work : works) perform(work);
    }
  }

  // A timer also touches its scope, gone or not: writes its signal,
  // registers a clean-up, provides a context, makes a child.
  void perform(const Work& work) {
    MScope& scope = scopes_[work.scope];
    const bool alive = scope.alive;
    log.push_back("W" + std::to_string(work.id) + (alive ? "" : " gone"));
    if (!alive && !work.timer) return;
    write(work.signal, (signals[work.signal] + 1) % 3);
    if (work.timer) {
      log.push_back("O" + std::to_string(work.scope) + "=" + std::to_string(work.id % 3));
      if (alive) {
        scope.own = work.id % 3;
        for (int e : scope.effects) effects_[e].dirty = true;
        scope.cleanups.push_back(-1 - work.id);
        scope.context = work.id;
      }
    }
    create(work.scope, false, true);
  }

 private:
  const EffectSpec& spec(const MEffect& e) { return specs_.scope(e.scope, false).effects[e.spec]; }
  bool reads(const MEffect& e, int signal) {
    const auto& r = spec(e).reads;
    return std::ranges::find(r, signal) != r.end();
  }
  int read_memo(int n) {
    MScope& scope = scopes_[n];
    int value = 0;
    for (int s : specs_.scope(n, false).memo_reads) value += signals[s];
    if (!scope.memo_computed || value != scope.memo_value) ++scope.memo_version;
    scope.memo_computed = true;
    scope.memo_value = value;
    return value;
  }

  void run(int id) {
    MEffect& e = effects_[id];
    const EffectSpec& s = spec(e);
    long sum = scopes_[e.scope].own;
    for (int signal : s.reads) sum += signals[signal];
    if (s.reads_memo) {
      sum += read_memo(e.scope);
      e.memo_seen = scopes_[e.scope].memo_version;
    }
    e.dirty = e.check = false;
    std::optional<int> context = lookup(e.scope);
    log.push_back("E" + std::to_string(id) + "=" + std::to_string(sum) + " ctx " +
                  (context ? std::to_string(*context) : "none"));
    if (effects_[id].runs++ == 0) return;
    current_.push_back(effects_[id].scope);
    struct Pop {
      std::vector<int>& stack;
      ~Pop() { stack.pop_back(); }
    } pop{current_};
    act(s.act, effects_[id].scope, id, true);
  }

  void run_cleanup(int c) {
    if (c < 0) {
      log.push_back("K" + std::to_string(-1 - c));
      return;
    }
    ++cleanup_runs[c];
    log.push_back("C" + std::to_string(c));
    act(cleanup_acts_[c], cleanup_owner_[c], c, false);
  }

  void act(const ActSpec& a, int own, int id, bool effect) {
    const int parent = scopes_[own].parent;
    switch (a.act) {
      case Act::none:
        return;
      case Act::fault:
        if (effect && std::exchange(effects_[id].acted, true)) return;
        orv::panic((effect ? "effect " : "clean-up ") + std::to_string(id) + " fails");
      case Act::write:
        if (effect && std::exchange(effects_[id].acted, true)) return;
        write(a.signal, (signals[a.signal] + 1) % 3);
        return;
      case Act::provide_parent:
        if (parent >= 0 && scopes_[parent].alive) scopes_[parent].context = a.target % 100;
        return;
      case Act::after_turn:
        if (draining_)
          after_.emplace_back(after_ids_++, own);
        else
          run_after(after_ids_++, own);
        return;
      case Act::dispose_own:
        return dispose(own);
      case Act::dispose_parent:
        if (parent >= 0) dispose(parent);
        return;
      case Act::dispose_any:
        return dispose(pick_target(a.target, scopes_.size()));
      case Act::child_of_own:
        create(own, false, true);
        return;
      case Act::child_of_current:
        create(current_.back(), false, true);
        return;
      case Act::child_of_parent:
        if (parent >= 0) create(parent, false, true);
        return;
      case Act::lookup_own:
      case Act::lookup_parent: {
        const int from = a.act == Act::lookup_own ? own : parent;
        std::optional<int> found = from >= 0 ? lookup(from) : std::nullopt;
        log.push_back("L" + std::to_string(id) + " " + (found ? std::to_string(*found) : "none"));
        return;
      }
      case Act::post_work:
      case Act::arm_timer:
        post({next_work_id(), own, a.signal, a.act == Act::arm_timer}, a.act == Act::arm_timer);
        return;
    }
  }

  Specs& specs_;
  std::vector<MScope> scopes_;
  std::vector<MEffect> effects_;
  std::vector<ActSpec> cleanup_acts_;
  std::vector<int> cleanup_owner_;
  std::vector<int> current_;
  std::vector<Work> posted_, timers_;
  int work_ids_ = 0;
  std::vector<std::pair<int, int>> after_;  // turn-end callbacks: id, scope to dispose
  int after_ids_ = 0;
  bool draining_ = false;
};

// The same turns through the runtime.
class Real {
 public:
  // The signals live in a scope of their own, which no turn disposes.
  Real(Specs& specs, Scope test_scope, Scope signal_scope) : specs_(specs) {
    scopes_.push_back(test_scope);
    parents_.push_back(-1);
    memos_.emplace_back();
    own_.push_back(with_scope(test_scope, [] { return Signal<int>::create(0); }));
    with_scope(signal_scope, [&] {
      for (int s = 0; s < kSignals; ++s) signals_.push_back(Signal<int>::create(0));
    });
  }

  std::vector<std::string> log;
  const std::vector<Scope>& scopes() const { return scopes_; }
  bool has_work() const { return !posted_.empty() || !timers_.empty(); }

  int create(int parent, bool detached, bool nested) {
    if (scopes_.size() >= kMaxScopes) return -1;
    const int n = int(scopes_.size());
    const ScopeSpec& spec = specs_.scope(n, nested);
    Scope scope = detached ? Scope::new_detached() : Scope::new_child_of(scopes_[parent]);
    scopes_.push_back(scope);
    parents_.push_back(detached ? -1 : parent);
    memos_.emplace_back();
    if (spec.context) scope.provide_context(Ctx{*spec.context});
    with_scope(scope, [&] {
      own_.push_back(Signal<int>::create(0));
      if (!spec.memo_reads.empty()) {
        memos_[n] = Memo<int>::create([this, reads = spec.memo_reads] {
          int value = 0;
          for (int s : reads) value += signals_[s].get();
          return value;
        });
      }
      for (const EffectSpec& effect : spec.effects) {
        const int id = effects_++;
        Effect::create(
            [this, id, n, effect, runs = 0, acted = false]() mutable {
              long sum = own_[n].get();
              for (int s : effect.reads) sum += signals_[s].get();
              if (effect.reads_memo) sum += memos_[n]->get();
              std::shared_ptr<Ctx> context = Scope::current().use_context<Ctx>();
              log.push_back("E" + std::to_string(id) + "=" + std::to_string(sum) + " ctx " +
                            (context ? std::to_string(context->value) : "none"));
              if (runs++ == 0) return;
              const bool once = effect.act.act == Act::fault || effect.act.act == Act::write;
              if (once && std::exchange(acted, true)) return;
              act(effect.act, n, id, true);
            },
            effect.order);
      }
    });
    for (const ActSpec& cleanup : spec.cleanups) {
      const int id = cleanups_++;
      scope.on_cleanup([this, id, n, cleanup] {
        log.push_back("C" + std::to_string(id));
        act(cleanup, n, id, false);
      });
    }
    return n;
  }

  void write(int signal, int value) {
    log.push_back("S" + std::to_string(signal) + "=" + std::to_string(value));
    signals_[signal].set(value);
  }

  void write_all_again() {
    for (int s = 0; s < kSignals; ++s) write(s, signals_[s].get_untracked());
  }

  void run_work() {
    for (OneShot& work : std::exchange(posted_, {})) work();
    // One handle runs every due entry of the thread, in the order armed.
    std::vector<TimerHandle> timers = std::exchange(timers_, {});
    if (!timers.empty()) timers.front()();
  }

 private:
  void act(const ActSpec& a, int own, int id, bool effect) {
    const int parent = parents_[own];
    switch (a.act) {
      case Act::none:
        return;
      case Act::fault:
        orv::panic((effect ? "effect " : "clean-up ") + std::to_string(id) + " fails");
      case Act::write:
        write(a.signal, (signals_[a.signal].get_untracked() + 1) % 3);
        return;
      case Act::provide_parent:
        if (parent >= 0) scopes_[parent].provide_context(Ctx{a.target % 100});
        return;
      case Act::after_turn: {
        auto after = [this, id = after_ids_++, own] {
          log.push_back("A" + std::to_string(id));
          scopes_[own].dispose();
        };
        if (auto now = run_after_turn(std::move(after))) (*now)();
        return;
      }
      case Act::dispose_own:
        return scopes_[own].dispose();
      case Act::dispose_parent:
        if (parent >= 0) scopes_[parent].dispose();
        return;
      case Act::dispose_any:
        return scopes_[pick_target(a.target, scopes_.size())].dispose();
      case Act::child_of_own:
        create(own, false, true);
        return;
      case Act::child_of_current: {
        auto found = std::ranges::find(scopes_, Scope::current());
        if (found != scopes_.end()) create(int(found - scopes_.begin()), false, true);
        return;
      }
      case Act::child_of_parent:
        if (parent >= 0) create(parent, false, true);
        return;
      case Act::lookup_own:
      case Act::lookup_parent: {
        const int from = a.act == Act::lookup_own ? own : parent;
        std::shared_ptr<Ctx> found = from >= 0 ? scopes_[from].use_context<Ctx>() : nullptr;
        log.push_back("L" + std::to_string(id) + " " + (found ? std::to_string(found->value) : "none"));
        return;
      }
      case Act::post_work:
      case Act::arm_timer: {
        const Work work{work_ids_++, own, a.signal, a.act == Act::arm_timer};
        // Timer entries outlive a failed case in the process-wide list.
        auto perform = [this, work, live = std::weak_ptr<int>(live_)] {
          if (live.expired()) return;
          const bool alive = scopes_[work.scope].is_alive();
          log.push_back("W" + std::to_string(work.id) + (alive ? "" : " gone"));
          if (!alive && !work.timer) return;
          write(work.signal, (signals_[work.signal].get_untracked() + 1) % 3);
          if (work.timer) {
            const Scope scope = scopes_[work.scope];
            log.push_back("O" + std::to_string(work.scope) + "=" + std::to_string(work.id % 3));
            own_[work.scope].set(work.id % 3);
            scope.on_cleanup([this, id = work.id] { log.push_back("K" + std::to_string(id)); });
            scope.provide_context(Ctx{work.id});
          }
          create(work.scope, false, true);
        };
        if (work.timer)
          timers_.push_back(set_timeout(0, perform));
        else
          posted_.push_back(perform);
        return;
      }
    }
  }

  Specs& specs_;
  std::vector<Scope> scopes_;
  std::vector<int> parents_;
  std::vector<Signal<int>> signals_;
  std::vector<std::optional<Memo<int>>> memos_;
  std::vector<Signal<int>> own_;
  int effects_ = 0, cleanups_ = 0, work_ids_ = 0, after_ids_ = 0;
  std::vector<OneShot> posted_;
  std::vector<TimerHandle> timers_;
  std::shared_ptr<int> live_ = std::make_shared<int>(0);
};

RC_GTEST_PROP(ScopeModel, LifetimesFollowThePlainModel, ()) {
  Runtime& runtime = Runtime::current();
  const std::size_t base_nodes = runtime.node_count();
  Scope test_scope = Scope::new_child_of(Scope::root());
  Scope signal_scope = Scope::new_child_of(Scope::root());
  Specs specs;
  Model model(specs, runtime.scope(test_scope.id())->depth);
  Real real(specs, test_scope, signal_scope);

  // Runs one turn in both worlds, each as the shell would: a fault that
  // reaches the top is reported, the turn state reset, and every signal
  // written again so that the effects the turn dropped catch up.
  auto turn = [&](auto&& model_step, auto&& real_step) {
    for (bool recovering = false;; recovering = true) {
      std::string model_fault, real_fault;
      try {
        if (recovering)
          for (int s = 0; s < kSignals; ++s) model.write(s, model.signals[s]);
        model_step(recovering);
        model.drain();
      } catch (const orv::Panic& fault) {
        model_fault = fault.what();
        model.reset();
      }
      try {
        with_scope(test_scope, [&] {
          if (recovering) real.write_all_again();
          real_step(recovering);
          runtime.drain();
        });
      } catch (const orv::Panic& fault) {
        real_fault = fault.what();
        runtime.reset_turn_state();
      }
      RC_ASSERT(real_fault == model_fault);
      RC_ASSERT(real.log == model.log);
      RC_ASSERT(runtime.pending().empty() == !std::exchange(model.deferred, false));
      if (model_fault.empty()) return;
    }
  };

  auto expect_structure = [&] {
    const auto& mscopes = model.scopes();
    RC_ASSERT(real.scopes().size() == mscopes.size());
    for (std::size_t n = 0; n < mscopes.size(); ++n) {
      const ScopeData* data = runtime.scope(real.scopes()[n].id());
      RC_ASSERT((data != nullptr) == mscopes[n].alive);
      if (!data) continue;
      RC_ASSERT(data->depth == mscopes[n].depth);
      std::vector<ReactiveId> children;
      for (int child : mscopes[n].children) children.push_back(real.scopes()[child].id());
      RC_ASSERT(data->children == children);
    }
    RC_ASSERT(runtime.node_count() - base_nodes == model.live_nodes());
  };

  const int turns = *rc::gen::inRange(10, 80);
  for (int t = 0; t < turns; ++t) {
    const int kind = *rc::gen::inRange(0, 6);
    const int pick = *rc::gen::inRange(0, 1000);
    const int n = int(model.scopes().size());
    switch (kind) {
      case 0:
      case 1: {
        // A child of any scope made so far (a dead one's is listed nowhere),
        // now and then a detached one.
        const bool detached = pick % 7 == 0;
        const int parent = pick % n;
        turn([&](bool again) { if (!again) model.create(parent, detached, false); },
             [&](bool again) { if (!again) real.create(parent, detached, false); });
        break;
      }
      case 2: {
        const auto writes = *rc::gen::nonEmpty(rc::gen::container<std::vector<std::pair<int, int>>>(
            rc::gen::pair(rc::gen::inRange(0, kSignals), rc::gen::inRange(0, 3))));
        turn([&](bool again) { if (!again) for (auto [s, v] : writes) model.write(s, v); },
             [&](bool again) { if (!again) for (auto [s, v] : writes) real.write(s, v); });
        break;
      }
      case 3: {
        const int target = pick_target(pick, n);
        turn([&](bool again) { if (!again) model.dispose(target); },
             [&](bool again) { if (!again) real.scopes()[target].dispose(); });
        break;
      }
      case 4:
        turn([&](bool again) { if (!again) model.run_work(); },
             [&](bool again) { if (!again) real.run_work(); });
        break;
      case 5: {
        const int from = pick % n;
        std::optional<int> expected = model.lookup(from);
        std::shared_ptr<Ctx> found = real.scopes()[from].use_context<Ctx>();
        RC_ASSERT(expected.has_value() == (found != nullptr));
        if (found) RC_ASSERT(*expected == found->value);
        RC_ASSERT(real.scopes()[from].has_context<Ctx>() == expected.has_value());
        break;
      }
    }
    expect_structure();
  }

  // Everything goes: the test's scope, then what lives outside it
  // (detached scopes, children of dead parents), until nothing is left.
  for (bool done = false; !done;) {
    done = true;
    turn([&](bool again) { if (!again) model.run_work(); }, [&](bool again) { if (!again) real.run_work(); });
    for (std::size_t n = 0; n < model.scopes().size(); ++n) {
      if (!model.scopes()[n].alive) continue;
      done = false;
      turn([&](bool again) { if (!again) model.dispose(int(n)); },
           [&](bool again) { if (!again) real.scopes()[n].dispose(); });
    }
    if (model.has_work() || real.has_work()) done = false;
  }
  expect_structure();
  for (int runs : model.cleanup_runs) RC_ASSERT(runs == 1);
  signal_scope.dispose();
  RC_ASSERT(runtime.node_count() == base_nodes);
}

}  // namespace scope_model
}  // namespace
}  // namespace orv_reactive

// Lazy memos: when they compute, what counts as a change.

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "reactive_fixture.hpp"

namespace orv_reactive::testing {
namespace {

using Memos = ReactiveTest;

TEST_F(Memos, ComputeOnlyWhenReadAfterAChange) {
  auto source = Signal<int>::create(2);
  int computes = 0;
  auto doubled = Memo<int>::create([&] {
    ++computes;
    return source.get() * 2;
  });
  EXPECT_EQ(computes, 0) << "never read, never computed";
  EXPECT_EQ(doubled.get(), 4);
  EXPECT_EQ(doubled.get(), 4);
  EXPECT_EQ(computes, 1);
  source.set(3);
  source.set(4);
  EXPECT_EQ(computes, 1) << "writes only mark";
  EXPECT_EQ(doubled.get(), 8);
  EXPECT_EQ(computes, 2);
}

TEST_F(Memos, AnEqualRecomputedValueIsNoChange) {
  auto number = Signal<int>::create(3);
  auto parity = Memo<bool>::create([&] { return number.get() % 2 == 0; });
  int label_computes = 0;
  auto label = Memo<std::string>::create([&] {
    ++label_computes;
    return std::string(parity.get() ? "even" : "odd");
  });
  int effect_runs = 0;
  Effect::create([&] {
    parity.get();
    ++effect_runs;
  });
  EXPECT_EQ(label.get(), "odd");
  std::uint64_t changed_at = rt().node(parity.id())->changed_at;

  number.set(5);
  rt().drain();
  EXPECT_EQ(label.get(), "odd");
  EXPECT_EQ(label_computes, 1) << "check found its source unchanged";
  EXPECT_EQ(effect_runs, 1);
  EXPECT_EQ(rt().node(parity.id())->changed_at, changed_at);
  EXPECT_EQ(rt().node(label.id())->state, NodeState::clean);

  number.set(6);
  rt().drain();
  EXPECT_EQ(effect_runs, 2);
  EXPECT_EQ(label.get(), "even");
}

// a feeds b and c, which both feed d: one write recomputes d once and every
// reader sees b and c from the same write.
TEST_F(Memos, DiamondsAreGlitchFree) {
  auto a = Signal<int>::create(1);
  auto b = Memo<int>::create([&] { return a.get() * 2; });
  auto c = Memo<int>::create([&] { return a.get() * 3; });
  int d_computes = 0;
  auto d = Memo<int>::create([&] {
    ++d_computes;
    return b.get() + c.get();
  });
  std::vector<int> seen;
  Effect::create([&] { seen.push_back(d.get()); });
  a.set(2);
  rt().drain();
  EXPECT_EQ(seen, (std::vector{5, 10}));
  EXPECT_EQ(d_computes, 2);
}

// A check walk that found one source changed and goes on to bring the next
// up to date keeps what it found, also when the next turns out unchanged.
TEST_F(Memos, ASourceFoundChangedIsKeptWhileTheNextIsChecked) {
  auto a_input = Signal<int>::create(0);
  auto b_input = Signal<int>::create(0);
  auto a = Memo<int>::create([&] { return a_input.get(); });
  auto b_large = Memo<bool>::create([&] { return b_input.get() > 100; });
  auto sum = Memo<int>::create([&] { return a.get() + (b_large.get() ? 1000 : 0); });
  EXPECT_EQ(sum.get(), 0);
  a_input.set(1);
  b_input.set(1);
  EXPECT_EQ(sum.get(), 1);
}

TEST_F(Memos, TwoSourcesChangedInOneBatchRecomputeOnce) {
  auto first = Signal<std::string>::create("Ada");
  auto last = Signal<std::string>::create("Byron");
  int computes = 0;
  auto full = Memo<std::string>::create([&] {
    ++computes;
    return first.get() + " " + last.get();
  });
  std::vector<std::string> seen;
  Effect::create([&] { seen.push_back(full.get()); });
  batch([&] {
    first.set("Grace");
    last.set("Hopper");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"Ada Byron", "Grace Hopper"}));
  EXPECT_EQ(computes, 2);
}

TEST_F(Memos, AReaderHoldingTheOldCellKeepsTheOldValue) {
  auto source = Signal<int>::create(1);
  auto memo = Memo<std::string>::create([&] { return std::to_string(source.get() * 10); });
  EXPECT_EQ(memo.get(), "10");
  Rc<ValueCell> old_cell(rt().node(memo.id())->value.cell());
  source.set(2);
  EXPECT_EQ(memo.get(), "20");
  EXPECT_EQ(*cell_value<std::string>(*old_cell), "10");
  EXPECT_NE(rt().node(memo.id())->value.cell(), old_cell.get());
}

TEST_F(Memos, WithReadsTheValueInPlace) {
  struct Counted {
    int value;
    int* copies;
    Counted(int v, int* c) : value(v), copies(c) {}
    Counted(const Counted& other) : value(other.value), copies(other.copies) { ++*copies; }
    Counted(Counted&&) = default;
    Counted& operator=(Counted&&) = default;
    bool operator==(const Counted& other) const { return value == other.value; }
  };
  int copies = 0;
  auto source = Signal<int>::create(1);
  auto memo = Memo<Counted>::create([&] { return Counted(source.get(), &copies); });
  auto value_of = [](const Counted& counted) { return counted.value; };
  EXPECT_EQ(memo.with(value_of), 1);
  memo.with([&](const Counted& held) {
    source.set(2);
    EXPECT_EQ(memo.with(value_of), 2) << "a read inside recomputes";
    EXPECT_EQ(held.value, 1) << "the value being read stays as it was";
  });
  EXPECT_EQ(copies, 0);
  EXPECT_EQ(memo.get().value, 2);
  EXPECT_EQ(copies, 1);
}

// A check walk computes memo after memo without putting back the reader in
// between; code of a value's own (its equality test) still runs with what
// the walk started with observing, so its reads subscribe no memo.
TEST_F(Memos, AnEqualityTestInACheckWalkSubscribesNoMemo) {
  struct Probed {
    int value;
    Signal<int> probe;
    bool operator==(const Probed& other) const {
      (void)probe.get();
      return value == other.value;
    }
  };
  auto source = Signal<int>::create(0);
  auto probe = Signal<int>::create(0);
  int bottom_computes = 0;
  auto bottom = Memo<int>::create([&] {
    ++bottom_computes;
    return source.get();
  });
  auto middle = Memo<Probed>::create([&] { return Probed{bottom.get() / 2, probe}; });
  auto top = Memo<int>::create([&] { return middle.get().value; });
  EXPECT_EQ(top.get(), 0);
  source.set(2);
  EXPECT_EQ(top.get(), 1) << "the walk compared and stored the new value";
  probe.set(1);
  EXPECT_EQ(top.get(), 1);
  EXPECT_EQ(bottom_computes, 2) << "the probe read by the equality test is no source of the walk's memos";
  EXPECT_EQ(rt().node(probe.id())->subscribers.size(), 0u);
}

// A memo's check finds its signal unchanged, then a memo it goes on to check
// writes that signal while computing: the write marks the memo dirty, and the
// check computes it instead of setting it clean with the old value.
TEST_F(Memos, ASignalWrittenDuringACheckIsSeenByTheMemoChecking) {
  auto number = Signal<int>::create(0);
  auto trigger = Signal<int>::create(0);
  auto writer = Memo<int>::create([&] {
    if (trigger.get() == 1) number.set(5);
    return 0;
  });
  auto sum = Memo<int>::create([&] { return number.get() + writer.get(); });
  EXPECT_EQ(sum.get(), 0);
  trigger.set(1);
  EXPECT_EQ(sum.get(), 5);
  EXPECT_EQ(rt().node(sum.id())->state, NodeState::clean);
}

// `mirror` reads the signal `written`, and `writer`, once `trigger` moved,
// writes it from its computation.
struct MirrorOfAWrittenSignal {
  Signal<int> written = Signal<int>::create(0);
  Memo<int> mirror = Memo<int>::create([this] { return written.get(); });
  Signal<int> trigger = Signal<int>::create(0);
  // Unchanged by its computes; each after `trigger` moved writes.
  Memo<int> writer = Memo<int>::create([this] {
    if (const int value = trigger.get(); value != 0) written.set(value * 10);
    return 0;
  });
};

// A check walk that finds `mirror` current and unchanged, then goes on to a
// source whose computation writes the signal `mirror` reads: the write leaves
// `mirror` to compute again behind a scan that has passed it. The memo
// checking, and each reader checked through it, must still see the write,
// and every later write too.
struct WrittenBehindTheScan : MirrorOfAWrittenSignal {
  Memo<int> other = Memo<int>::create([] { return 0; });
};

TEST_F(Memos, AWriteBehindACheckWalksScanIsSeen) {
  using Graph = WrittenBehindTheScan;
  // A second reader of the writer keeps marking from listing a chain, whose
  // read would compute the writer before any scan.
  const auto shared = [](Graph& g) { Memo<int>::create([&g] { return g.writer.get(); }).get(); };
  struct Case {
    const char* name;
    std::function<Memo<int>(Graph&)> reader;
  };
  const Case cases[] = {
      {"the writer's one reader, along the chain marking listed",
       [](Graph& g) { return Memo<int>::create([&g] { return g.mirror.get() + g.writer.get(); }); }},
      {"passed by the scan of the writer's reader",
       [&](Graph& g) {
         shared(g);
         return Memo<int>::create([&g] { return g.mirror.get() + g.writer.get(); });
       }},
      {"passed by a scan further down, the writer reached down a chain",
       [&](Graph& g) {
         shared(g);
         auto middle = Memo<int>::create([&g] { return g.writer.get(); });
         return Memo<int>::create([&g, middle] { return g.mirror.get() + middle.get(); });
       }},
      {"passed by a scan further down, the writer reached through a scan",
       [&](Graph& g) {
         shared(g);
         auto middle = Memo<int>::create([&g] { return g.other.get() + g.writer.get(); });
         return Memo<int>::create([&g, middle] { return g.mirror.get() + middle.get(); });
       }},
      {"passed by the scan of the writer's reader, the write marking along a listed chain",
       [&](Graph& g) {
         shared(g);
         auto middle = Memo<int>::create([&g] { return g.mirror.get(); });
         auto reader = Memo<int>::create([&g, middle] { return middle.get() + g.writer.get(); });
         // Lists the chain from `mirror` to the reader.
         reader.get();
         g.written.set(1);
         reader.get();
         return reader;
       }},
      {"passed by the scan of the writer's reader, read by another memo",
       [&](Graph& g) {
         shared(g);
         auto middle = Memo<int>::create([&g] { return g.mirror.get() + g.writer.get(); });
         return Memo<int>::create([middle] { return middle.get() + 1; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graph g;
    Memo<int> reader = c.reader(g);
    const int offset = reader.get() - g.written.get_untracked();
    g.trigger.set(1);
    const int read = reader.get();
    EXPECT_EQ(g.written.get_untracked(), 10) << "the walk ran the writer";
    EXPECT_EQ(read, 10 + offset);
    g.written.set(11);
    EXPECT_EQ(reader.get(), 11 + offset) << "a later write still reaches it";
  }
}

// An effect's check that passed a source is told of the write the same way:
// it is queued again, and its next take finds the change.
TEST_F(Memos, AWriteBehindAnEffectsCheckIsSeen) {
  WrittenBehindTheScan g;
  auto reader = Memo<int>::create([&g] { return g.mirror.get() + g.writer.get(); });
  std::vector<int> direct, through_memo;
  Effect::create([&] {
    direct.push_back(g.mirror.get());
    g.writer.get();
  });
  Effect::create([&] { through_memo.push_back(reader.get()); });
  g.trigger.set(1);
  rt().drain();
  g.written.set(11);
  rt().drain();
  EXPECT_EQ(direct, (std::vector{0, 10, 11}));
  EXPECT_EQ(through_memo, (std::vector{0, 10, 11}));
}

// Two memos of one walk that write each other's signal with a new value at
// every compute send the walk's scan back each time: the walk stops going
// back after a while instead of going round for ever, and later writes
// still reach its memos.
TEST_F(Memos, AWriteCycleWithinOneWalkEnds) {
  auto forward = Signal<int>::create(0);
  auto back = Signal<int>::create(0);
  auto writing = Signal<bool>::create(false);
  int computes = 0;
  // Throws rather than hang, should the walk not end.
  const auto count = [&] {
    if (++computes > 10'000) throw std::runtime_error("the walk does not end");
  };
  auto first = Memo<int>::create([&] {
    count();
    const int value = forward.get();
    if (writing.get_untracked()) back.set(value + 1);
    return value;
  });
  auto second = Memo<int>::create([&] {
    count();
    const int value = back.get();
    if (writing.get()) forward.set(value + 1);
    return 0;
  });
  auto reader = Memo<int>::create([&] { return first.get() + second.get(); });
  EXPECT_EQ(reader.get(), 0);
  writing.set(true);
  computes = 0;
  EXPECT_NO_THROW(reader.get());
  EXPECT_LT(computes, 500);
  batch([&] {
    writing.set(false);
    forward.set(3);
  });
  EXPECT_EQ(reader.get(), 3);
}

// A memo computing reads `mirror`, then a source whose computation writes
// the signal `mirror` reads: the write leaves `mirror` to compute again
// after the memo has read it. The memo must not settle on the value from
// before the write, and every later write must still reach it and its
// readers.
struct WrittenWhileComputing : MirrorOfAWrittenSignal {
  // Opens the read of `writer` once `trigger` moved, so that a memo reading
  // through it computes in state check and meets `writer` only then.
  Memo<int> gate = Memo<int>::create([this] { return trigger.get(); });
};

TEST_F(Memos, AWriteReachingAComputingMemoIsSeen) {
  using Graph = WrittenWhileComputing;
  // Read first, `trigger` leaves the memo dirty.
  const auto dirty = [](Graph& g) {
    return Memo<int>::create([&g] {
      g.trigger.get();
      return g.mirror.get() + g.writer.get();
    });
  };
  const auto checked = [](Graph& g) {
    return Memo<int>::create([&g] {
      const int value = g.mirror.get();
      return g.gate.get() != 0 ? value + g.writer.get() : value;
    });
  };
  // Answers how to read the memo's final value, and the values its reading
  // effect ran with, if any.
  struct Reading {
    std::function<int()> read;
    std::shared_ptr<std::vector<int>> runs;
  };
  const auto read_by_effect = [](std::function<int()> read_memo, bool reads_trigger_first, Graph& g) {
    auto runs = std::make_shared<std::vector<int>>();
    Effect::create([=, &g] {
      if (reads_trigger_first) g.trigger.get();
      runs->push_back(read_memo());
    });
    return Reading{[runs] {
                     Runtime::current().drain();
                     return runs->back();
                   },
                   runs};
  };
  struct Case {
    const char* name;
    std::function<Reading(Graph&)> reading;
  };
  const Case cases[] = {
      {"dirty, at the top of the walk",
       [&](Graph& g) {
         auto memo = dirty(g);
         return Reading{[memo] { return memo.get(); }, nullptr};
       }},
      {"in check, at the top of the walk",
       [&](Graph& g) {
         auto memo = checked(g);
         return Reading{[memo] { return memo.get(); }, nullptr};
       }},
      {"dirty, below another memo in the walk",
       [&](Graph& g) {
         auto memo = dirty(g);
         auto top = Memo<int>::create([memo] { return memo.get() + 1; });
         return Reading{[top] { return top.get() - 1; }, nullptr};
       }},
      {"in check, below another memo in the walk",
       [&](Graph& g) {
         auto memo = checked(g);
         auto top = Memo<int>::create([memo] { return memo.get() + 1; });
         return Reading{[top] { return top.get() - 1; }, nullptr};
       }},
      {"computed along the chain marking listed",
       [&](Graph& g) {
         // One source until `trigger` moves, so that the chain computes it.
         auto memo = Memo<int>::create([&g] {
           const int open = g.gate.get();
           return open != 0 ? g.mirror.get() + g.writer.get() : 0;
         });
         auto top = Memo<int>::create([memo] { return memo.get() + 1; });
         return Reading{[top] { return top.get() - 1; }, nullptr};
       }},
      {"reading the signal written itself",
       [&](Graph& g) {
         auto memo = Memo<int>::create([&g] {
           g.trigger.get();
           return g.written.get() + g.writer.get();
         });
         return Reading{[memo] { return memo.get(); }, nullptr};
       }},
      {"read by an effect's check",
       [&](Graph& g) {
         auto memo = dirty(g);
         return read_by_effect([memo] { return memo.get(); }, false, g);
       }},
      {"read by an effect's run",
       [&](Graph& g) {
         auto memo = dirty(g);
         return read_by_effect([memo] { return memo.get(); }, true, g);
       }},
      {"read by an effect through another memo",
       [&](Graph& g) {
         auto memo = checked(g);
         auto top = Memo<int>::create([memo] { return memo.get() + 1; });
         return read_by_effect([top] { return top.get() - 1; }, true, g);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graph g;
    const Reading reading = c.reading(g);
    EXPECT_EQ(reading.read(), 0);
    g.trigger.set(1);
    EXPECT_EQ(reading.read(), 10) << "the value after the write";
    EXPECT_EQ(g.written.get_untracked(), 10) << "the walk ran the writer";
    g.written.set(11);
    EXPECT_EQ(reading.read(), 11) << "a later write still reaches it";
    if (reading.runs) {
      EXPECT_EQ(*reading.runs, (std::vector{0, 10, 11}));
    }
  }
}

// A memo left stale by a fault computes from clean: the write behind its
// read reaches it all the same.
TEST_F(Memos, AWriteReachingAStaleMemoComputingIsSeen) {
  WrittenWhileComputing g;
  auto poke = Signal<int>::create(0);
  bool fail = false;
  auto memo = Memo<int>::create([&] {
    poke.get();
    if (fail) throw std::runtime_error("fault");
    const int value = g.mirror.get();
    return g.trigger.get_untracked() != 0 ? value + g.writer.get() : value;
  });
  EXPECT_EQ(memo.get(), 0);
  fail = true;
  poke.set(1);
  EXPECT_THROW(memo.get(), std::runtime_error);
  fail = false;
  g.trigger.set(1);  // marks `writer` alone, which the memo does not read yet
  EXPECT_EQ(memo.get(), 10);
  g.written.set(11);
  EXPECT_EQ(memo.get(), 11);
}

// A stale memo computing from clean along a chain that marking listed
// before: its own write behind its read goes down the listed chain, and
// must reach it there as it would off the list.
TEST_F(Memos, AWriteDownAListedChainReachesAStaleMemoComputing) {
  auto number = Signal<int>::create(0);
  auto first = Memo<int>::create([&] { return number.get(); });
  bool fail = false, writing = false;
  auto middle = Memo<int>::create([&] {
    const int value = first.get();
    if (fail) throw std::runtime_error("fault");
    if (writing && value < 5) number.set(value + 1);
    return value;
  });
  auto last = Memo<int>::create([&] { return middle.get(); });
  EXPECT_EQ(last.get(), 0);
  fail = true;
  number.set(1);  // lists the chain from `first` to `last`
  EXPECT_THROW(last.get(), std::runtime_error);
  fail = false;
  writing = true;
  EXPECT_EQ(last.get(), 5);
  EXPECT_EQ(number.get_untracked(), 5);
  writing = false;
  number.set(7);
  EXPECT_EQ(last.get(), 7) << "a later write still reaches it";
}

// A memo that reads a signal and then writes it, as one clamping its own
// input does, computes again at once from the value it wrote, however it is
// read: settled on the value it read first, it would answer that until the
// signal's next write. Its readers see the written value alone, except an
// effect that read the signal itself, which runs again for the write.
TEST_F(Memos, AMemoWritingASignalItReadAnswersTheWrittenValue) {
  struct Graph {
    Signal<int> input = Signal<int>::create(0);
    int computes = 0;
    Memo<int> clamped = Memo<int>::create([this] {
      ++computes;
      const int value = input.get();
      if (value > 5) input.set(5);
      return value;
    });
    // A chain of one reader each, which marking lists.
    Memo<int> second = Memo<int>::create([this] { return clamped.get(); });
    Memo<int> third = Memo<int>::create([this] { return second.get(); });
    std::vector<int> runs;
  };
  struct Case {
    const char* name;
    std::function<std::function<int()>(Graph&)> reader;
    std::vector<int> runs;
  };
  const auto by_effect = [](Graph& g, std::function<int()> read) -> std::function<int()> {
    Effect::create([&g, read] { g.runs.push_back(read()); });
    return [&g] {
      Runtime::current().drain();
      return g.runs.back();
    };
  };
  const Case cases[] = {
      {"read at the top", [](Graph& g) { return [&g] { return g.clamped.get(); }; }, {}},
      {"read down a chain", [](Graph& g) { return [&g] { return g.third.get(); }; }, {}},
      {"read untracked down a chain",
       [](Graph& g) { return [&g] { return untrack([&g] { return g.third.get(); }); }; },
       {}},
      {"read by a memo beside the signal",
       [](Graph& g) {
         auto top = Memo<int>::create([&g] { return g.input.get() * 0 + g.third.get(); });
         return [top] { return top.get(); };
       },
       {}},
      {"read by a memo over a diamond",
       [](Graph& g) {
         auto top = Memo<int>::create([&g] { return g.third.get() + g.second.get(); });
         return [top] { return top.get() / 2; };
       },
       {}},
      {"read by an effect", [&](Graph& g) { return by_effect(g, [&g] { return g.clamped.get(); }); },
       {0, 5, 3, 5}},
      {"read by an effect down a chain",
       [&](Graph& g) { return by_effect(g, [&g] { return g.third.get(); }); },
       {0, 5, 3, 5}},
      {"read by an effect that read the signal first",
       [&](Graph& g) {
         return by_effect(g, [&g] {
           g.input.get();
           return g.third.get();
         });
       },
       {0, 5, 5, 3, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graph g;
    const std::function<int()> read = c.reader(g);
    EXPECT_EQ(read(), 0);
    g.computes = 0;
    g.input.set(9);
    EXPECT_EQ(read(), 5);
    EXPECT_EQ(g.input.get_untracked(), 5);
    EXPECT_EQ(g.computes, 2) << "once from the value read, once from the value written";
    EXPECT_EQ(g.clamped.get(), 5);
    g.input.set(3);
    EXPECT_EQ(read(), 3) << "a later write still reaches it";
    g.input.set(7);
    EXPECT_EQ(read(), 5);
    EXPECT_EQ(g.runs, c.runs);
  }
}

// A memo that writes, with a new value each time, a signal it has read
// would compute again for ever: it stops within the walk's bound, stale,
// and a later write still reaches it once it writes no more.
TEST_F(Memos, AMemoWritingWhatItReadEnds) {
  auto number = Signal<int>::create(0);
  bool writing = false;
  int computes = 0;
  auto memo = Memo<int>::create([&] {
    // Throws rather than hang, should the walk not end.
    if (++computes > 10'000) throw std::runtime_error("the walk does not end");
    const int value = number.get();
    if (writing) number.set(value + 1);
    return value;
  });
  std::vector<int> runs;
  Effect::create([&] { runs.push_back(memo.get()); });
  writing = true;
  computes = 0;
  number.set(1);
  EXPECT_NO_THROW(rt().drain());
  EXPECT_LT(computes, 500);
  writing = false;
  number.set(-1);
  rt().drain();
  EXPECT_EQ(memo.get(), -1);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back(), -1);
}

// A compute that finds its value unchanged and a change right after it must
// not share a stamp: the change would then count as no later than the
// compute, and the memo reading it would keep its old value for good. Here
// the change comes from the compute's own write behind its read, which has
// it compute again at once; a source computed again unchanged after that is
// no change.
TEST_F(Memos, ASourceChangingRightAfterAnUnchangedComputeIsSeen) {
  auto number = Signal<int>::create(0);
  auto rest = Memo<int>::create([&] { return number.get() % 3; });
  int computes = 0;
  auto reader = Memo<int>::create([&] {
    ++computes;
    const int value = rest.get();
    // Leaves `rest` to compute again behind this read.
    if (value == 1) untrack([&] { number.set(2); });
    return value == 2 ? 7 : 0;
  });
  const auto read = [](const Memo<int>& memo) { return untrack([&] { return memo.get(); }); };
  EXPECT_EQ(read(reader), 0);
  number.set(1);
  EXPECT_EQ(read(reader), 7);
  EXPECT_EQ(read(rest), 2);
  EXPECT_EQ(computes, 3);
  number.set(5);  // `rest` stays 2
  EXPECT_EQ(read(reader), 7);
  EXPECT_EQ(computes, 3);
}

TEST_F(Memos, FaultsNameTheMemo) {
  Scope inner = Scope::new_child();
  SourceLocation here = SourceLocation::current();
  auto memo = with_scope(inner, [&] { return Memo<int>::create([] { return 1; }, here); });
  EXPECT_EQ(memo.get(), 1);
  auto as_text = Memo<std::string>::from_id(memo.id(), here);
  EXPECT_EQ(fault_of([&] { as_text.get(); }), "orv-reactive: memo type mismatch");
  inner.dispose();
  EXPECT_EQ(fault_of([&] { memo.get(); }),
            "orv-reactive: read of disposed Memo created at " + format_location(here));
}

TEST_F(Memos, AFaultingComputationLeavesTheMemoDirtyAndTheRuntimeBalanced) {
  auto source = Signal<int>::create(0);
  auto memo = Memo<int>::create([&] {
    if (source.get() == 1) orv::panic("bad input");
    return source.get();
  });
  EXPECT_EQ(memo.get(), 0);
  source.set(1);
  EXPECT_EQ(fault_of([&] { memo.get(); }), "bad input");
  EXPECT_EQ(rt().observer_depth(), 0u);
  EXPECT_EQ(rt().current_scope(), scope().id());
  source.set(2);
  EXPECT_EQ(memo.get(), 2);
}

// An effect body that reads a memo, catches the fault of its computation
// and goes on with a fallback, still hears of the memo's next change: on
// the memo's first compute, and on one the body sets off as it runs for a
// change of its own signal.
TEST_F(Memos, AnEffectCatchingAMemosFaultHearsOfItsNextChange) {
  for (const bool first_compute : {true, false}) {
    SCOPED_TRACE(first_compute ? "first compute" : "recompute");
    auto input = Signal<int>::create(first_compute ? 1 : 0);
    auto own = Signal<int>::create(0);
    auto parsed = Memo<int>::create([&] {
      if (input.get() == 1) orv::panic("bad input");
      return input.get() * 10;
    });
    std::vector<int> seen;
    Effect::create([&] {
      own.get();
      seen.push_back(fault_of([&] { seen.push_back(parsed.get()); }).empty() ? 0 : -1);
    });
    if (!first_compute) {
      // The memo is read only when the effect runs, after both changed.
      batch([&] {
        input.set(1);
        own.set(1);
      });
    }
    input.set(2);
    rt().drain();
    EXPECT_EQ(seen, first_compute ? (std::vector{-1, 20, 0}) : (std::vector{0, 0, -1, 20, 0}));
  }
}

// An effect body that caught a memo's fault runs again once the memo
// computes, even when the memo answers the value it had before the fault:
// the body has not seen that value since; after that compute an equal value
// is no change again. So too when the fault reached it through another memo.
TEST_F(Memos, AnEffectThatCaughtAFaultHearsOfTheOldValueComingBack) {
  for (const bool through_memo : {false, true}) {
    SCOPED_TRACE(through_memo ? "through a memo" : "direct");
    auto input = Signal<int>::create(0);
    auto own = Signal<int>::create(0);
    auto parsed = Memo<int>::create([&] {
      if (input.get() == 1) orv::panic("bad input");
      return input.get() == 2 ? 0 : input.get();
    });
    auto shown = Memo<int>::create([&] { return parsed.get() + 1; });
    std::vector<int> seen;
    Effect::create([&] {
      own.get();
      auto read = [&] { seen.push_back(through_memo ? shown.get() - 1 : parsed.get()); };
      if (!fault_of(read).empty()) seen.push_back(-1);
    });
    // The effect runs for its own signal and meets the fault in its body.
    batch([&] {
      input.set(1);
      own.set(1);
    });
    input.set(2);
    rt().drain();
    EXPECT_EQ(seen, (std::vector{0, -1, 0}));
    // That compute settles the memo: an equal value is no change again.
    input.set(0);
    rt().drain();
    EXPECT_EQ(seen, (std::vector{0, -1, 0}));
  }
}

// Far deeper than the call stack would allow if checking a memo recursed
// once per memo of the chain.
TEST_F(Memos, ALongChainIsCheckedWithoutDeepRecursion) {
  constexpr int kLength = 200'000;
  auto source = Signal<int>::create(0);
  std::vector<Memo<int>> chain{Memo<int>::create([&] { return source.get(); })};
  int computes = 0;
  for (int i = 1; i < kLength; ++i) {
    Memo<int> previous = chain.back();
    chain.push_back(Memo<int>::create([previous, &computes] {
      ++computes;
      return previous.get() + 1;
    }));
    chain.back().get();  // each computes on top of a current one
  }
  source.set(1);
  EXPECT_EQ(chain.back().get(), kLength);
  source.set(1);
  computes = 0;
  EXPECT_EQ(chain.back().get(), kLength);
  EXPECT_EQ(computes, 0) << "an unchanged source leaves the chain clean";
}

// A chain read at its end after a write computes from the written end up,
// each memo only when the one below changed, whichever memo was read last.
TEST_F(Memos, AChainComputesUpToTheFirstEqualValue) {
  auto source = Signal<int>::create(0);
  std::vector<int> computes(4);
  std::vector<Memo<int>> chain{Memo<int>::create([&] {
    ++computes[0];
    return source.get();
  })};
  chain.push_back(Memo<int>::create([&, below = chain[0]] {
    ++computes[1];
    return below.get() / 2;  // equal for 2 and 3
  }));
  for (int i = 2; i < 4; ++i)
    chain.push_back(Memo<int>::create([&, i, below = chain.back()] {
      ++computes[i];
      return below.get() + 1;
    }));
  EXPECT_EQ(chain[3].get(), 2);
  source.set(2);
  EXPECT_EQ(chain[3].get(), 3);
  EXPECT_EQ(computes, (std::vector<int>{2, 2, 2, 2}));
  source.set(3);
  EXPECT_EQ(chain[3].get(), 3);
  EXPECT_EQ(computes, (std::vector<int>{3, 3, 2, 2})) << "an equal value stops the chain";
  source.set(4);
  EXPECT_EQ(chain[1].get(), 2);
  EXPECT_EQ(computes, (std::vector<int>{4, 4, 2, 2})) << "a read halfway computes the half";
  EXPECT_EQ(chain[3].get(), 4);
  EXPECT_EQ(computes, (std::vector<int>{4, 4, 3, 3}));
}

// Marking lists the chain it goes down, for the next write to go along; a
// memo that reads into the chain since, with no write in between, is
// marked by that next write all the same.
TEST_F(Memos, AMemoReadingIntoAListedChainIsMarked) {
  auto source = Signal<int>::create(0);
  auto bottom = Memo<int>::create([source] { return source.get(); });
  auto top = Memo<int>::create([bottom] { return bottom.get() + 1; });
  EXPECT_EQ(top.get(), 1);
  source.set(1);
  EXPECT_EQ(top.get(), 2);
  auto branch = Memo<int>::create([bottom] { return bottom.get() * 10; });
  EXPECT_EQ(branch.get(), 10);
  source.set(2);
  EXPECT_EQ(branch.get(), 20);
  EXPECT_EQ(top.get(), 3);
}

// A write from a computation up a chain marks the chain the written signal
// feeds while the first chain still computes: that chain's read computes it
// as any other, and the first chain's next write and read still find it.
TEST_F(Memos, AChainWrittenFromAComputationUpAnotherChainComputes) {
  auto source = Signal<int>::create(0);
  auto fed = Signal<int>::create(0);
  int writing_computes = 0, written_computes = 0;
  std::vector<Memo<int>> written{Memo<int>::create([fed] { return fed.get(); })};
  for (int i = 1; i < 3; ++i)
    written.push_back(Memo<int>::create([&, below = written.back()] {
      ++written_computes;
      return below.get() + 1;
    }));
  std::vector<Memo<int>> writing{Memo<int>::create([source] { return source.get(); })};
  writing.push_back(Memo<int>::create([&, below = writing[0]] {
    const int value = below.get();
    fed.set(value * 10);
    return value;
  }));
  writing.push_back(Memo<int>::create([&, below = writing[1]] {
    ++writing_computes;
    return below.get() + 1;
  }));
  EXPECT_EQ(writing[2].get(), 1);
  EXPECT_EQ(written[2].get(), 2);
  for (int value = 1; value <= 3; ++value) {
    SCOPED_TRACE(value);
    source.set(value);
    EXPECT_EQ(writing[2].get(), value + 1);
    EXPECT_EQ(written[2].get(), value * 10 + 2);
    EXPECT_EQ(writing_computes, value + 1);
    EXPECT_EQ(written_computes, 2 * (value + 1));
  }
}

// A memo taken out of a chain after a write marked it leaves the memos
// below it unread: a read of the chain's end computes none of them.
TEST_F(Memos, AChainCutAfterAWriteComputesNothingBelowTheCut) {
  auto source = Signal<int>::create(0);
  int computes = 0;
  auto first = Memo<int>::create([&] {
    ++computes;
    return source.get();
  });
  Scope inner = Scope::new_child();
  auto middle = with_scope(inner, [&] { return Memo<int>::create([first] { return first.get() + 1; }); });
  auto last = Memo<int>::create([middle] { return middle.get() + 1; });
  EXPECT_EQ(last.get(), 2);
  source.set(5);
  inner.dispose();
  EXPECT_EQ(last.get(), 2) << "nothing it still reads changed";
  EXPECT_EQ(computes, 1) << "nothing reads the first memo any more";
}

// A computation that starts reading a chain it never read before checks
// that chain from inside the walk that computes it: the inner walk's frames
// go above the outer ones and leave them as they were, also when they grow
// the frame stack (a fresh thread's, so that the inner walk is its first
// deep one).
TEST_F(Memos, AWalkInsideACheckWalkLeavesTheOuterWalkIntact) {
  on_new_thread([] {
    constexpr int kOuter = 100;
    constexpr int kInner = 10'000;
    auto source = Signal<int>::create(0);
    auto use_inner = Signal<bool>::create(false);
    // Each memo computes on top of a current one, so nothing walks deep yet.
    auto chain_from = [](std::vector<Memo<int>>& chain, int length) {
      for (int i = 1; i < length; ++i) {
        Memo<int> previous = chain.back();
        chain.push_back(Memo<int>::create([previous] { return previous.get() + 1; }));
        chain.back().get();
      }
    };
    std::vector<Memo<int>> inner{Memo<int>::create([&] { return source.get(); })};
    chain_from(inner, kInner);
    std::vector<Memo<int>> outer{Memo<int>::create([&] {
      const int base = source.get() * 2;
      return use_inner.get() ? base + inner.back().get() : base;
    })};
    chain_from(outer, kOuter);
    EXPECT_EQ(outer.back().get(), kOuter - 1);
    batch([&] {
      source.set(1);
      use_inner.set(true);
    });
    EXPECT_EQ(outer.back().get(), 2 + kInner + kOuter - 1);
    source.set(2);
    EXPECT_EQ(outer.back().get(), 4 + kInner + 1 + kOuter - 1) << "the inner chain is now a source";
  });
}

// A dirty memo computes before its sources are brought up to date, so its
// read of a chain it read before walks the chain from inside its compute:
// the frames that walk needs may move the computing memo's frame (a fresh
// thread's stack of frames is small), although no link changes. The memo
// still settles, and a write behind its read still has it compute again.
TEST_F(Memos, AComputeWhoseReadsMoveTheWalksFramesSettlesAndSeesItsWrites) {
  for (const bool writes : {false, true}) {
    SCOPED_TRACE(writes ? "writing what it read" : "reading alone");
    on_new_thread([writes] {
      constexpr int kLength = 1'000;
      auto direct = Signal<int>::create(0);
      auto start = Signal<int>::create(0);
      std::vector<Memo<int>> chain{Memo<int>::create([&] { return start.get(); })};
      for (int i = 1; i < kLength; ++i) {
        Memo<int> previous = chain.back();
        chain.push_back(Memo<int>::create([previous] { return previous.get() + 1; }));
        chain.back().get();  // each computes on top of a current one
      }
      auto memo = Memo<int>::create([&] {
        const int value = direct.get();
        const int sum = value + chain.back().get();
        if (writes && value > 5) direct.set(5);
        return sum;
      });
      // Its reader's frame lies below, which the walk goes back to after.
      auto reader = Memo<int>::create([&] { return memo.get(); });
      EXPECT_EQ(reader.get(), kLength - 1);
      batch([&] {
        direct.set(9);
        start.set(1);
      });
      // A link made elsewhere, so that the chain is walked memo by memo.
      auto other = Memo<int>::create([&] { return start.get(); });
      EXPECT_EQ(other.get(), 1);
      EXPECT_EQ(reader.get(), (writes ? 5 : 9) + kLength);
      direct.set(2);
      EXPECT_EQ(reader.get(), 2 + kLength) << "a later write still reaches it";
    });
  }
}

// Reads look at the observer's next source before the arena: a handle of a
// disposed memo whose slot now holds that very source still names nothing.
TEST_F(Memos, AStaleHandleOnAReusedSlotFaultsEvenAsTheNextSource) {
  Scope gone_scope = Scope::new_child();
  Memo<int> gone = with_scope(gone_scope, [] { return Memo<int>::create([] { return 1; }); });
  EXPECT_EQ(gone.get(), 1);
  gone_scope.dispose();
  auto reused = Memo<int>::create([] { return 2; });
  ASSERT_EQ(reused.id().index, gone.id().index) << "the fixture needs the slot reused";
  auto read_gone = Signal<bool>::create(false);
  auto reader = Memo<int>::create([&] { return read_gone.get() ? gone.get() : reused.get(); });
  EXPECT_EQ(reader.get(), 2);
  read_gone.set(true);
  EXPECT_EQ(fault_of([&] { reader.get(); }), fault_of([&] { gone.get(); }));
  EXPECT_NE(fault_of([&] { gone.get(); }), "");
}

// A fault from a memo computed deep inside another memo's check leaves the
// check balanced: the next read after a good write checks and computes again.
TEST_F(Memos, AFaultDuringACheckLeavesTheChainUsable) {
  auto source = Signal<int>::create(0);
  auto bottom = Memo<int>::create([&] {
    if (source.get() == 1) orv::panic("bad input");
    return source.get();
  });
  auto parity = Memo<int>::create([&] { return bottom.get() % 2; });
  int top_computes = 0;
  auto top = Memo<int>::create([&] {
    ++top_computes;
    return parity.get() + 10;
  });
  EXPECT_EQ(top.get(), 10);
  source.set(1);
  EXPECT_EQ(fault_of([&] { top.get(); }), "bad input");
  EXPECT_EQ(rt().observer_depth(), 0u);
  source.set(2);
  EXPECT_EQ(top.get(), 10);
  EXPECT_EQ(top_computes, 1) << "parity stayed 0: top is checked clean, not recomputed";
  source.set(3);
  EXPECT_EQ(top.get(), 11);
  EXPECT_EQ(top_computes, 2);
}

// A fault that goes away by itself, with no write: every memo above the one
// that faulted, down the chain its source's write listed, computes again on
// the next read rather than keeping the value from before the write.
TEST_F(Memos, AFaultInAListedChainLeavesTheMemosAboveToComputeAgain) {
  auto source = Signal<int>::create(0);
  bool fail = false;
  auto bottom = Memo<int>::create([&] {
    const int value = source.get();
    if (fail) orv::panic("bad input");
    return value;
  });
  auto middle = Memo<int>::create([&] { return bottom.get() + 1; });
  auto top = Memo<int>::create([&] { return middle.get() + 1; });
  EXPECT_EQ(top.get(), 2);
  fail = true;
  source.set(1);
  EXPECT_EQ(fault_of([&] { top.get(); }), "bad input");
  fail = false;
  EXPECT_EQ(top.get(), 3);
  EXPECT_EQ(middle.get(), 2);
}

// A fault anywhere in a check walk must not leave its memos marked: marking
// stops at marked nodes, so every later write would stop there too and the
// effect behind them would never run again. So too where the memo that
// faults lies inside a chain the check computes from its written end, with
// memos above it still to check.
TEST_F(Memos, AComputationFaultingInAnEffectsCheckLosesNoLaterWrite) {
  for (auto [below, above] : {std::pair{0, 0}, std::pair{1, 3}}) {
    SCOPED_TRACE(std::to_string(below) + " memos below the faulting one, " + std::to_string(above) + " above");
    auto source = Signal<int>::create(0);
    std::function<int()> input = [source] { return source.get(); };
    if (below > 0) input = [under = Memo<int>::create([source] { return source.get(); })] { return under.get(); };
    auto bottom = Memo<int>::create([input] {
      if (input() == 1) orv::panic("bad input");
      return input();
    });
    std::vector<Memo<int>> chain{bottom};
    for (int i = 0; i < above; ++i) chain.push_back(Memo<int>::create([under = chain.back()] { return under.get(); }));
    auto top = Memo<int>::create([under = chain.back()] { return under.get() * 10; });
    int seen = -1;
    Effect::create([&] { seen = top.get(); });
    source.set(1);
    EXPECT_EQ(fault_of([&] { rt().drain(); }), "bad input");
    rt().reset_turn_state();
    source.set(2);
    rt().drain();
    EXPECT_EQ(seen, 20);
  }
}

struct FaultyEquality {
  int value;
  static inline bool fault = false;
  bool operator==(const FaultyEquality& other) const {
    if (fault) orv::panic("bad comparison");
    return value == other.value;
  }
};

// The memo is stamped before its equality test runs; a fault there must not
// leave it counting as up to date with the value it had before.
TEST_F(Memos, AnEqualityTestThatFaultsLeavesTheMemoToComputeAgain) {
  auto source = Signal<int>::create(1);
  auto memo = Memo<FaultyEquality>::create([&] { return FaultyEquality{source.get()}; });
  EXPECT_EQ(memo.get().value, 1);
  source.set(2);
  FaultyEquality::fault = true;
  EXPECT_EQ(fault_of([&] { memo.get(); }), "bad comparison");
  FaultyEquality::fault = false;
  EXPECT_EQ(memo.get().value, 2);
}

// A memo that faults while a check computes it keeps no hold on itself:
// disposing it afterwards releases it, computation and all.
TEST_F(Memos, AMemoFaultingInACheckIsReleasedWhenDisposed) {
  auto source = Signal<int>::create(0);
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = token;
  Scope inner = Scope::new_child();
  Memo<int> top = with_scope(inner, [&] {
    auto bottom = Memo<int>::create([&] { return source.get(); });
    return Memo<int>::create([bottom, token = std::move(token)] {
      if (bottom.get() == 1) orv::panic("bad input");
      return bottom.get() + *token;
    });
  });
  EXPECT_EQ(top.get(), 0);
  source.set(1);
  EXPECT_EQ(fault_of([&] { top.get(); }), "bad input");
  inner.dispose();
  EXPECT_TRUE(watch.expired());
}

// The fault names where the memo in the loop was created, also when it
// took the slot of a memo disposed before.
TEST_F(Memos, ALoopFaultNamesTheMemoInAReusedSlot) {
  auto closed = Signal<bool>::create(false);
  Scope earlier = Scope::new_child();
  const ReactiveId gone = with_scope(earlier, [] { return Memo<int>::create([] { return 1; }).id(); });
  earlier.dispose();
  auto m = std::make_shared<Memo<int>>();
  *m = Memo<int>::create([closed, m = m.get()] { return closed.get() ? m->get() + 1 : 0; });
  ASSERT_EQ(m->id().index, gone.index) << "the slot the disposed memo left";
  EXPECT_EQ(m->get(), 0);
  closed.set(true);
  EXPECT_EQ(fault_of([&] { (void)m->get(); }),
            "orv-reactive: Memo created at " + format_location(m->created_at()) +
                " read its own value while computing it (directly or through the memos it reads)");
}

// A memo that needs its own value, directly or through others, faults
// naming the memo it came back to, wherever the walk finds the loop; once
// the loop is open again, every memo computes as usual.
TEST_F(Memos, AMemoReadingItselfFaultsAndComputesOnceTheLoopIsOpen) {
  struct Loop {
    Memo<int> read;
    Memo<int> named;
    int open_value;
  };
  struct Case {
    const char* name;
    // Builds the memos, which read each other once `closed` is set; a memo
    // read while still open leaves a check walk to find the loop.
    Loop (*build)(Signal<bool> closed, std::shared_ptr<Memo<int>[]> memos);
  };
  const Case cases[] = {
      {"reads itself",
       [](Signal<bool> closed, std::shared_ptr<Memo<int>[]> m) {
         m[0] = Memo<int>::create([closed, m] { return closed.get() ? m[0].get() + 1 : 0; });
         return Loop{m[0], m[0], 0};
       }},
      {"through another on its first compute",
       [](Signal<bool> closed, std::shared_ptr<Memo<int>[]> m) {
         m[0] = Memo<int>::create([closed, m] { return closed.get() ? m[1].get() + 1 : 0; });
         m[1] = Memo<int>::create([m] { return m[0].get() + 1; });
         return Loop{m[0], m[0], 0};
       }},
      {"by a check walk computing a source",
       [](Signal<bool> closed, std::shared_ptr<Memo<int>[]> m) {
         m[0] = Memo<int>::create([m] { return m[1].get() + 1; });
         m[1] = Memo<int>::create([closed, m] { return closed.get() ? m[0].get() + 1 : 0; });
         (void)m[0].get();
         return Loop{m[0], m[0], 1};
       }},
      {"by a check walk scanning a source in use",
       [](Signal<bool> closed, std::shared_ptr<Memo<int>[]> m) {
         m[0] = Memo<int>::create([m] { return m[1].get() + 1; });
         m[1] = Memo<int>::create([closed, m] { return closed.get() ? m[0].get() + 1 : 0; });
         (void)m[0].get();
         return Loop{m[1], m[1], 0};
       }},
      {"by a check walk going down a chain to a source in use",
       [](Signal<bool> closed, std::shared_ptr<Memo<int>[]> m) {
         m[0] = Memo<int>::create([m] { return m[1].get() + 1; });
         m[1] = Memo<int>::create([m] { return m[2].get() + 1; });
         m[2] = Memo<int>::create([closed, m] { return closed.get() ? m[0].get() + 1 : 0; });
         (void)m[0].get();
         return Loop{m[2], m[2], 0};
       }},
      {"by a memo computing up a chain from its written end",
       [](Signal<bool> closed, std::shared_ptr<Memo<int>[]> m) {
         m[0] = Memo<int>::create([closed] { return closed.get() ? 1 : 0; });
         m[1] = Memo<int>::create([m] { return m[0].get() != 0 ? m[2].get() + 1 : 0; });
         m[2] = Memo<int>::create([m] { return m[1].get() + 1; });
         m[3] = Memo<int>::create([m] { return m[2].get() + 1; });
         (void)m[3].get();
         return Loop{m[3], m[1], 2};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto closed = Signal<bool>::create(false);
    Loop loop = c.build(closed, std::shared_ptr<Memo<int>[]>(new Memo<int>[4]));
    closed.set(true);
    EXPECT_EQ(fault_of([&] { (void)loop.read.get(); }),
              "orv-reactive: Memo created at " + format_location(loop.named.created_at()) +
                  " read its own value while computing it (directly or through the memos it reads)");
    EXPECT_EQ(fault_of([&] { (void)loop.read.get(); }), fault_of([&] { (void)loop.read.get(); }))
        << "still a loop, still the same fault";
    closed.set(false);
    EXPECT_EQ(loop.read.get(), loop.open_value);
  }
}

// A read of a marked chain's last memo computes along the chain as listed,
// also when the walk's frames must first grow (a thread whose walks so far
// went one memo deep): frames moving are no change of links. Taken apart,
// the chain would be walked memo by memo, and the loop closed on it would
// name another of its memos than on a thread with room to spare.
TEST_F(Memos, AMarkedChainReadAsTheFramesGrowComputesAlongTheChain) {
  for (const bool warmed : {false, true}) {
    SCOPED_TRACE(warmed ? "with room for the frames" : "growing the frames");
    on_new_thread([warmed] {
      if (warmed) {
        // A walk down a chain of eight leaves room for eight frames.
        std::vector<Memo<int>> deep{Memo<int>::create([] { return 0; })};
        for (int i = 1; i < 8; ++i)
          deep.push_back(Memo<int>::create([previous = deep.back()] { return previous.get(); }));
        (void)deep.back().get();
      }
      auto closed = Signal<bool>::create(false);
      auto chain = std::make_shared<std::array<Memo<int>, 4>>();
      std::array<Memo<int>, 4>& m = *chain;
      m[0] = Memo<int>::create([closed] { return closed.get() ? 1 : 0; });
      m[1] = Memo<int>::create([chain] { return (*chain)[0].get() != 0 ? (*chain)[2].get() + 1 : 0; });
      m[2] = Memo<int>::create([chain] { return (*chain)[1].get() + 1; });
      m[3] = Memo<int>::create([chain] { return (*chain)[2].get() + 1; });
      // Each computes on top of a current one: no walk goes deeper than one.
      for (Memo<int>& memo : m) (void)memo.get();
      closed.set(true);
      EXPECT_EQ(fault_of([&] { (void)m[3].get(); }),
                "orv-reactive: Memo created at " + format_location(m[1].created_at()) +
                    " read its own value while computing it (directly or through the memos it reads)");
      closed.set(false);
      EXPECT_EQ(m[3].get(), 2);
    });
  }
}

// Not a loop: a computation that ends a batch drains the effects it woke,
// and one of them reads the memo still computing, which computes again
// beneath it.
TEST_F(Memos, AnEffectDrainedFromTheMemosOwnComputationMayReadIt) {
  auto poke = Signal<int>::create(0);
  auto source = Signal<int>::create(1);
  std::shared_ptr<Memo<int>> memo = std::make_shared<Memo<int>>();
  int computes = 0;
  *memo = Memo<int>::create([source, poke, &computes] {
    ++computes;
    const int value = source.get() * 10;
    if (computes == 1) batch([&] { poke.set(1); });
    return value;
  });
  std::vector<int> seen;
  Effect::create([poke, memo, &seen] {
    if (poke.get() == 1) seen.push_back(memo->get());
  });
  EXPECT_EQ(memo->get(), 10);
  EXPECT_EQ(seen, std::vector<int>{10});
  EXPECT_EQ(computes, 2);
}

TEST_F(Memos, ComputesUnderItsOwnerScope) {
  Scope owner = Scope::new_child();
  Scope seen;
  auto memo = with_scope(owner, [&] {
    return Memo<int>::create([&] {
      seen = Scope::current();
      return 0;
    });
  });
  memo.get();
  EXPECT_EQ(seen, owner);
}

// The first memo of a chain disposes the chain's scope while an effect's
// check walks down to it: every memo on the walk stays in place until the walk
// leaves it, nothing more computes, and the effect is left clean.
TEST_F(Memos, AChainDisposedDuringACheckWalkIsLeftSafely) {
  auto source = Signal<int>::create(0);
  Scope chain_scope = Scope::new_child();
  int computes = 0;
  auto [first, last] = with_scope(chain_scope, [&] {
    auto first = Memo<int>::create([&, chain_scope] {
      ++computes;
      int value = source.get();
      if (value == 1) chain_scope.dispose();
      return value;
    });
    auto middle = Memo<int>::create([&, first] {
      ++computes;
      return first.get() + 1;
    });
    auto last = Memo<int>::create([&, middle] {
      ++computes;
      return middle.get() + 1;
    });
    return std::pair(first, last);
  });
  int runs = 0;
  Effect::create([&, last] {
    ++runs;
    (void)last.get();
  });
  EXPECT_EQ(computes, 3);
  std::size_t nodes = rt().node_count();
  source.set(1);
  rt().drain();
  EXPECT_EQ(computes, 4) << "only the first memo computed";
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(chain_scope.is_alive());
  EXPECT_FALSE(rt().is_alive(first.id()));
  EXPECT_EQ(rt().node_count(), nodes - 3);
  source.set(2);
  rt().drain();
  EXPECT_EQ(runs, 1) << "the effect lost its source with the chain";
}

// A compute on a check walk that disposes a source the reader already
// checked moves the reader's last source into the checked part of its list.
// The reader and an effect checking the same sources must still see that
// source change.
class SourceDisposedMidCheck : public ReactiveTest {
 protected:
  Scope first_scope = Scope::new_child();
  Signal<int> first = with_scope(first_scope, [] { return Signal<int>::create(1); });
  Signal<int> dispose_first = Signal<int>::create(0);
  Signal<int> last_input = Signal<int>::create(0);
  // Unchanged by its compute, which disposes `first`.
  Memo<int> disposer = Memo<int>::create([this] {
    if (dispose_first.get() > 0) first_scope.dispose();
    return 0;
  });
  Memo<int> last = Memo<int>::create([this] { return last_input.get(); });
  // Reads `first`, `disposer` and `last`, in that order.
  int sum() const { return first.try_get().value_or(0) + disposer.get() + last.get(); }
  void write_both() {
    batch([this] {
      dispose_first.set(1);
      last_input.set(5);
    });
  }
};

TEST_F(SourceDisposedMidCheck, TheMemoStillSeesItsLastSourceChange) {
  auto reader = Memo<int>::create([this] { return sum(); });
  EXPECT_EQ(reader.get(), 1);
  write_both();
  EXPECT_EQ(reader.get(), 5);
}

TEST_F(SourceDisposedMidCheck, TheEffectStillSeesItsLastSourceChange) {
  std::vector<int> seen;
  Effect::create([&] { seen.push_back(sum()); });
  write_both();
  EXPECT_EQ(seen, (std::vector{1, 5}));
}

}  // namespace
}  // namespace orv_reactive::testing

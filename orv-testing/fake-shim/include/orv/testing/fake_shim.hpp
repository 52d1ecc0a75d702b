#pragma once
// FakeShim: a headless, deterministic implementation of every entry of
// orv_xaml.h that records each call with its arguments, answers from scripted
// values, and fires the callbacks it was handed.
//
// While a FakeShim exists, every entry of the interface lands in it (one at a
// time per process). Constructors hand out fresh handles, named "e1", "e2"…
// in the call log; windows are "w1", "w2"…. Posted work waits until the test
// runs it; delayed posts and frames run on a virtual clock.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "orv_xaml.h"

namespace orv::testing {

struct NullText {
  friend bool operator==(NullText, NullText) = default;
};
struct Pointer {
  const void* address;
  friend bool operator==(Pointer, Pointer) = default;
};
struct Callback {
  void (*fn)();  // the function pointer, type-erased
  std::type_index type;
  friend bool operator==(const Callback&, const Callback&) = default;
};

// One argument as recorded: integers (u64 context words and keys stay
// unsigned), reals, texts (a null text is not ""), pointers, callbacks and
// date records.
using FakeArg = std::variant<int64_t, uint64_t, double, std::string, NullText, Pointer, Callback,
                             OrvCivilDate>;

struct FakeCall {
  std::string entry;
  std::vector<FakeArg> args;
  // What the entry returns; set by a script, else the fake's default answer.
  std::optional<FakeArg> result;
  ElementHandle* element = nullptr;  // the first handle argument, else the handle returned
  std::optional<uint64_t> context;   // the first u64 argument

  int64_t integer(size_t i) const;
  double real(size_t i) const;
  std::optional<std::string> text(size_t i) const;
  // A pointer argument, typed as the entry declares it (outputs are written
  // through it).
  template <class T>
  T* pointer(size_t i) const {
    return static_cast<T*>(const_cast<void*>(std::get<Pointer>(args.at(i)).address));
  }
};

class FakeShim {
 public:
  FakeShim();
  ~FakeShim();
  FakeShim(const FakeShim&) = delete;
  FakeShim& operator=(const FakeShim&) = delete;

  // ---- the record
  // Each call as one line, e.g. orv_xaml_label_new("Hi", 1) or
  // orv_xaml_add_child(e1, e2).
  std::vector<std::string> log() const;
  // The lines of one entry only.
  std::vector<std::string> log(std::string_view entry) const;
  std::vector<FakeCall> calls() const;
  // The entry each call went to, in order.
  std::vector<std::string> entries() const;
  size_t count(std::string_view entry) const;
  // The latest call of an entry; fails the test when there is none.
  FakeCall last(std::string_view entry) const;
  void clear_log();

  // ---- handles
  // The handle the latest call of a constructor returned.
  ElementHandle* last_handle(std::string_view entry) const;
  std::string name_of(const void* handle) const;  // "e3", "w1", "null", "ptr"
  bool destroyed(const ElementHandle* handle) const;
  // Handles handed out and not yet given to orv_xaml_destroy_element.
  std::vector<ElementHandle*> live_handles() const;

  // ---- scripted answers
  // Every later call of `entry` returns `value` (numbers, texts, pointers).
  template <class T>
  void answer(std::string_view entry, T value) {
    set_answer(entry, to_arg(value));
  }
  // Runs for every later call of `entry`, after it is recorded: may write the
  // entry's outputs (call.pointer<T>(i)) and set call.result.
  void on(std::string_view entry, std::function<void(FakeCall&)> script);

  // ---- callbacks
  // The n-th callback argument of type Fn of the latest call of `entry`
  // (optionally: the latest call naming `element`).
  template <class Fn>
  Fn callback(std::string_view entry, size_t nth = 0, const ElementHandle* element = nullptr) const {
    return reinterpret_cast<Fn>(find_callback(entry, typeid(Fn), nth, element).callback.fn);
  }
  // Calls that callback. A callback whose first parameter is the context word
  // gets the word the registering call passed (when it passed one); one whose
  // first parameter is an element gets the registering call's element; the
  // given arguments follow.
  template <class Fn, class... A>
  auto fire(std::string_view entry, A&&... args) const {
    return fire_nth<Fn>(entry, 0, std::forward<A>(args)...);
  }
  template <class Fn, class... A>
  auto fire_nth(std::string_view entry, size_t nth, A&&... args) const {
    return invoke<Fn>(find_callback(entry, typeid(Fn), nth, nullptr), std::forward<A>(args)...);
  }
  template <class Fn, class... A>
  auto fire_on(const ElementHandle* element, std::string_view entry, A&&... args) const {
    return invoke<Fn>(find_callback(entry, typeid(Fn), 0, element), std::forward<A>(args)...);
  }

  // ---- the loop
  // Runs posted work in order, including work posted while it runs, and the
  // delayed posts that are due. Returns the number of items run.
  size_t run_posted();
  // Moves the virtual clock on, then runs what is due (delayed posts in
  // deadline order, posts in posting order).
  size_t advance_ms(uint64_t ms);
  uint64_t now_ms() const;
  size_t pending_posts() const;
  bool quit_posted() const;
  // Calls each pending frame request once with `seconds`, in context order.
  size_t run_frames(double seconds);
  size_t pending_frames() const;

  // The entries' side, not for tests: defined by the fake's entry file.
  struct Access;

 private:
  struct Registration {
    Callback callback;
    ElementHandle* element;
    std::optional<uint64_t> context;
  };
  struct Delayed {
    uint64_t due_ms;
    uint64_t sequence;
    OrvXamlPostFn fn;
    void* data;
  };

  static FakeArg to_arg(int64_t v) { return v; }
  static FakeArg to_arg(int v) { return int64_t{v}; }
  static FakeArg to_arg(double v) { return v; }
  static FakeArg to_arg(const char* v) { return std::string(v); }
  static FakeArg to_arg(std::string v) { return v; }
  static FakeArg to_arg(const void* v) { return Pointer{v}; }

  void set_answer(std::string_view entry, FakeArg value);
  Registration find_callback(std::string_view entry, std::type_index type, size_t nth,
                             const ElementHandle* element) const;

  // Arguments left off at the front are filled from the registration: the
  // context word for a callback that takes one first, else the element.
  template <class Fn, class... A>
  static auto invoke(const Registration& r, A&&... args) {
    auto fn = reinterpret_cast<Fn>(r.callback.fn);
    if constexpr (sizeof...(A) + 1 == Signature<Fn>::arity) {
      using First = typename Signature<Fn>::first;
      if constexpr (std::is_same_v<First, ElementHandle*>) {
        return fn(r.element, std::forward<A>(args)...);
      } else {
        return fn(context_of(r), std::forward<A>(args)...);
      }
    } else {
      return fn(std::forward<A>(args)...);
    }
  }
  static uint64_t context_of(const Registration& r);

  template <class Fn>
  struct Signature;
  template <class R, class... P>
  struct Signature<R (*)(P...)> {
    static constexpr size_t arity = sizeof...(P);
    using first = std::tuple_element_t<0, std::tuple<P..., void>>;
  };

  mutable std::mutex mutex_;
  std::vector<FakeCall> calls_;
  std::vector<std::string> lines_;
  std::map<std::string, FakeArg, std::less<>> answers_;
  std::map<std::string, std::function<void(FakeCall&)>, std::less<>> scripts_;
  std::vector<std::unique_ptr<uint64_t>> handles_;  // stable addresses, never reused
  std::map<const void*, std::string> names_;
  std::map<const void*, bool> destroyed_;
  std::vector<std::unique_ptr<uint64_t>> windows_;
  std::vector<std::pair<OrvXamlPostFn, void*>> posts_;
  std::vector<Delayed> delayed_;
  uint64_t post_sequence_ = 0;
  uint64_t clock_ms_ = 0;
  bool quit_ = false;
  std::map<uint64_t, OrvXamlFrameCallback> frames_;
};

}  // namespace orv::testing

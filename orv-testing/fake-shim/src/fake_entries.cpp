// Every entry of orv_xaml.h, recording into the installed FakeShim. The
// definitions are expanded from the interface's own entry list, so the fake
// cannot miss an entry or disagree with a declaration.

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fake_registry.hpp"
#include "orv/xaml_sys/entry_guard.hpp"
#include "orv/testing/fake_shim.hpp"

namespace orv::testing {

namespace {

using orv_toolkit_xaml_sys::entry_guard::FailureKind;

// Picks the FakeArg alternative from the static type, so the order of the branches matters: texts
// and function pointers are pointers too and must be caught before the general pointer case, and
// uint64_t before the other integers to stay unsigned. Texts are copied, so the record survives
// the caller's buffer.
template <class T>
FakeArg record(T value) {
  if constexpr (std::is_same_v<T, const char*>) {
    if (!value) return NullText{};
    return std::string(value);
  } else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
    return Callback{reinterpret_cast<void (*)()>(value), typeid(T)};
  } else if constexpr (std::is_pointer_v<T>) {
    return Pointer{static_cast<const void*>(value)};
  } else if constexpr (std::is_same_v<T, OrvCivilDate>) {
    return value;
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    return value;
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<int64_t>(value);
  } else {
    // Depends on T, so it stops the build only when an entry with an unsupported argument type is
    // instantiated.
    static_assert(std::is_same_v<T, double>, "an argument type the fake cannot record");
    return value;
  }
}

// Escapes a text so that a logged call stays on one line: a line feed becomes \n, and the byte
// 0x1B becomes \x1B.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that the bytes of non-ASCII UTF-8 text, 0x80 and up, do not turn negative and
  // fall under the control character test.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) out += fmt::format("\\x{:02X}", c);
        else out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Answers a working shim gives with nothing on screen, where 0 would mislead.
std::optional<FakeArg> default_answer(std::string_view entry) {
  if (entry == "orv_xaml_system_text_scale") return 1.0;
  if (entry == "orv_xaml_primary_pointer" || entry == "orv_xaml_claim_instance" ||
      entry == "orv_xaml_image_register" || entry == "orv_xaml_popover" ||
      entry == "orv_xaml_post" || entry == "orv_xaml_post_delayed") {
    return int64_t{1};
  }
  if (entry == "orv_winui_list_pinned_header" || entry == "orv_xaml_baseline") return int64_t{-1};
  // Without an answer, convert_result falls back to zero, null or an empty text.
  return std::nullopt;
}

// True only for an explicit integer 0. It sees the answer or the default, because scripts run
// after the post has been queued.
bool refused_post(std::string_view entry, const std::optional<FakeArg>& result) {
  if (entry != "orv_xaml_post" && entry != "orv_xaml_post_delayed") return false;
  const int64_t* answer = result ? std::get_if<int64_t>(&*result) : nullptr;
  return answer != nullptr && *answer == 0;
}

// Turns the recorded result into the entry's C return type. Texts and byte blocks are fresh malloc
// copies on each call, because the caller takes ownership of them.
template <class R>
R convert_result(const std::optional<FakeArg>& result) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_same_v<R, char*>) {
    const std::string* text = result ? std::get_if<std::string>(&*result) : nullptr;
    return strdup(text ? text->c_str() : "");  // callers free it
  } else if constexpr (std::is_same_v<R, uint8_t*>) {
    const std::string* bytes = result ? std::get_if<std::string>(&*result) : nullptr;
    if (!bytes) return nullptr;
    // The extra byte keeps the request above zero, as malloc(0) may return null and an empty
    // answer would then look like none.
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes->size() + 1));
    std::memcpy(copy, bytes->data(), bytes->size());
    return copy;
  } else if constexpr (std::is_pointer_v<R>) {
    if (!result) return nullptr;
    if (auto* p = std::get_if<Pointer>(&*result)) return static_cast<R>(const_cast<void*>(p->address));
    return nullptr;
  } else {
    if (!result) return R{};
    // Any of the three number kinds is cast to R, so an answer given as the int 1 also serves an
    // entry that returns double.
    if (auto* i = std::get_if<int64_t>(&*result)) return static_cast<R>(*i);
    if (auto* u = std::get_if<uint64_t>(&*result)) return static_cast<R>(*u);
    if (auto* d = std::get_if<double>(&*result)) return static_cast<R>(*d);
    ADD_FAILURE() << "a scripted answer of the wrong kind";
    return R{};
  }
}

}  // namespace

// Being nested, it reaches FakeShim's private state. fake_entry leads into call, which uses the
// other functions while it holds mutex_; they do not lock themselves.
struct FakeShim::Access {
  // Hands out a handle with a stable, never reused address and a log name.
  static void* new_token(FakeShim& fake, bool window) {
    auto& store = window ? fake.windows_ : fake.handles_;
    // The pointee is allocated on its own, so its address holds when the vector grows. Elements
    // and windows are counted apart: the third element is e3 even if windows were made in between.
    store.push_back(std::make_unique<uint64_t>(store.size() + 1));
    void* token = store.back().get();
    fake.names_[token] = fmt::format("{}{}", window ? "w" : "e", store.size());
    return token;
  }

  static std::string render(const FakeShim& fake, const FakeArg& arg) {
    struct Visitor {
      const FakeShim& fake;
      std::string operator()(int64_t v) const { return fmt::format("{}", v); }
      std::string operator()(uint64_t v) const { return fmt::format("{}", v); }
      std::string operator()(double v) const { return fmt::format("{}", v); }
      std::string operator()(const std::string& v) const { return quoted(v); }
      std::string operator()(NullText) const { return "null"; }
      std::string operator()(Pointer p) const {
        if (!p.address) return "null";
        // A lookup that adds nothing: pointers the fake did not hand out, such as output
        // parameters, print as ptr.
        auto it = fake.names_.find(p.address);
        return it == fake.names_.end() ? "ptr" : it->second;
      }
      std::string operator()(const Callback& c) const { return c.fn ? "fn" : "null"; }
      std::string operator()(OrvCivilDate d) const {
        return fmt::format("{}-{:02}-{:02}", d.year, d.month, d.day);
      }
    };
    return std::visit(Visitor{fake}, arg);
  }

  // Handles one call in a fixed order: record the arguments, choose the result, apply side
  // effects, log the line, then run the script and convert the result. All but the first and the
  // last two happen under the lock.
  template <class R, FailureKind kind, class... A>
  static R call(FakeShim& fake, std::string_view entry, A... args) {
    FakeCall call{std::string(entry), {record(args)...}, {}, nullptr, {}};
    size_t index = 0;
    std::function<void(FakeCall&)> script;
    {
      // Released before the script runs: the mutex is not recursive, so a script that calls
      // another entry would otherwise deadlock.
      std::lock_guard lock(fake.mutex_);
      // The first handle argument names the element; the first u64 is the
      // context word callbacks are fired with.
      [[maybe_unused]] auto note = [&](auto value) {
        using T = decltype(value);
        if constexpr (std::is_same_v<T, ElementHandle*>) {
          if (!call.element) call.element = value;
          check_alive(fake, entry, value);
        } else if constexpr (std::is_same_v<T, uint64_t>) {
          if (!call.context) call.context = value;
        }
      };
      (note(args), ...);
      // Zeroed before any script runs, so values that a script writes to these outputs stay.
      if constexpr (kind == FailureKind::zero_outs) {
        [[maybe_unused]] auto zero = [](auto value) {
          if constexpr (std::is_same_v<decltype(value), double*>) {
            if (value) *value = 0;
          }
        };
        (zero(args), ...);
      }
      // A scripted answer wins over everything else. It also skips handing out new handles, so
      // ElementHandle** outputs are then left as they were.
      if (auto it = fake.answers_.find(entry); it != fake.answers_.end()) {
        call.result = it->second;
      } else if constexpr (std::is_same_v<R, ElementHandle*>) {
        // Made before the output handles, so the returned one has the lowest number: e1 returned,
        // e2 in the first output.
        call.result = Pointer{new_token(fake, false)};
        if (!call.element) {
          call.element = static_cast<ElementHandle*>(
              const_cast<void*>(std::get<Pointer>(*call.result).address));
        }
        // Constructors also hand out the handles they return through outputs.
        [[maybe_unused]] auto fill = [&](auto value) {
          if constexpr (std::is_same_v<decltype(value), ElementHandle**>) {
            if (value) *value = static_cast<ElementHandle*>(new_token(fake, false));
          }
        };
        (fill(args), ...);
      } else if constexpr (std::is_same_v<R, OrvHostWindow*> || std::is_same_v<R, OrvWindow2*>) {
        call.result = Pointer{new_token(fake, true)};
      } else {
        call.result = default_answer(entry);
      }
      // A post the shim answers 0 to can never run: the caller keeps its data.
      if (!refused_post(entry, call.result)) special(fake, entry, args...);
      std::string line = fmt::format("{}(", entry);
      for (size_t i = 0; i < call.args.size(); ++i) {
        line += (i ? ", " : "") + render(fake, call.args[i]);
      }
      line += ")";
      // Only handle-like results are shown, as in orv_xaml_label_new("Hi", 1) -> e1. The line is
      // final here, so a result set later by a script does not appear in it.
      if constexpr (std::is_pointer_v<R> && !std::is_same_v<R, char*> &&
                    !std::is_same_v<R, uint8_t*>) {
        line += " -> " + render(fake, call.result.value_or(Pointer{nullptr}));
      }
      // The index is kept because calls made by the script, or by another thread, may append
      // records before the result is written back.
      index = fake.calls_.size();
      fake.calls_.push_back(call);
      fake.lines_.push_back(std::move(line));
      // Copied out under the lock, so the script may be replaced while it runs.
      if (auto it = fake.scripts_.find(entry); it != fake.scripts_.end()) script = it->second;
    }
    if (script) {
      script(call);
      std::lock_guard lock(fake.mutex_);
      // Only the result is written back; other changes the script makes to its FakeCall do not
      // reach the record.
      fake.calls_[index].result = call.result;
    }
    return convert_result<R>(call.result);
  }

  // Reports use of a released handle as a test failure, but lets the call go on. Null handles are
  // accepted.
  static void check_alive(FakeShim& fake, std::string_view entry, ElementHandle* handle) {
    if (!handle) return;
    auto it = fake.destroyed_.find(handle);
    if (it != fake.destroyed_.end() && it->second) {
      ADD_FAILURE() << entry << " called with " << fake.names_[handle]
                    << ", which orv_xaml_destroy_element already released";
    }
  }

  // What some entries do besides recording: release handles, queue work,
  // hold frame requests.
  template <class... A>
  static void special(FakeShim& fake, std::string_view entry, A... args) {
    // Fetches one argument by position. The branches below select on argument count and types at
    // compile time, because each body must compile for every entry it is instantiated with;
    // entries that share a signature are then told apart by name.
    [[maybe_unused]] auto arg = [&]<size_t i>() { return std::get<i>(std::tuple<A...>{args...}); };
    if constexpr (sizeof...(A) == 1) {
      using T = std::tuple_element_t<0, std::tuple<A...>>;
      if constexpr (std::is_same_v<T, ElementHandle*>) {
        if (entry == "orv_xaml_destroy_element" && arg.template operator()<0>()) {
          // check_alive has already reported a second release.
          fake.destroyed_[arg.template operator()<0>()] = true;
        }
      } else if constexpr (std::is_same_v<T, char*>) {
        // Texts the fake handed out come from malloc, like the real shim's.
        if (entry == "orv_xaml_c_string_free") std::free(arg.template operator()<0>());
      } else if constexpr (std::is_same_v<T, uint64_t>) {
        // Cancelling a context with no pending request does nothing.
        if (entry == "orv_xaml_cancel_frame") fake.frames_.erase(arg.template operator()<0>());
      }
    } else if constexpr (sizeof...(A) == 2) {
      using T0 = std::tuple_element_t<0, std::tuple<A...>>;
      using T1 = std::tuple_element_t<1, std::tuple<A...>>;
      // Recognised by signature alone: the function and its data are queued and not run here.
      if constexpr (std::is_same_v<T0, OrvXamlPostFn>) {
        fake.posts_.emplace_back(arg.template operator()<0>(), arg.template operator()<1>());
      } else if constexpr (std::is_same_v<T0, uint64_t> && std::is_same_v<T1, OrvXamlFrameCallback>) {
        // A second request before the frame keeps the first.
        fake.frames_.try_emplace(arg.template operator()<0>(), arg.template operator()<1>());
      }
    } else if constexpr (sizeof...(A) == 3) {
      using T1 = std::tuple_element_t<1, std::tuple<A...>>;
      if constexpr (std::is_same_v<T1, OrvXamlPostFn>) {
        // The deadline is absolute: a delay of 5 requested at clock 10 falls due at 15. The
        // sequence number keeps the posting order for equal deadlines.
        fake.delayed_.push_back({fake.clock_ms_ + arg.template operator()<0>(),
                                 fake.post_sequence_++, arg.template operator()<1>(),
                                 arg.template operator()<2>()});
      }
    } else if constexpr (sizeof...(A) == 0) {
      if (entry == "orv_xaml_post_quit") fake.quit_ = true;
    }
  }
};

namespace {

// The common body of all entries. Without an installed fake it fails the test and still returns
// the neutral value of R, so the calling code can carry on.
template <class R, FailureKind kind, class... A>
R fake_entry(std::string_view entry, A... args) {
  FakeShim* fake = current_fake_shim();
  if (!fake) {
    ADD_FAILURE() << entry << " called while no FakeShim is installed";
    return convert_result<R>(std::nullopt);
  }
  if constexpr (std::is_void_v<R>) {
    FakeShim::Access::call<R, kind>(*fake, entry, args...);
    // The loop of the fake runs what is queued, then returns: it never blocks.
    if (entry == "orv_xaml_run") fake->run_posted();
  } else {
    return FakeShim::Access::call<R, kind>(*fake, entry, args...);
  }
}

}  // namespace
}  // namespace orv::testing

// Defines one entry with C linkage. The name is also passed on as text, which is what answers,
// scripts and the name comparisons above match against.
#define ORV_FAKE_DEFINE(result, name, failure, ...)                                           \
  extern "C" result name(ORV_XAML_MAP(ORV_XAML_PARAM, __VA_ARGS__)) {                         \
    namespace t = orv::testing;                                                               \
    return t::fake_entry<result, t::FailureKind::failure>(                                    \
        #name, ORV_XAML_MAP(ORV_XAML_ARG, __VA_ARGS__));                                      \
  }
// Entries without parameters need their own form: a (void) list, and no argument after the name.
#define ORV_FAKE_DEFINE0(result, name, failure)                                               \
  extern "C" result name(void) {                                                              \
    namespace t = orv::testing;                                                               \
    return t::fake_entry<result, t::FailureKind::failure>(#name);                             \
  }
// Expands to one definition per listed entry, with the first macro for entries that have
// parameters and the second for those without.
ORV_XAML_ENTRIES(ORV_FAKE_DEFINE, ORV_FAKE_DEFINE0)

// The step generators' definitions, instantiated once for the test program:
// drawing a record of every kind through rapidcheck's combinators is heavy
// to compile, and every file including the header would otherwise pay it.

#include "step_generators.hpp"

#include <limits>
#include <numeric>
#include <optional>
#include <type_traits>
#include <utility>

#include "descriptor.hpp"

namespace orv_script_protocol::testing {

rc::Gen<std::string> text_gen() {
  // Whole characters, so every text is valid UTF-8; NUL is refused by readers.
  return rc::gen::map(
      rc::gen::container<std::vector<std::string>>(rc::gen::element<std::string>(
          "a", "Z", "0", "_", ":", "%", " ", "\"", "\\", "\n", "\t", "é", "日", "🙂", "-", "#",
          "no", "null", "1e3")),
      [](const std::vector<std::string>& pieces) {
        return std::accumulate(pieces.begin(), pieces.end(), std::string());
      });
}

rc::Gen<double> number_gen() {
  return rc::gen::oneOf(
      rc::gen::map(rc::gen::arbitrary<std::int32_t>(), [](std::int32_t n) { return n / 8.0; }),
      rc::gen::element(0.1, -0.0, 1e300, 5e-324, 1e16, 123456789.125));
}

rc::Gen<orv_json::Value> json_scalar_gen(rc::Gen<std::string> text) {
  using orv_json::Value;
  return rc::gen::oneOf(
      rc::gen::just(Value()), rc::gen::map(rc::gen::arbitrary<bool>(), [](bool b) { return Value(b); }),
      rc::gen::map(rc::gen::arbitrary<std::uint64_t>(), [](std::uint64_t n) { return Value(n); }),
      rc::gen::map(rc::gen::inRange<std::int64_t>(INT64_MIN, 0), [](std::int64_t n) { return Value(n); }),
      rc::gen::map(number_gen(), [](double f) { return Value(f); }),
      rc::gen::map(std::move(text), [](std::string s) { return Value(std::move(s)); }));
}

rc::Gen<orv_json::Value> json_gen(int depth) {
  using orv_json::Value;
  auto scalar = json_scalar_gen(text_gen());
  if (depth == 0) return scalar;
  return rc::gen::oneOf(
      scalar,
      rc::gen::map(rc::gen::container<orv_json::Array>(json_gen(depth - 1)),
                   [](orv_json::Array a) { return Value(std::move(a)); }),
      rc::gen::map(rc::gen::container<orv_json::Object>(text_gen(), json_gen(depth - 1)),
                   [](orv_json::Object o) { return Value(std::move(o)); }));
}

template <typename Form>
struct FormGen;

template <typename T>
rc::Gen<T> integer_gen() {
  return rc::gen::oneOf(rc::gen::arbitrary<T>(),
                        rc::gen::element(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

template <> struct FormGen<form::Text> { static auto gen() { return text_gen(); } };
template <> struct FormGen<form::Bool> { static auto gen() { return rc::gen::arbitrary<bool>(); } };
template <> struct FormGen<form::Number> { static auto gen() { return number_gen(); } };
template <> struct FormGen<form::U8> { static auto gen() { return integer_gen<std::uint8_t>(); } };
template <> struct FormGen<form::U32> { static auto gen() { return integer_gen<std::uint32_t>(); } };
template <> struct FormGen<form::U64> { static auto gen() { return integer_gen<std::uint64_t>(); } };
template <> struct FormGen<form::Count> { static auto gen() { return integer_gen<std::size_t>(); } };
template <> struct FormGen<form::I64> { static auto gen() { return integer_gen<std::int64_t>(); } };
template <> struct FormGen<form::MemorySize> { static auto gen() { return integer_gen<std::uint64_t>(); } };
template <> struct FormGen<form::Point> {
  static auto gen() {
    return rc::gen::build<Point>(rc::gen::set(&Point::x, number_gen()),
                                 rc::gen::set(&Point::y, number_gen()));
  }
};
template <> struct FormGen<form::Points> {
  static auto gen() { return rc::gen::container<std::vector<Point>>(FormGen<form::Point>::gen()); }
};
template <> struct FormGen<form::Texts> {
  static auto gen() { return rc::gen::container<std::vector<std::string>>(text_gen()); }
};
template <> struct FormGen<form::Args> {
  static auto gen() {
    return rc::gen::oneOf(
        rc::gen::just(std::optional<orv_json::Object>()),
        rc::gen::map(rc::gen::container<orv_json::Object>(text_gen(), json_gen(1)),
                     [](orv_json::Object o) { return std::optional<orv_json::Object>(std::move(o)); }));
  }
};
template <> struct FormGen<form::Json> { static auto gen() { return json_gen(); } };
template <> struct FormGen<form::Mode> {
  static auto gen() { return rc::gen::element(DialogMode::Native, DialogMode::Scripted); }
};
template <> struct FormGen<form::Shots> {
  static auto gen() {
    return rc::gen::element(ScreenshotPolicy::Never, ScreenshotPolicy::OnFailure,
                            ScreenshotPolicy::Always);
  }
};
template <typename F>
struct FormGen<form::Opt<F>> {
  static auto gen() {
    using T = typename F::type;
    return rc::gen::oneOf(rc::gen::just(std::optional<T>()),
                          rc::gen::map(FormGen<F>::gen(), [](T v) { return std::optional<T>(std::move(v)); }));
  }
};

// An arbitrary record of `Kind`, every field drawn from its form in the
// caller's property: drawn directly rather than through a generator of the
// record, whose combinators would be compiled once per kind for nothing.
template <typename Kind>
Kind draw_record() {
  Kind record{};
  steps::for_each_field<Kind>([&](const auto& field, auto) {
    using F = std::remove_cvref_t<decltype(field)>;
    // Small sizes keep the 69 kinds per case quick; shapes matter, not bulk.
    record.*F::member = *rc::gen::scale(0.2, FormGen<typename F::form>::gen());
    return true;
  });
  return record;
}

// One arbitrary step of each of the kinds, in kind order (call inside a property).
std::vector<Step> one_step_of_each_kind() {
  std::vector<Step> all;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (all.emplace_back(std::in_place_index<I>, draw_record<steps::KindAt<I>>()), ...);
  }(std::make_index_sequence<kStepKindCount>{});
  return all;
}

}  // namespace orv_script_protocol::testing

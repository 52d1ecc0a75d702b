#pragma once
// The descriptor of every step kind, generated from steps.def: its op name,
// its kind name for error texts and its fields (name, form, member, rule) in
// declaration order. The generic readers and the writer walk these tuples, so
// no kind has code of its own.

#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

#include "orv/script_protocol/step.hpp"

namespace orv_script_protocol::steps {

template <typename Record, typename Form, auto Member, FieldRule Rule>
struct Field {
  using form = Form;
  static constexpr auto member = Member;
  static constexpr FieldRule rule = Rule;
  std::string_view name;
};

template <typename Kind>
struct Descriptor;

#define ORV_F(name, Form, rule, ...) Field<K, Form, &K::name, FieldRule::rule>{#name},
#define ORV_KIND(Kind, op, ...)                                \
  template <>                                                  \
  struct Descriptor<Kind> {                                    \
    using K = Kind;                                            \
    static constexpr std::string_view op_name = #op;           \
    static constexpr std::string_view kind_name = #Kind;       \
    static constexpr auto fields = std::tuple{__VA_ARGS__};    \
  };
#define ORV_UNIT(Kind, op)                                     \
  template <>                                                  \
  struct Descriptor<Kind> {                                    \
    static constexpr std::string_view op_name = #op;           \
    static constexpr std::string_view kind_name = #Kind;       \
    static constexpr std::tuple<> fields{};                    \
  };
#include "orv/script_protocol/steps.def"
#undef ORV_F
#undef ORV_KIND
#undef ORV_UNIT

template <typename Kind>
inline constexpr std::size_t kFieldCount =
    std::tuple_size_v<std::remove_cvref_t<decltype(Descriptor<Kind>::fields)>>;

// Calls visit(field, index_constant) for each field in declaration order;
// stops early when visit returns false.
template <typename Kind, typename Visit>
constexpr bool for_each_field(Visit&& visit) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (visit(std::get<I>(Descriptor<Kind>::fields), std::integral_constant<std::size_t, I>{}) &&
            ...);
  }(std::make_index_sequence<kFieldCount<Kind>>{});
}

// Calls visit.template operator()<I>() for the kind index `index`, through a
// table of one function per kind.
template <typename Visit>
decltype(auto) visit_kind(std::size_t index, Visit&& visit) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
    using Result = decltype(visit.template operator()<0>());
    using Call = Result (*)(Visit&);
    static constexpr Call kCalls[] = {
        +[](Visit& v) -> Result { return v.template operator()<I>(); }...};
    return kCalls[index](visit);
  }(std::make_index_sequence<kStepKindCount>{});
}

template <std::size_t I>
using KindAt = std::variant_alternative_t<I, Step>;

}  // namespace orv_script_protocol::steps

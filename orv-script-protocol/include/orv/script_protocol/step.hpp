#pragma once
// One automation step: a tagged union of 69 kinds, each a plain record that
// owns all its values. The records are generated from steps.def, so the kind
// order, op names and fields exist in one place only.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <variant>

#include "orv/script_protocol/forms.hpp"

namespace orv_script_protocol {

// How a field is settled when absent, and whether it is written back.
enum class FieldRule : std::uint8_t {
  Required,   // absence is an error
  Default,    // absence gives the record's initial value (none for options)
  OmitFalse,  // as Default, and written only when true
  OmitNone,   // as Default, and written only when it has a value
};

namespace steps {

// The form names stand bare in steps.def.
using form::Args;
using form::Bool;
using form::Count;
using form::I64;
using form::Json;
using form::MemorySize;
using form::Mode;
using form::Modifiers;
using form::Number;
using form::Opt;
using form::Point;
using form::Points;
using form::Shots;
using form::Text;
using form::Texts;
using form::U32;
using form::U64;
using form::U8;

#define ORV_F(name, Form, rule, ...) Form::type name{__VA_ARGS__};
#define ORV_KIND(Kind, op, ...) \
  struct Kind {                 \
    __VA_ARGS__                 \
    friend bool operator==(const Kind&, const Kind&) = default; \
  };
#define ORV_UNIT(Kind, op) \
  struct Kind {            \
    friend bool operator==(const Kind&, const Kind&) = default; \
  };
#include "orv/script_protocol/steps.def"
#undef ORV_F
#undef ORV_KIND
#undef ORV_UNIT

}  // namespace steps

namespace detail {
template <typename Padded>
struct DropFirst;
template <typename First, typename... Rest>
struct DropFirst<std::variant<First, Rest...>> {
  using type = std::variant<Rest...>;
};
#define ORV_KIND(Kind, op, ...) , steps::Kind
#define ORV_UNIT(Kind, op) , steps::Kind
using PaddedStep = std::variant<std::monostate
#include "orv/script_protocol/steps.def"
                                >;
#undef ORV_KIND
#undef ORV_UNIT
}  // namespace detail

// The kind's index (std::variant::index) is its position in declaration order.
using Step = detail::DropFirst<detail::PaddedStep>::type;

inline constexpr std::size_t kStepKindCount = std::variant_size_v<Step>;
static_assert(kStepKindCount == 69);

// The 69 op names in declaration order.
std::span<const std::string_view> step_op_names();
// The op name of the step's kind ("tap"): the text of its "op" member.
std::string_view step_op_name(const Step& step);

}  // namespace orv_script_protocol

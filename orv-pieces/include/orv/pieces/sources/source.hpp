#pragma once
// Piece inputs that are either a fixed value or computed by a shared
// function object that may read signals. A build reads a source once,
// untracked, for the value it builds its node with; a binding effect then
// reads it tracked to follow the signals its function reads. Copies of a
// computed source share one function object (counted without atomics: sources
// never leave the UI thread).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "orv/reactive/rc.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/spec/color/color_ref.hpp"
#include "orv/spec/paint/paint.hpp"

namespace orv_pieces::sources {

template <class T>
class Source {
 public:
  using Function = std::function<T()>;

  Source() : value_(T{}) {}
  Source(T fixed) : value_(std::move(fixed)) {}  // NOLINT: fixed values convert
  static Source computed(Function function) {
    return Source(orv_reactive::make_rc<Shared>(std::move(function)));
  }

  bool is_computed() const { return value_.index() == 1; }

  // The computed form calls its function in the caller's tracking context:
  // a running effect subscribes to what it reads.
  T get() const {
    if (auto* fixed = std::get_if<T>(&value_)) return *fixed;
    return std::get<1>(value_)->function();
  }
  // The same read with no observer: nothing subscribes.
  T get_untracked() const {
    if (auto* fixed = std::get_if<T>(&value_)) return *fixed;
    return orv_reactive::untrack([&] { return std::get<1>(value_)->function(); });
  }

 private:
  struct Shared : orv_reactive::RcObject {
    explicit Shared(Function f) : function(std::move(f)) {}
    Function function;
  };
  explicit Source(orv_reactive::Rc<Shared> shared) : value_(std::move(shared)) {}

  std::variant<T, orv_reactive::Rc<Shared>> value_;
};

// Titles, label texts, placeholders.
class TextSource : public Source<std::string> {
 public:
  using Source<std::string>::Source;
  TextSource(Source<std::string> source) : Source<std::string>(std::move(source)) {}  // NOLINT
  TextSource(std::string_view text) : Source<std::string>(std::string(text)) {}       // NOLINT
  TextSource(const char* text) : Source<std::string>(std::string(text)) {}            // NOLINT
  static TextSource computed(Function function) {
    return TextSource(Source<std::string>::computed(std::move(function)));
  }
};

// Any piece input of type T, fixed or computed.
template <class T>
using ValueSource = Source<T>;

using NumberSource = Source<double>;
using ColorSource = Source<orv_spec::ColorRef>;
using FlagSource = Source<std::uint8_t>;
// A fill; none paints nothing.
using PaintSource = Source<std::optional<orv_spec::Paint>>;

// An image or symbol name: a string literal, kept as it is for the life of
// the program, or an owned text.
class Name {
 public:
  Name() = default;
  template <std::size_t N>
  Name(const char (&literal)[N]) : text_(std::string_view(literal, N - 1)) {}  // NOLINT
  Name(std::string owned) : text_(std::move(owned)) {}                         // NOLINT

  std::string_view view() const {
    if (auto* literal = std::get_if<std::string_view>(&text_)) return *literal;
    return std::get<std::string>(text_);
  }
  bool is_literal() const { return text_.index() == 0; }
  friend bool operator==(const Name& a, const Name& b) { return a.view() == b.view(); }

 private:
  std::variant<std::string_view, std::string> text_{std::string_view()};
};
class NameSource : public Source<Name> {
 public:
  using Source<Name>::Source;
  NameSource(Source<Name> source) : Source<Name>(std::move(source)) {}  // NOLINT
  template <std::size_t N>
  NameSource(const char (&literal)[N]) : Source<Name>(Name(literal)) {}  // NOLINT
  NameSource(std::string owned) : Source<Name>(Name(std::move(owned))) {}  // NOLINT
  static NameSource computed(Function function) {
    return NameSource(Source<Name>::computed(std::move(function)));
  }
};

}  // namespace orv_pieces::sources

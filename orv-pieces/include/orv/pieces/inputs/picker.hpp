#pragma once
// A choice of one value out of a list of labelled options, bound to a
// signal holding the chosen value. The node shows the labels and the index
// of the selection; the user's choice writes the option's value back.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::inputs {

template <class V>
struct PickerOption {
  V value;
  sources::TextSource label;
};

// The options' values and their labels' texts, in display order.
template <class V>
struct ResolvedOptions {
  std::vector<V> values;
  std::vector<std::string> labels;
};

template <class V>
struct PickerPiece {
  using Options =
      std::variant<std::vector<PickerOption<V>>, std::function<std::vector<PickerOption<V>>()>>;

  PickerPiece(Options options, orv_reactive::Signal<V> selection)
      : options(std::move(options)), selection(std::move(selection)) {}

  std::vector<std::uint64_t> aux_list;  // carried into the creation record unread
  Options options;
  orv_reactive::Signal<V> selection;
  sources::FlagSource enabled{1};
  std::uint8_t style = 0;  // 0 a menu, otherwise segmented

  // Copies a fixed list or calls the function; labels are read tracked.
  static ResolvedOptions<V> resolve_options(const Options& options);

  NodeId build(BuildCtx ctx) &&;
};

extern template struct PickerPiece<std::string>;
extern template struct PickerPiece<std::uint64_t>;

}  // namespace orv_pieces::inputs

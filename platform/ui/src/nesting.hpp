#pragma once
// Measuring, arranging and painting nest one call per tree level. A subtree
// deeper than kMaxNesting levels (far beyond any real interface, but within
// what a program can build in a loop) is neither laid out nor drawn, rather
// than running the thread out of stack.

#include "orv/base/scope_guard.hpp"

namespace orv_ui {

inline constexpr int kMaxNesting = 1024;

// Holds one level of a pass's nesting while it lives; `entered` is false
// past the limit, where the element is left alone.
class NestingLevel : public orv::LimitedDepth<int> {
 public:
  explicit NestingLevel(int& depth) : LimitedDepth(depth, kMaxNesting) {}
};

}  // namespace orv_ui

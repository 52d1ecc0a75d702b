#pragma once
// The piece operation through which automation evaluates a script in a web
// view: a piece hosting a web engine registers it for its node kind with
// piece_op_register under kWebEvalOp and receives a WebEvalCall as the
// operation's arguments.

#include <functional>
#include <string>
#include <string_view>

namespace orv_core::tables {

inline constexpr std::string_view kWebEvalOp = "orv.webview.eval";

struct WebEvalAnswer {
  bool failed = false;  // `text` is the engine's error, not the result
  std::string text;
};

struct WebEvalCall {
  std::string script;
  // Called at most once, on the UI thread (an engine that answers on
  // another thread posts the call there first), during the operation or
  // at any later time.
  std::move_only_function<void(WebEvalAnswer)> answer;
};

}  // namespace orv_core::tables

#pragma once
// A modal dialog over a window's content: a title, any content, and up to
// three buttons (primary, secondary, close). Escape and `hide` close it as
// the close button does. The answer arrives once, on a later turn of the
// loop, as a click's answer does on every platform the layer stands in for.

#include <functional>
#include <memory>
#include <string>

#include "orv/ui/element.hpp"

namespace orv_ui {

enum class DialogResult { none, primary, secondary };

struct ContentDialogOptions {
  std::string title;
  Ref<Element> content;  // may be null
  std::string primary_text, secondary_text, close_text;  // empty: no such button
};

class ContentDialog : public std::enable_shared_from_this<ContentDialog> {
 public:
  static std::shared_ptr<ContentDialog> make(ContentDialogOptions options);
  // Let go of while it shows, it closes as `hide` does but unanswered.
  ~ContentDialog();

  // Shows over `host`, a panel at the top of a window's tree, and focuses
  // the first button. False when it cannot be shown (no window, shown
  // already); `done` is then never called.
  bool show(Element& host, std::function<void(DialogResult)> done);
  // Closes with `none`; nothing once closed.
  void hide();
  bool is_showing() const { return showing_; }

  // The button for a result (`none` is the close button), or null.
  Element* button(DialogResult result) const;
  Element* overlay() const { return overlay_.get(); }
  const ContentDialogOptions& options() const { return options_; }

 private:
  explicit ContentDialog(ContentDialogOptions options) : options_(std::move(options)) {}
  void build();
  void cover(const Window& window);
  void finish(DialogResult result);
  // Takes the dialog off the window; the answer is the caller's. Answers
  // the window, unless there was none or a handler closed it meanwhile.
  Window* close();

  ContentDialogOptions options_;
  Ref<Element> overlay_, card_;
  Weak<Element> return_focus_;  // focused when the dialog opened
  Weak<Element> host_;          // while showing
  HandlerToken host_resized_ = 0;
  Ref<Element> buttons_[3];  // primary, secondary, close
  std::function<void(DialogResult)> done_;
  bool showing_ = false;
};

// Whether a dialog shows over `e`: the topmost dialog showing in its window
// does not hold it. The page under a dialog takes no keys while it shows.
bool under_dialog(const Element& e);

}  // namespace orv_ui

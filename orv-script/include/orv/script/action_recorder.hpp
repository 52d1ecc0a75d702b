#pragma once
// The action recorder: what the user does to elements that carry an element
// id, and every change of route, becomes a replayable script. It watches the
// shell's action observer and the route observer, keeps one step and one
// label per action (folding repeated text entry, picker scrubbing and route
// changes into their last state), and rewrites the whole script file after
// every recorded step, so the file always holds a complete script. Every
// observed action is also an action log line. UI thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script {

using orv_script_protocol::Step;

class ActionRecorder {
 public:
  // When the file first gets a script with no steps: at once, or held back
  // until write_held_file (at start-up, until the process knows it is the
  // instance that runs: a second one would empty the first one's file).
  enum class FirstWrite { now, held };

  // Starts recording into `path` and installs the observers; a second start
  // only moves the file. A held file is written by nothing before
  // write_held_file; the steps recorded meanwhile are kept.
  static void start(std::filesystem::path path, FirstWrite first_write = FirstWrite::now);
  // Writes the held file, if there is one, with the recording so far.
  static void write_held_file();
  // The shell's action observer: one event handed to a node.
  static void on_action(std::uint64_t node, const orv_core::tree::NativeEvent& event);
  // The route observer: the published route path changed.
  static void on_navigate(std::string_view route, std::optional<std::string_view> label);

  // Appends the step and its label, or replaces the last pair when the new
  // step only carries the last one further (a later route, a later choice
  // of the same picker, a later text of the same field).
  void push_step(Step step, std::optional<std::string> label);
  // Renders the script and replaces the file with it; a failure is silent
  // and the next flush tries again.
  void flush() const;

  // Where flush writes (start sets it).
  void write_to(std::filesystem::path path) { path_ = std::move(path); }
  std::span<const Step> steps() const { return steps_; }
  std::span<const std::optional<std::string>> labels() const { return labels_; }

 private:
  void record_action(Step step, std::optional<std::string> label, std::string element_id, std::uint8_t event_kind,
                     bool recording);
  void record(Step navigate, std::optional<std::string> label, bool recording);
  void append(Step step, std::optional<std::string> label);
  void replace_last(Step step, std::optional<std::string> label);
  void check_invariants() const;

  std::vector<Step> steps_;
  std::vector<std::optional<std::string>> labels_;
  // Each step's lines of the script, kept so that a flush after a long
  // recording renders only what changed.
  std::vector<std::string> step_texts_;
  std::optional<std::filesystem::path> path_;
  // The element id of the last click recorded as a tap: the tap that a
  // click is followed by is the same action.
  std::optional<std::string> last_click_;
};

// The engine's record of the UI thread.
struct ScriptThreadState {
  ActionRecorder recorder;
  bool recording = false;    // set by ActionRecorder::start, never cleared
  bool log_actions = false;  // the action log without a recording
  std::optional<std::filesystem::path> held_path;  // the file start held back
};

// The calling thread's record, behind a cell that faults on a nested borrow.
orv::BorrowCell<ScriptThreadState>& script_thread_state();

// Turns the action log on and installs the recorder's observers.
void start_action_log();

// The script's YAML with each labelled tap, input, activate, select, toggle
// and navigate step's label as a comment ` # "label"` on its id: or route:
// line. `labels` holds one entry per step.
std::string render_recorded_script(std::span<const Step> steps, std::span<const std::optional<std::string>> labels);
// The lines one step takes in that script (a step's lines do not depend on
// the steps around it), and the script made of such lines.
std::string recorded_step_text(const Step& step, const std::optional<std::string>& label);
std::string recorded_script_of(std::span<const std::string> step_texts);

using RenameFunction = int (*)(const char* from, const char* to);
// The rename that puts a written script in place (std::rename by default).
RenameFunction& script_file_rename();

}  // namespace orv_script

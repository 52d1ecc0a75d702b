/*
 * Keeps the one fake that entry calls are recorded into and answers a test's questions about them.
 * Each call is held twice at the same index, as data in calls_ and as text in lines_, and queries
 * copy out under mutex_, so other threads may post meanwhile. Posted work, delayed work and frame
 * callbacks wait in queues until run_posted, advance_ms or run_frames runs them on the calling
 * thread, with delays measured on a clock that advance_ms moves. Those functions are called with
 * mutex_ released, since they may enter the shim again.
 */
#include "orv/testing/fake_shim.hpp"

#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>

#include "fake_registry.hpp"

namespace orv::testing {

namespace {
std::atomic<FakeShim*> installed{nullptr};
}  // namespace

FakeShim* current_fake_shim() { return installed.load(); }

// A second fake fails the test but is still built; it stays uninstalled, so current_fake_shim()
// keeps answering the first.
FakeShim::FakeShim() {
  FakeShim* expected = nullptr;
  if (!installed.compare_exchange_strong(expected, this)) {
    ADD_FAILURE() << "a second FakeShim while another one is installed";
  }
}

// Exchanging only when `this` is the installed one keeps the end of a rejected second fake from
// uninstalling the first.
FakeShim::~FakeShim() {
  FakeShim* expected = this;
  installed.compare_exchange_strong(expected, nullptr);
}

// Unsigned words are converted to signed, so a recorded ~0 reads as -1. An index past the
// arguments, or an argument that is no integer, throws.
int64_t FakeCall::integer(size_t i) const {
  const FakeArg& arg = args.at(i);
  if (auto* u = std::get_if<uint64_t>(&arg)) return static_cast<int64_t>(*u);
  return std::get<int64_t>(arg);
}

double FakeCall::real(size_t i) const { return std::get<double>(args.at(i)); }

// nullopt means a null text was passed, which stays distinct from an empty string.
std::optional<std::string> FakeCall::text(size_t i) const {
  if (std::holds_alternative<NullText>(args.at(i))) return std::nullopt;
  return std::get<std::string>(args.at(i));
}

std::vector<std::string> FakeShim::log() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> FakeShim::log(std::string_view entry) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> lines;
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (calls_[i].entry == entry) lines.push_back(lines_[i]);
  }
  return lines;
}

std::vector<FakeCall> FakeShim::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> FakeShim::entries() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const FakeCall& call : calls_) names.push_back(call.entry);
  return names;
}

size_t FakeShim::count(std::string_view entry) const {
  std::lock_guard lock(mutex_);
  return std::ranges::count_if(calls_, [&](const FakeCall& c) { return c.entry == entry; });
}

FakeCall FakeShim::last(std::string_view entry) const {
  std::lock_guard lock(mutex_);
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    if (it->entry == entry) return *it;
  }
  ADD_FAILURE() << "no call of " << entry;
  // This call has no arguments, so a test that goes on to read one gets an exception from at().
  return FakeCall{std::string(entry), {}, {}, nullptr, {}};
}

void FakeShim::clear_log() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  lines_.clear();
}

ElementHandle* FakeShim::last_handle(std::string_view entry) const {
  // last() takes mutex_ itself, so it must not be held here.
  FakeCall call = last(entry);
  if (call.result) {
    if (auto* p = std::get_if<Pointer>(&*call.result)) {
      return static_cast<ElementHandle*>(const_cast<void*>(p->address));
    }
  }
  return nullptr;
}

std::string FakeShim::name_of(const void* handle) const {
  std::lock_guard lock(mutex_);
  if (!handle) return "null";
  auto it = names_.find(handle);
  return it == names_.end() ? "ptr" : it->second;
}

bool FakeShim::destroyed(const ElementHandle* handle) const {
  std::lock_guard lock(mutex_);
  auto it = destroyed_.find(handle);
  return it != destroyed_.end() && it->second;
}

std::vector<ElementHandle*> FakeShim::live_handles() const {
  std::lock_guard lock(mutex_);
  std::vector<ElementHandle*> live;
  for (const auto& handle : handles_) {
    auto it = destroyed_.find(handle.get());
    if (it == destroyed_.end() || !it->second) {
      live.push_back(reinterpret_cast<ElementHandle*>(handle.get()));
    }
  }
  return live;
}

void FakeShim::set_answer(std::string_view entry, FakeArg value) {
  std::lock_guard lock(mutex_);
  answers_.insert_or_assign(std::string(entry), std::move(value));
}

void FakeShim::on(std::string_view entry, std::function<void(FakeCall&)> script) {
  std::lock_guard lock(mutex_);
  scripts_.insert_or_assign(std::string(entry), std::move(script));
}

FakeShim::Registration FakeShim::find_callback(std::string_view entry, std::type_index type,
                                               size_t nth, const ElementHandle* element) const {
  std::lock_guard lock(mutex_);
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
    if (it->entry != entry || (element && it->element != element)) continue;
    // Counting restarts with each call and takes in only arguments of the wanted type: nth 1 picks
    // the second such callback. A call with too few of them is passed over for an older one.
    size_t seen = 0;
    for (const FakeArg& arg : it->args) {
      auto* callback = std::get_if<Callback>(&arg);
      if (callback && callback->type == type && seen++ == nth) {
        if (!callback->fn) ADD_FAILURE() << entry << " registered a null callback";
        return {*callback, it->element, it->context};
      }
    }
  }
  ADD_FAILURE() << "no callback of that type registered through " << entry;
  return {Callback{nullptr, type}, nullptr, std::nullopt};
}

uint64_t FakeShim::context_of(const Registration& r) {
  if (!r.context) ADD_FAILURE() << "the registering call passed no context word";
  return r.context.value_or(0);
}

// Takes one item at a time under the lock and runs it after letting go, so work can post more and
// have it run in the same pass. Each round prefers queued posts to delayed work that is due.
size_t FakeShim::run_posted() {
  size_t ran = 0;
  for (;;) {
    std::pair<OrvXamlPostFn, void*> item{nullptr, nullptr};
    {
      std::lock_guard lock(mutex_);
      if (!posts_.empty()) {
        item = posts_.front();
        posts_.erase(posts_.begin());
      } else {
        auto due = std::ranges::min_element(delayed_, [](const Delayed& a, const Delayed& b) {
          return std::tie(a.due_ms, a.sequence) < std::tie(b.due_ms, b.sequence);
        });
        if (due == delayed_.end() || due->due_ms > clock_ms_) break;
        item = {due->fn, due->data};
        delayed_.erase(due);
      }
    }
    if (item.first) item.first(item.second);
    ++ran;
  }
  return ran;
}

size_t FakeShim::advance_ms(uint64_t ms) {
  {
    std::lock_guard lock(mutex_);
    // The clock jumps the whole way before anything runs: after a jump of 50, work due at 20
    // already sees 50.
    clock_ms_ += ms;
  }
  return run_posted();
}

uint64_t FakeShim::now_ms() const {
  std::lock_guard lock(mutex_);
  return clock_ms_;
}

size_t FakeShim::pending_posts() const {
  std::lock_guard lock(mutex_);
  return posts_.size() + delayed_.size();
}

bool FakeShim::quit_posted() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

size_t FakeShim::run_frames(double seconds) {
  std::map<uint64_t, OrvXamlFrameCallback> due;
  {
    std::lock_guard lock(mutex_);
    // Emptying frames_ first leaves requests made by the callbacks for the next run. The map
    // yields the due ones by rising context word, not in request order.
    due.swap(frames_);
  }
  for (auto [ctx, fn] : due) fn(ctx, seconds);
  return due.size();
}

size_t FakeShim::pending_frames() const {
  std::lock_guard lock(mutex_);
  return frames_.size();
}

}  // namespace orv::testing

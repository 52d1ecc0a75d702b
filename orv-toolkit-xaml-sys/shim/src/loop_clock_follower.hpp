#pragma once
// The framework's delayed posts keep their deadlines in a timer list of
// their own and ask this loop to call each timer when its delay has passed
// on the loop's clock; its gestures and animations time themselves on the
// monotonic clock against the loop's delays and frames. A virtual clock
// jumps ahead while the steady clock hardly moves, so for as long as such a
// loop lives both read the loop's clock: on the steady one, a timer set
// after a jump would fall due ahead of one set earlier for later, and two
// taps a second apart on the loop would make a double tap.

namespace orv_ui {
class Clock;
}

namespace orv_toolkit_xaml_sys::shim {

// Points the timer list and the monotonic clock at `clock` when it is
// virtual, continuing from their readings now, so deadlines already set
// keep their order and times measured keep growing.
// `clock` must outlive the next stop_following_loop_clock.
void follow_loop_clock(const orv_ui::Clock& clock);
// The timer list and the monotonic clock read the steady clock again.
void stop_following_loop_clock();

}  // namespace orv_toolkit_xaml_sys::shim

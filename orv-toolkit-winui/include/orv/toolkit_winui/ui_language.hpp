#pragma once
// The native controls' language is the current locale: handed to the shim
// before the first control exists and again whenever the locale changes, so
// a language switch rewrites the dates that controls show in place and
// lays every view out again for their new sizes. A write of the locale
// already in force does neither.

#include "orv/reactive/scope.hpp"

namespace orv_toolkit_winui {

// Starts following the current locale; it is followed until the returned
// scope is disposed.
orv_reactive::Scope follow_ui_language();

}  // namespace orv_toolkit_winui

#pragma once
// Everything a user of the reactive runtime needs.

#include "orv/reactive/effect.hpp"
#include "orv/reactive/memo.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

#pragma once
// The start-up self-test of the outside facilities, run on the console with the switch --self-test.

namespace qv {

// Runs every step with fresh objects of its own; a failing step prints its line and the next step runs.
void _startup_self_test();

}  // namespace qv

#pragma once

namespace corvane::QAMode {

// Whether this instance runs under the test harness: any CORVANE_TEST_* variable is set, or else
// the home is relocated. Decided once per process.
bool isActive();

// Whether any environment variable's name begins with CORVANE_TEST_ (decided once).
bool testVariablesAreSet();

} // namespace corvane::QAMode

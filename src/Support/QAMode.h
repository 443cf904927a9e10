#pragma once

class QWindow;

namespace corvane::QAMode {

// Whether this instance runs under the test harness: any CORVANE_TEST_* variable is set, or else
// the home is relocated. Decided once per process.
bool isActive();

// Whether any environment variable's name begins with CORVANE_TEST_ (decided once).
bool testVariablesAreSet();

// Keeps a QA instance's window where the harness wants it; nothing outside QA mode.
void place(QWindow* window);

// Logs what a QA instance refrains from; nothing outside QA mode.
void announce();

} // namespace corvane::QAMode

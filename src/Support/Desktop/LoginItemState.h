#pragma once

namespace corvane {

// Whether the application opens at login.
enum class LoginItemState { on, off, waitingForApproval };

} // namespace corvane

#pragma once

namespace corvane {

// Whether this application may record from the microphone. Linux desktops ask nobody, so outside
// the QA override the answer is authorized.
enum class MicrophoneAuthorization { authorized, denied, notDetermined };

} // namespace corvane

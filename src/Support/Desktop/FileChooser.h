#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// Asks the user for one file (an engine's executable); the interface layer provides one over the
// desktop's file dialog, tests a scripted one.
class FileChooser {
public:
    struct Request {
        // Shown over the dialog: "Choose the whisper-cli executable".
        QString message;
        // Where the dialog starts; none: its own default.
        std::optional<QString> startFolder;
    };

    virtual ~FileChooser() = default;
    // `chosen` runs once on the main thread: with the file's path, or absent when cancelled.
    virtual void choose(const Request& request, std::function<void(std::optional<QString> path)> chosen) = 0;
};

} // namespace corvane

#pragma once

#include <QString>
#include <QStringList>

namespace corvane::TranscriptionModels {

// The model files offered without being installed, in display order.
const QStringList& builtIn();
// The default value of the configured model.
QString defaultModel();

// The picker's list: the built-in names, the installed model files (".bin" or ".gguf", never a
// silero file) in code-point order, then the selected one, without repeats.
QStringList choices(const QStringList& installed, const QString& selected);

} // namespace corvane::TranscriptionModels

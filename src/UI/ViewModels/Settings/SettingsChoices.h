#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace corvane {

// One entry of a settings picker: its label and the value it stores.
struct SettingsChoice {
    QString label;
    QVariant value;
    bool operator==(const SettingsChoice&) const = default;
};

// The fixed choices of the settings pickers and where a stored value sits among them.
namespace SettingsChoices {

// "Corvane shortcut": the Linux chord names, storing the shortcut's raw value.
QList<SettingsChoice> shortcuts();
// "Notice timeout" in seconds; 0 stays until dismissed.
QList<SettingsChoice> noticeTimeouts();
// "Text size": the four text scales, labelled as the locale writes percentages.
QList<SettingsChoice> textSizes(const QLocale& locale = QLocale());
// "Stop manual recordings after silence" in minutes; 0 never stops.
QList<SettingsChoice> silenceLimits();
// "Prompt timeout": the model's choices in whole seconds.
QList<SettingsChoice> promptTimeouts(const QList<double>& seconds);
// "Backend" of the transcription tab.
QList<SettingsChoice> transcriptionBackends();
// "Language" of the transcription tab.
QList<SettingsChoice> languages();
// The name a transcription model file is shown with.
QString modelDisplayName(const QString& file);

// The index of the choice storing the value, or -1 (no selection).
int indexOf(const QList<SettingsChoice>& choices, const QVariant& value);

} // namespace SettingsChoices

} // namespace corvane

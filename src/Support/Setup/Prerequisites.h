#pragma once

#include "Support/Setup/PrerequisiteCheck.h"
#include "Support/Setup/PrerequisiteRow.h"
#include "Support/Setup/SetupFailure.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

namespace corvane::Prerequisites {

// Binaries titled as the transcription engine.
const QSet<QString>& transcriptionEngines();
// Engines that setup downloads instead of installing.
const QSet<QString>& downloadedEngines();
// Install command per binary (Linux commands).
const QMap<QString, QString>& installCommands();
// Row ids that the settings window's Summary tab shows as fields of its own.
const QSet<QString>& rowsSettingsAlreadyShowsAsFields();
// The Claude Code vendor's setup page.
QUrl claudeSetupPage();

// installCommands()[binary], or the ffmpeg command for a binary it does not hold.
QString installCommand(const QString& binary);
// The key under "binaries" of config.json where a chosen engine path is stored.
QString configKey(const QString& binary);

// Formats a byte count as the file manager shows file sizes.
using ByteFormatter = std::function<QString(qint64)>;
QString fileSizeText(qint64 bytes);

// The setup rows: binaries, models, summary service, settings file. Only required checks count.
QList<PrerequisiteRow> rows(const QList<PrerequisiteCheck>& checks, bool downloading, bool paused,
                            const std::optional<SetupFailure>& failure,
                            const ByteFormatter& bytes = fileSizeText);

// The summary-service rows alone.
QList<PrerequisiteRow> summaryRows(const QList<PrerequisiteCheck>& checks);

// What the setup checks say about Claude Code for the failures a call shows: the program is not
// installed, or it is and its login is missing.
bool claudeMissing(const QList<PrerequisiteCheck>& checks);
bool claudeLoginMissing(const QList<PrerequisiteCheck>& checks);

} // namespace corvane::Prerequisites

#pragma once

#include "Platform/DesktopOpener.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace corvane::ExternalOpener {

// Whether this instance may open something outside itself: always, except in QA mode, where the
// refusal is logged so that nothing takes the machine owner's focus.
bool mayLeaveCorvane(const QString& description);

// A file or link in its default application, when allowed; whether it opened.
bool open(const QUrl& url);
// The file selected in the file manager (its folder when the file manager cannot select it),
// when allowed; whether it did.
bool reveal(const QString& path);

// The backend; DesktopOpener::system() unless a test or the QA harness set another.
DesktopOpener& backend();
void setBackend(DesktopOpener* opener);

// QA mode as every gate of leaving the application reads it: QAMode::isActive() unless a test
// decided otherwise (a test process always runs under a relocated home).
bool qaModeIsActive();
void overrideQAMode(std::optional<bool> active);

} // namespace corvane::ExternalOpener

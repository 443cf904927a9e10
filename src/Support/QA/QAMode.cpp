#include "Support/QA/QAMode.h"

#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/DecimalText.h"
#include "Support/Foundation/Log.h"
#include "Support/QA/QAHooks.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace corvane::QAMode {

bool testVariablesAreSet() {
    static const bool set = [] {
        const auto names = QProcessEnvironment::systemEnvironment().keys();
        for (const auto& name : names) {
            if (name.startsWith(QLatin1String("CORVANE_TEST_")))
                return true;
        }
        return false;
    }();
    return set;
}

bool isActive() {
    static const bool active = testVariablesAreSet() || CorvanePaths::homeIsRelocated();
    return active;
}

std::optional<QSizeF> requestedSize(const QString& text) {
    std::vector<double> numbers;
    for (const QString& piece : text.split(QLatin1Char('x'), Qt::SkipEmptyParts)) {
        if (const auto value = QAHooks::number(piece))
            numbers.push_back(*value);
    }
    if (numbers.size() != 2)
        return std::nullopt;
    return QSizeF(numbers[0], numbers[1]);
}

std::optional<std::size_t> chooseScreen(const std::vector<Display>& displays, std::optional<QPoint> pointer,
                                        const QString& wanted) {
    if (!wanted.isEmpty()) {
        for (std::size_t i = 0; i < displays.size(); ++i) {
            if (displays[i].name.contains(wanted, Qt::CaseInsensitive))
                return i;
        }
        QStringList names;
        for (const Display& display : displays)
            names << display.name;
        Log::error(QStringLiteral("qa mode: no display matches \"%1\", choose from: %2")
                       .arg(wanted, names.join(QStringLiteral(", "))));
    }
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (!pointer || !displays[i].frame.contains(*pointer))
            candidates.push_back(i);
    }
    if (candidates.empty()) {
        for (std::size_t i = 0; i < displays.size(); ++i)
            candidates.push_back(i);
    }
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (const std::size_t i : candidates) {
        const double area = double(displays[i].frame.width()) * double(displays[i].frame.height());
        if (!best || area < bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

QString frameText(const QRectF& frame) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(shortestDecimal(frame.x()), shortestDecimal(frame.y()), shortestDecimal(frame.width()),
             shortestDecimal(frame.height()));
}

QString announcement(bool testVariables, const QString& defaultHome, const std::optional<QString>& display) {
    const QString reason = testVariables ? QStringLiteral("CORVANE_TEST_ variables are set")
                                         : QStringLiteral("CORVANE_HOME points away from ") + defaultHome;
    return QStringLiteral("qa mode: ") + reason +
           QStringLiteral(
               ", so this instance never activates, never takes the keyboard, never opens another "
               "app, registers no global shortcut, stays out of the Dock, writes no preference, and "
               "keeps every window and panel on ") +
           display.value_or(QStringLiteral("the only display"));
}

SentinelDecision decideActivation(bool ownerKnown, bool applicationIsActive, bool causedByInput) {
    if (!applicationIsActive)
        return {false, QStringLiteral("AppKit does not report it active, so this was the in-process drill")};
    if (causedByInput)
        return {false, QStringLiteral("the owner clicked it on purpose")};
    if (ownerKnown)
        return {true, {}};
    return {false, QStringLiteral("no other app has been seen in front")};
}

} // namespace corvane::QAMode

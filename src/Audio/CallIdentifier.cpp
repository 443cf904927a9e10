#include "Audio/CallIdentifier.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>

namespace corvane::CallIdentifier {

namespace {
constexpr std::uint32_t suffixRange = 0x1000000;

// One user-perceived character passes when it is an ASCII letter or digit, or a number of any
// script (with whatever marks it carries).
bool passes(QStringView character) {
    if (character.size() == 1) {
        const char16_t c = character[0].unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            return true;
    }
    const char32_t first = character.toUcs4().value(0);
    return QChar::isNumber(first);
}
} // namespace

std::uint32_t systemRandom() {
    return QRandomGenerator::system()->bounded(suffixRange);
}

QString slug(const QString& sourceName) {
    const QString lower = sourceName.toLower();
    QString result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lower);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QStringView character = QStringView(lower).mid(start, end - start);
        start = end;
        if (passes(character))
            result += character;
        else if (!result.endsWith(QLatin1Char('-')))
            result += QLatin1Char('-');
    }
    while (result.startsWith(QLatin1Char('-')))
        result.remove(0, 1);
    while (result.endsWith(QLatin1Char('-')))
        result.chop(1);
    return result;
}

QString make(Date startedAt, const QString& sourceName, const RandomSource& random) {
    const auto msecs = std::chrono::duration_cast<std::chrono::milliseconds>(startedAt.time_since_epoch());
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs.count()).toLocalTime();
    const QString date = QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd-HHmm"));
    const std::uint32_t suffix = random() % suffixRange;
    return date + QLatin1Char('-') + slug(sourceName) + QLatin1Char('-') +
           QString::asprintf("%06x", static_cast<unsigned>(suffix));
}

} // namespace corvane::CallIdentifier

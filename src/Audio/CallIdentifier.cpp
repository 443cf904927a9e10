#include "Audio/CallIdentifier.h"

#include "Store/CallFolder.h"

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

QString cutToBytes(const QString& slug, qsizetype bytes) {
    if (slug.toUtf8().size() <= bytes)
        return slug;
    // Whole characters only, so a number keeps its marks or goes with them.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, slug);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const qsizetype size = QStringView(slug).mid(kept, end - kept).toUtf8().size();
        if (used + size > bytes)
            break;
        used += size;
        kept = end;
    }
    QString cut = slug.left(kept);
    while (cut.endsWith(QLatin1Char('-')))
        cut.chop(1);
    return cut;
}

QString make(Date startedAt, const QString& sourceName, const RandomSource& random) {
    const auto msecs = std::chrono::duration_cast<std::chrono::milliseconds>(startedAt.time_since_epoch());
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs.count()).toLocalTime();
    const QString date = QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd-HHmm"));
    const std::uint32_t suffix = random() % suffixRange;
    const QString tail = QString::asprintf("%06x", static_cast<unsigned>(suffix));
    // The slug gives way, never the date or the tail, so every id stays a folder name the
    // application and the tool accept.
    const qsizetype room = CallFolder::maximumRecordedIdBytes - date.size() - tail.size() - 2;
    return date + QLatin1Char('-') + cutToBytes(slug(sourceName), room) + QLatin1Char('-') + tail;
}

} // namespace corvane::CallIdentifier

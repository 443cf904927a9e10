#include "UI/ViewModels/Detail/SummaryContent.h"

#include "Support/Foundation/L10n.h"

#include <QLocale>

#include <algorithm>

namespace corvane::SummaryContent {

namespace {

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString trimmedOfSpaces(QStringView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.sliced(from, to - from).toString();
}

} // namespace

QStringList paragraphs(const QString& overview) {
    QStringList result;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        const QString piece = trimmedOfSpaces(QStringView(overview).sliced(start, end - start));
        if (!piece.isEmpty())
            result.append(piece);
    };
    for (qsizetype i = 0; i < overview.size(); ++i) {
        if (!isLineBreak(overview[i]))
            continue;
        take(i);
        if (overview[i] == u'\r' && i + 1 < overview.size() && overview[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    take(overview.size());
    return result;
}

QString participantsLine(const CallSummary& summary, const QString& ownerName) {
    const QStringList names = summary.participantsOwnerFirst(ownerName);
    if (names.isEmpty())
        return {};
    return L10n::filled("With %@", {QLocale().createSeparatedList(names)});
}

int arrivalPosition(Section section) {
    return section == Section::provenance ? 5 : static_cast<int>(section);
}

} // namespace corvane::SummaryContent

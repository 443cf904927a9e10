#include "Support/Foundation/OutsideText.h"

#include <algorithm>

namespace corvane::OutsideText {

namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

bool isControl(QChar::Direction direction) {
    switch (direction) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool turnsDirection(QChar::Direction direction) {
    return direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN ||
           isControl(direction);
}

// The text with its isolates closed, so that the closing PDI of ours pairs with our opening one:
// a stray PDI is dropped (it would close ours and let an override out), an unclosed isolate gets
// its PDI. Embeddings and overrides need nothing: a PDI closes those opened inside its isolate.
QString balanced(const QString& text) {
    QString result;
    result.reserve(text.size() + 2);
    int open = 0;
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirPDI) {
            if (open == 0)
                continue;
            --open;
        } else if (direction == QChar::DirLRI || direction == QChar::DirRLI || direction == QChar::DirFSI) {
            ++open;
        }
        result += c;
    }
    result += QString(open, QChar(popDirectionalIsolate));
    return result;
}

} // namespace

QString isolated(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80)
            continue;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (turnsDirection(QChar::direction(c)))
            return QChar(firstStrongIsolate) + balanced(text) + QChar(popDirectionalIsolate);
    }
    return text;
}

QString withoutDirectionControls(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (!isControl(c.direction()))
            kept += c;
    return kept;
}

QString shortened(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    qsizetype end = std::max<qsizetype>(0, limit - 1);
    if (end > 0 && text[end - 1].isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

QString forMenu(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace corvane::OutsideText

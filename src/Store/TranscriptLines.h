#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane {

// What the search reads of a "transcript.json": each segment's text and display speaker, in segment
// order, exactly as CallTranscript::decode and the segments' display speakers give them, and no
// lines where decoding fails. Well-formed files of the usual shape are read by a scanner made for
// them, several times faster than building the whole document; anything else is left to the decoder.
// Any thread.
struct TranscriptLines {
    struct Line {
        QString speaker;
        QString text;
        bool operator==(const Line&) const = default;
    };
    QList<Line> lines;

    // others: the display name of the call audio's generic "Others" (L10n, taken by the caller).
    static TranscriptLines read(const QByteArray& json, const QString& others);
    // The same through the decoder alone (the reference the scanner is held to).
    static TranscriptLines decoded(const QByteArray& json, const QString& others);

    bool operator==(const TranscriptLines&) const = default;
};

} // namespace corvane

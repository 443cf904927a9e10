#pragma once

// A long call for view tests and the transcript bench: turns of a few sentences by a dozen
// speakers, three turns each in a row, some names too long for the gutter.

#include "Store/CallTranscript.h"

#include <QStringList>

namespace corvane::test {

inline CallTranscript generatedTranscript(int segments = 2000) {
    const QStringList speakers{
        "Ana",  "Bo",   "Chen Wei", "Dolores Abernathy-Rodríguez",     "Eli", "Farah", "Gustavo",
        "Hana", "Ines", "Jamal",    "Kasimir von Hohenberg-Lichtenau", "Lea"};
    const QStringList words{"budget",   "plan", "quarter", "numbers", "team", "launch", "review", "customers",
                            "timeline", "risk", "design",  "hiring",  "the",  "and",    "we",     "should"};
    CallTranscript t;
    double at = 0;
    for (int i = 0; i < segments; ++i) {
        QStringList text;
        const int count = 8 + (i * 7) % 23; // about 15 words a turn
        for (int w = 0; w < count; ++w)
            text.append(words[(i * 3 + w * 5) % words.size()]);
        const int speaker = (i / 3) % speakers.size();
        t.segments.append(
            {at, at + 5, speakers[speaker], speaker == 0 ? "mic" : "system", text.join(' ') + '.'});
        at += 5.4;
    }
    return t;
}

} // namespace corvane::test

#pragma once

#include <QStringList>

namespace corvane::Design {

// Every symbol name the application draws, in one place: each has its file
// resources/icons/<name>.svg, which a test renders. A view that needs another symbol adds its
// name here and its file there.
inline const QStringList& symbolNames() {
    static const QStringList names{
        "mic.fill",
        "mic.slash.fill",
        "speaker.wave.2.fill",
        "speaker.slash.fill",
        "record.circle.fill",
        "record.circle",
        "pause.circle",
        "questionmark.circle",
        "exclamationmark.circle",
        "exclamationmark.triangle.fill",
        "exclamationmark",
        "checkmark.circle.fill",
        "checkmark.seal.fill",
        "checkmark",
        "circle",
        "circle.fill",
        "minus.circle",
        "stop.fill",
        "play.fill",
        "pause.fill",
        "xmark",
        "doc.on.doc",
        "doc.text",
        "text.bubble",
        "arrow.clockwise",
        "square.and.arrow.up",
        "waveform",
        "waveform.badge.mic",
        "waveform.badge.exclamationmark",
        "trash",
        "gearshape",
        "internaldrive",
        "ellipsis",
        "bell",
        "checklist",
        "list.bullet.clipboard",
        "mic.and.signal.meter",
        "magnifyingglass",
    };
    return names;
}

// The two-layer warning mark: its file holds the layers "mark" and "triangle".
inline const QString attentionSymbolName = QStringLiteral("exclamationmark.triangle.fill");

} // namespace corvane::Design

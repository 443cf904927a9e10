#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace corvane {

class TranscriptDocument;

// The transparent strip over the document's left part: the playhead bar and the hovered turn's
// time. Clicks go through to the document; screen readers pass over it.
class TranscriptGutterView : public QWidget {
    Q_OBJECT

public:
    explicit TranscriptGutterView(TranscriptDocument* document);

    // Redraws one turn's band only.
    void updateTurn(std::optional<int> turn);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TranscriptDocument> document_;
};

} // namespace corvane

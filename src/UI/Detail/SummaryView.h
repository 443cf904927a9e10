#pragma once

#include "UI/Detail/SummaryViewInputs.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace corvane {

class RowOrColumnLayout;

// The summary tab: the notes of a call in a fixed order in the reading column, every text
// selectable and shown as it is; rebuilt from its inputs each time. Its sections arrive together
// with setSectionsVisible: each rises 8 into place while it fades in, one after another.
class SummaryView : public QWidget {
    Q_OBJECT

public:
    using Inputs = SummaryViewInputs;

    explicit SummaryView(const Inputs& inputs, QWidget* parent = nullptr);

    using QWidget::update;
    void update(const Inputs& inputs);
    // Shows or hides the sections, animated with the sections' arrival.
    void setSectionsVisible(bool visible);

    // The parts that arrive, in order, with their arrival positions.
    const QList<QPair<QWidget*, int>>& arrivingParts() const { return parts_; }

    // The provenance's row-or-column box.
    RowOrColumnLayout* provenanceLayout() const { return provenance_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    void placeColumn();

    Inputs inputs_;
    QPointer<QWidget> column_;
    QVBoxLayout* stack_ = nullptr;
    RowOrColumnLayout* provenance_ = nullptr;
    QList<QPair<QWidget*, int>> parts_;
};

} // namespace corvane

#pragma once

#include "UI/Detail/SummaryViewInputs.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace corvane {

class RowOrColumnLayout;

// The summary tab: the notes of a call in a fixed order in the reading column, every text
// selectable and shown as it is; rebuilt from its inputs each time.
class SummaryView : public QWidget {
    Q_OBJECT

public:
    using Inputs = SummaryViewInputs;

    explicit SummaryView(const Inputs& inputs, QWidget* parent = nullptr);

    using QWidget::update;
    void update(const Inputs& inputs);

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
};

} // namespace corvane

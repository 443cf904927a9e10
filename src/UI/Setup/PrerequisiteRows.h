#pragma once

#include "Support/Setup/PrerequisiteRow.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvane {

class PrerequisiteRowView;
class PrerequisiteRowsModel;

// The setup status list over its model: "Checking setup…" while the first check runs, one row per
// prerequisite, the failure line with "Show Setup Log", and "Check Again". It redraws whenever
// the setup service publishes; a download's progress alone only moves the bar.
class PrerequisiteRows : public QWidget {
    Q_OBJECT

public:
    explicit PrerequisiteRows(PrerequisiteRowsModel& model, QWidget* parent = nullptr);

    PrerequisiteRowsModel& model() const { return model_; }
    QList<PrerequisiteRowView*> rowViews() const;

protected:
    bool event(QEvent* event) override;

private:
    struct Shown {
        bool checkingLine = false;
        QList<PrerequisiteRow> rows;
        std::optional<QString> failure;
        bool operator==(const Shown&) const = default;
    };
    void update();
    void rebuild(const Shown& shown);
    void keepSizes();

    PrerequisiteRowsModel& model_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    QPushButton* checkAgain_ = nullptr;
    std::optional<Shown> shown_;
};

} // namespace corvane

#pragma once

#include "Support/Setup/PrerequisiteRow.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QProgressBar;

namespace corvane {

class PrerequisiteRowsModel;
class SymbolImage;

// One setup status row: check or circle, the title, the detail as it stands, the download
// progress of the models row, and at most one button, pressed through the list's model.
class PrerequisiteRowView : public QWidget {
    Q_OBJECT

public:
    PrerequisiteRowView(PrerequisiteRow row, PrerequisiteRowsModel& model, QWidget* parent = nullptr);

    const PrerequisiteRow& row() const { return row_; }
    // Follows the download without building the row again.
    void showProgress();
    // The check or circle came in place of the other: it fades in with the state's motion.
    void markChanged();

protected:
    bool event(QEvent* event) override;

private:
    void keepSizes();

    PrerequisiteRow row_;
    PrerequisiteRowsModel& model_;
    QWidget* iconFrame_ = nullptr;
    QBoxLayout* texts_ = nullptr;
    QBoxLayout* progressLine_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* progressText_ = nullptr;
};

} // namespace corvane

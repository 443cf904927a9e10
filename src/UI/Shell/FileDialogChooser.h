#pragma once

#include "Support/Desktop/FileChooser.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

// The desktop's file dialog for one existing file, hidden files shown, opened on its own window
// beside its parent's.
class FileDialogChooser final : public FileChooser {
public:
    explicit FileDialogChooser(QWidget* parent = nullptr) : parent_(parent) {}
    void choose(const Request& request, std::function<void(std::optional<QString> path)> chosen) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace corvane

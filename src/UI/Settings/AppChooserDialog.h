#pragma once

#include "Platform/DesktopApps.h"
#include "Support/Desktop/AppChooser.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvane {

// The "Add App…" dialog: the installed applications with their icons, a filter, "Add" and
// "Cancel".
class AppChooserDialog : public QDialog {
    Q_OBJECT
public:
    explicit AppChooserDialog(QList<DesktopApp> apps, QWidget* parent = nullptr);

    // The application selected now, if any.
    std::optional<DesktopApp> selection() const;
    void setFilter(const QString& text);
    QLineEdit* filterField() const { return filter_; }
    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }

    // Asks with a modal dialog over the parent.
    class Chooser : public AppChooser {
    public:
        Chooser(std::shared_ptr<DesktopApps> apps, QWidget* parent)
            : apps_(std::move(apps)), parent_(parent) {}
        void choose(std::function<void(std::optional<DesktopApp>)> chosen) override;

    private:
        std::shared_ptr<DesktopApps> apps_;
        QWidget* parent_;
    };

private:
    void applyFilter();

    QList<DesktopApp> apps_;
    QLineEdit* filter_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
};

} // namespace corvane

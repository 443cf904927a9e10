#include "UI/Shell/FileDialogChooser.h"

#include <QFileDialog>

#include <memory>

namespace corvane {

void FileDialogChooser::choose(const Request& request, std::function<void(std::optional<QString>)> chosen) {
    auto* dialog = new QFileDialog(parent_ ? parent_->window() : nullptr, request.message);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFilter(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    if (request.startFolder)
        dialog->setDirectory(*request.startFolder);
    // Exactly one answer, whichever way the dialog ends.
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(chosen));
    const auto once = [answer](std::optional<QString> path) {
        if (auto done = std::exchange(*answer, {}))
            done(std::move(path));
    };
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [once](const QString& path) { once(path); });
    QObject::connect(dialog, &QDialog::finished, dialog, [once](int) { once(std::nullopt); });
    dialog->show();
}

} // namespace corvane

#include "UI/Settings/AppChooserDialog.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/PlainText.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

AppChooserDialog::AppChooserDialog(QList<DesktopApp> apps, QWidget* parent)
    : QDialog(parent), apps_(std::move(apps)) {
    setWindowTitle(L10n::text("Add App…"));
    setModal(true);
    resize(420, 460);
    auto* layout = new QVBoxLayout(this);
    filter_ = new QLineEdit;
    filter_->setPlaceholderText(L10n::text("Search applications"));
    filter_->setAccessibleName(L10n::text("Search applications"));
    filter_->setClearButtonEnabled(true);
    layout->addWidget(filter_);
    list_ = new QListWidget;
    list_->setAccessibleName(L10n::text("Applications"));
    list_->setIconSize(QSize(24, 24));
    const QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    for (qsizetype i = 0; i < apps_.size(); ++i) {
        const DesktopApp& app = apps_.at(i);
        // Names are shown verbatim; a path as the icon is a file, anything else a theme name.
        const QIcon icon =
            app.icon.startsWith(QLatin1Char('/')) ? QIcon(app.icon) : QIcon::fromTheme(app.icon, fallback);
        auto* item = new QListWidgetItem(icon, app.name, list_);
        item->setData(Qt::UserRole, int(i));
        item->setToolTip(Design::plainToolTip(app.identifier));
    }
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox;
    add_ = buttons->addButton(L10n::text("Add"), QDialogButtonBox::AcceptRole);
    add_->setAccessibleName(add_->text());
    add_->setDefault(true);
    add_->setEnabled(false);
    QPushButton* cancel = buttons->addButton(L10n::text("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(cancel->text());
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (selection())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(filter_, &QLineEdit::textChanged, this, &AppChooserDialog::applyFilter);
    connect(list_, &QListWidget::currentItemChanged, this,
            [this] { add_->setEnabled(selection().has_value()); });
    connect(list_, &QListWidget::itemActivated, this, [this] {
        if (selection())
            accept();
    });
}

std::optional<DesktopApp> AppChooserDialog::selection() const {
    const QListWidgetItem* item = list_->currentItem();
    if (!item || item->isHidden() || !item->isSelected())
        return std::nullopt;
    return apps_.at(item->data(Qt::UserRole).toInt());
}

void AppChooserDialog::setFilter(const QString& text) {
    filter_->setText(text);
}

void AppChooserDialog::applyFilter() {
    const QString query = filter_->text().trimmed();
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const DesktopApp& app = apps_.at(item->data(Qt::UserRole).toInt());
        item->setHidden(!query.isEmpty() && !app.name.contains(query, Qt::CaseInsensitive) &&
                        !app.identifier.contains(query, Qt::CaseInsensitive));
    }
    add_->setEnabled(selection().has_value());
}

void AppChooserDialog::Chooser::choose(std::function<void(std::optional<DesktopApp>)> chosen) {
    QPointer<AppChooserDialog> dialog =
        new AppChooserDialog(AppChooser::offered(apps_ ? apps_->installed() : QList<DesktopApp>{}), parent_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        chosen(result == QDialog::Accepted && dialog ? dialog->selection() : std::nullopt);
    });
    dialog->open();
}

} // namespace corvane

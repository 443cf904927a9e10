#include "UI/Shell/AboutBox.h"

#include "Support/App/AppVersion.h"
#include "Support/App/LegalPages.h"
#include "Support/Foundation/L10n.h"
#include "UI/Design/PlainText.h"

#include <QIcon>
#include <QMessageBox>
#include <QtGlobal>

namespace corvane::AboutBox {

QString text() {
    return QStringList{
        L10n::filled("Version %@", {AppVersion::display()}),
        L10n::filled("Corvane is yours to use under the terms at %@.",
                     {LegalPages::termsOfService().toString()}),
        L10n::filled("Built with Qt %@, used under the GNU Lesser General Public License, version 3.",
                     {QString::fromLatin1(qVersion())}),
    }
        .join(QStringLiteral("\n\n"));
}

QMessageBox* open(QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(L10n::text("About Corvane"));
    box->setIconPixmap(QIcon(QStringLiteral(":/corvane/icons/corvane.svg")).pixmap(64, 64));
    box->setText(L10n::text("Corvane"));
    box->setInformativeText(text());
    Design::plainLabels(box);
    box->setStandardButtons(QMessageBox::Ok);
    box->setAccessibleName(L10n::text("About Corvane"));
    box->open();
    return box;
}

} // namespace corvane::AboutBox

#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace corvane::AboutBox {

// The application's name, its version with the build, and the licences it ships under; each
// line as the string table gives it.
QString text();

// "About Corvane" over the parent (none: on its own), closed by OK; deletes itself when closed.
QMessageBox* open(QWidget* parent);

} // namespace corvane::AboutBox

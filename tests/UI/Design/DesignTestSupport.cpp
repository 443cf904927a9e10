#include "DesignTestSupport.h"

#include <QDir>

namespace corvane::test {

QString galleryPath(const QString& name) {
    const QString folder = QStringLiteral(CORVANE_BIN_DIR "/../gallery");
    QDir().mkpath(folder);
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

} // namespace corvane::test

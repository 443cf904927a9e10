#include "CorvaneApp.h"

namespace corvane {

CorvaneApp::CorvaneApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Corvane"));
    setOrganizationDomain(QStringLiteral("tavlo.dev"));
    setOrganizationName(QStringLiteral("Tavlo"));
    setQuitOnLastWindowClosed(false);
}

} // namespace corvane

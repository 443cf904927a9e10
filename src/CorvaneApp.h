#pragma once

#include <QApplication>

namespace corvane {

// The application object: owns the application model and its windows.
class CorvaneApp : public QApplication {
    Q_OBJECT
public:
    CorvaneApp(int& argc, char** argv);
};

} // namespace corvane

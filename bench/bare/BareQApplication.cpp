// The idle benchmark's baseline: a QApplication and nothing else, no window.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return app.exec();
}

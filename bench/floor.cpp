// The floor of the start-up benchmark: the least a Qt Widgets program with a main
// window, a menu bar and a title does before its first paint.
#include "bench/startup_probe.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tuesday, 15 December 2026"));
    window.menuBar()->addMenu(QStringLiteral("&Almanac"));
    window.resize(474, 366);
    velorin::bench::exitAfterFirstPaint(&window);
    window.show();
    return app.exec();
}

// The floor of the start-up benchmark: the least a Qt Widgets program with a main
// window, a menu bar and a title does before its first paint. It ends at its first
// paint, unless started with --stay: then it runs until closed, for a watcher
// outside it (watch_start.py) to time its first paint and its close.
#include "bench/startup_probe.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <cstring>

int main(int argc, char** argv) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tuesday, 15 December 2026"));
    window.menuBar()->addMenu(QStringLiteral("&Almanac"));
    window.resize(474, 366);
    if (!stay)
        velorin::bench::exitAfterFirstPaint(&window);
    window.show();
    return app.exec();
}

// The start-up probe of the benchmark programs (the floor, and Velorin's own build
// bench/velorin_startup): the window's first paint ends the process after one
// line on standard output,
//
//   velorin-bench: paint_us=<CLOCK_REALTIME in microseconds> rss_kib=<n>
//                  private_dirty_kib=<n> display_shared_kib=<n>
//
// the memory figures read from /proc/self/smaps at that moment (-1 with
// VELORIN_BENCH_NO_MEMORY=1). The process ends with _Exit(0), skipping teardown
// (and any settings write), so every program is measured to the same point.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace velorin::bench {

// Rss and Private_Dirty of the whole process in KiB; -1 where unreadable. The
// display-shared part is the window's backing store in memory shared with the X
// server ("/memfd:xorg", or System V "/SYSV..."): the kernel counts its pages as the
// client's private ones until the server first reads them, which at the first paint
// it may or may not have done yet. It is left out of privateDirtyKib.
struct MemoryFigures {
    long long rssKib = -1;
    long long privateDirtyKib = -1;
    long long displaySharedKib = -1;
};

inline MemoryFigures readSmaps() {
    MemoryFigures figures;
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly))
        return figures;
    figures = {0, 0, 0};
    // A mapping's header line, "7f..-7f.. rw-s 00000000 00:01 1234  /memfd:xorg (deleted)",
    // is followed by lines such as "Private_Dirty:      29184 kB".
    const auto valueOf = [](const QByteArray& line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    };
    bool displayShared = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // Only a header's first word, the address range, has no colon.
        if (!line.left(line.indexOf(' ')).contains(':')) {
            displayShared = line.contains("/memfd:xorg") || line.contains("/SYSV");
        } else if (line.startsWith("Rss:")) {
            figures.rssKib += valueOf(line);
        } else if (line.startsWith("Private_Dirty:")) {
            (displayShared ? figures.displaySharedKib : figures.privateDirtyKib) += valueOf(line);
        }
    }
    return figures;
}

[[noreturn]] inline void reportAndExit() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long micros = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    // Under callgrind the memory is not read: its parsing would count as start-up.
    const MemoryFigures memory = qEnvironmentVariableIntValue("VELORIN_BENCH_NO_MEMORY") == 1
                                     ? MemoryFigures{}
                                     : readSmaps();
    std::printf("velorin-bench: paint_us=%lld rss_kib=%lld private_dirty_kib=%lld "
                "display_shared_kib=%lld\n",
                micros, memory.rssKib, memory.privateDirtyKib, memory.displaySharedKib);
    std::fflush(stdout);
    std::_Exit(0);
}

// Watches a top-level window for its first paint; the report follows once the
// event loop is back, so the painted frame has been flushed to the screen.
class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !armed_) {
            armed_ = true;
            QTimer::singleShot(0, [] { reportAndExit(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool armed_ = false;
};

// Call once for the main window, before the event loop runs.
inline void exitAfterFirstPaint(QWidget* window) {
    window->installEventFilter(new FirstPaintProbe(window));
}

} // namespace velorin::bench

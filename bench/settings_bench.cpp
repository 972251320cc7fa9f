// The settings load's speed: the nine reads of the load through the settings
// object, and the main window's whole loadSettings (reads and applying them), on
// a file the program wrote and on a 1 MiB hand-edited file whose keys come last.
// Also, for information (they wait for the disk): one write, and the saves of the
// font command's OK, the colour command's OK and the close request, each with
// every key it writes changed. Prints the figures; exits 1 when a goal is missed.
// Run offscreen: QT_QPA_PLATFORM=offscreen settings_bench
#include "app/main_window.h"
#include "settings/settings_store.h"
#include "settings/window_settings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velorin;

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(const std::function<void()>& run, int samples) {
    for (int i = 0; i < std::max(3, samples / 10); ++i) // warm the page cache and the allocator
        run();
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const Clock::time_point start = Clock::now();
        run();
        times.push_back(milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The reads of the settings load, in its order, from one read of the file.
int readAll(const SettingsStore& store) {
    const SettingsSnapshot file = store.read();
    int sum =
        file.readText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"), QStringLiteral("Error"))
            .size();
    sum += file.readNumber(QStringLiteral("Fuentes"), QStringLiteral("Tamanio"), 0);
    sum += file.readNumber(QStringLiteral("Fuentes"), QStringLiteral("Color"), 0);
    sum += file.readFlag(QStringLiteral("Fuentes"), QStringLiteral("Negrita"), false);
    sum += file.readFlag(QStringLiteral("Fuentes"), QStringLiteral("Italica"), false);
    sum += file.readNumber(QStringLiteral("Color"), QStringLiteral("Color"), 16579836);
    sum += file.readFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true);
    sum += file.readFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true);
    sum += file.readNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), 399);
    sum += file.readNumber(QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"), 482);
    return sum;
}

// About 1 MiB as a person might leave it: a byte-order mark, CRLF, comments,
// blank lines, blanks and quotes, many sections, then the program's keys at the
// end of their sections.
QByteArray handEdited() {
    QByteArray text = "\xEF\xBB\xBF; Velorin settings, kept by hand\r\n";
    for (int section = 0; text.size() < 1000 * 1024; ++section) {
        text += "\r\n[ Notes" + QByteArray::number(section) + " ]\r\n";
        for (int key = 0; key < 24; ++key) {
            if (key % 6 == 0)
                text += "; a remark about what follows, long enough to be a real one\r\n";
            text += "  Entry" + QByteArray::number(key) + " = \"some value " + QByteArray::number(section * key) +
                    "\"\t\r\n";
        }
    }
    text += "\r\n[fuentes]\r\n";
    for (int key = 0; key < 200; ++key)
        text += "Unused" + QByteArray::number(key) + "=1\r\n";
    text += "Fuente = 'Palatia'\r\nTamanio=0x0E\r\nColor=$FF\r\nNegrita=1\r\nItalica=0\r\n"
            "\r\n[COLOR]\r\ncolor=65280\r\n\r\n[Opciones]\r\nLogotipo=1\r\nAltoVentana=399\r\nAnchoVentana=482\r\n";
    return text;
}

bool report(const char* what, double ms, double goal) {
    const bool ok = ms < goal;
    std::printf("%-52s %8.4f ms median (goal < %g ms) %s\n", what, ms, goal, ok ? "ok" : "MISSED");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);

    // A file the program wrote: the font and colour commands and one close.
    SettingsStore store(QStringLiteral("Velorin.ini"), QFile::encodeName(config.path()));
    saveGridFont(store, {QStringLiteral("Palatia"), 14, 255, true, false});
    saveGridColor(store, 65280);
    saveWindowState(store, true, 482, 399);
    const QByteArray written = [&] {
        QFile file(QFile::decodeName(store.filePath()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    MainWindow window; // its creation runs the load once
    int sink = 0;
    bool ok = true;
    ok &= report("reads of the load, file the program wrote",
                 median([&] { sink += readAll(store); }, 2000), 0.5);
    ok &= report("LoadSettings, file the program wrote",
                 median([&] { window.loadSettings(); }, 2000), 0.5);

    const QByteArray big = handEdited();
    {
        QFile file(QFile::decodeName(store.filePath()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(big) != big.size())
            return 2;
    }
    if (store.read().readNumber(QStringLiteral("Fuentes"), QStringLiteral("Tamanio"), 0) != 14 ||
        store.read().readNumber(QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"), 0) !=
            482)
        return 2;
    char what[96];
    std::snprintf(what, sizeof what, "reads of the load, hand-edited file of %lld KiB", big.size() / 1024LL);
    ok &= report(what, median([&] { sink += readAll(store); }, 100), 20.0);
    std::snprintf(what, sizeof what, "LoadSettings, hand-edited file of %lld KiB", big.size() / 1024LL);
    ok &= report(what, median([&] { window.loadSettings(); }, 100), 20.0);

    // One write of the close request on the small file: lock, read, temporary
    // file, flush to disk, rename, folder sync. No goal: it waits for the disk.
    {
        QFile file(QFile::decodeName(store.filePath()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(written) != written.size())
            return 2;
    }
    int width = 400;
    const double write = median(
        [&] {
            store.write(SettingsEdits().number(QStringLiteral("Opciones"),
                                               QStringLiteral("AnchoVentana"), ++width));
        },
        50);
    std::printf("%-52s %8.4f ms median (no goal: waits for the disk)\n", "one write, file the program wrote", write);

    // The saves as the program makes them, every key changed each time.
    int round = 0;
    const auto saveFont = [&] {
        ++round;
        saveGridFont(store, {QStringLiteral("Palatia %1").arg(round % 2), 8 + round % 20, round,
                             round % 2 == 0, round % 3 == 0});
    };
    const auto saveClose = [&] {
        ++round;
        saveWindowState(store, round % 2 == 0, 400 + round % 100, 300 + round % 100);
    };
    const double font = median(saveFont, 50);
    const double color = median([&] { saveGridColor(store, ++round); }, 50);
    const double close = median(saveClose, 50);
    std::printf("%-52s %8.4f ms median (no goal: waits for the disk)\n", "font OK save, five keys", font);
    std::printf("%-52s %8.4f ms median (no goal: waits for the disk)\n", "colour OK save, one key", color);
    std::printf("%-52s %8.4f ms median (no goal: waits for the disk)\n", "close request's save, three keys", close);
    return ok && sink != 0 ? 0 : 1;
}

// The dialogs' memory over many openings: each dialog is made once, as the program
// makes it, then opened, painted and closed again and again; the resident memory
// after a warm-up and after the openings gives what each opening keeps. Prints the
// figures; exits 1 when a dialog keeps more than the goal. Run offscreen:
// QT_QPA_PLATFORM=offscreen dialog_memory_bench
#include "dialogs/about_box.h"
#include "dialogs/change_year_dialog.h"
#include "dialogs/color_dialog.h"
#include "dialogs/font_dialog.h"
#include "month/month_grid.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

// What one opening may keep, on average: nothing grows with the openings, but the
// allocator's pages come and go.
constexpr double kGoalKibPerOpening = 2.0;
constexpr int kWarmUp = 20;

// The resident set, in KiB, as the kernel counts it.
long residentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// One opening: shown, painted whole, closed.
void openOnce(QDialog& dialog, const std::function<void(QDialog&)>& prepare) {
    if (prepare)
        prepare(dialog);
    dialog.show();
    QCoreApplication::processEvents();
    (void)dialog.grab();
    dialog.hide();
    QCoreApplication::processEvents();
}

// KiB kept per opening over `openings`, after the warm-up.
double keptPerOpening(QDialog& dialog, int openings,
                      const std::function<void(QDialog&)>& prepare = {}) {
    for (int i = 0; i < kWarmUp; ++i)
        openOnce(dialog, prepare);
    const long before = residentKib();
    for (int i = 0; i < openings; ++i)
        openOnce(dialog, prepare);
    return double(residentKib() - before) / openings;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    velorin::MonthGrid grid;
    velorin::ChangeYearDialog years(grid, nullptr);
    velorin::AboutBox about;
    velorin::FontDialog fonts;
    velorin::ColorDialog colors;

    struct Row {
        const char* name;
        QDialog* dialog;
        int openings;
        std::function<void(QDialog&)> prepare;
    };
    const Row rows[] = {
        {"change-year dialog", &years, 100, {}},
        {"About box", &about, 100, {}},
        {"font dialog", &fonts, 100,
         [&grid](QDialog& dialog) {
             static_cast<velorin::FontDialog&>(dialog).load(grid.font(), grid.fontColor());
         }},
        {"colour dialog", &colors, 500,
         [](QDialog& dialog) { static_cast<velorin::ColorDialog&>(dialog).setColor(0x0000FF); }},
    };
    bool missed = false;
    std::printf("%-20s %9s %14s %14s  %s\n", "", "openings", "RSS start", "kept/opening",
                "goal");
    for (const Row& row : rows) {
        const long start = residentKib();
        const double kept = keptPerOpening(*row.dialog, row.openings, row.prepare);
        const bool ok = kept <= kGoalKibPerOpening;
        missed = missed || !ok;
        std::printf("%-20s %9d %11.1f MiB %10.2f KiB  <= %.1f KiB  %s\n", row.name, row.openings,
                    double(start) / 1024, kept, kGoalKibPerOpening, ok ? "ok" : "MISSED");
    }
    return missed ? 1 : 0;
}

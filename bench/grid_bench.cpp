// The month grid's speed: one monthForward with its relayout and a full repaint of
// a 474 x 346 grid into an image, and a sweep through every month of the date
// range (119,988 months, no painting). Prints the figures; exits 1 when a goal is
// missed. Run offscreen: QT_QPA_PLATFORM=offscreen grid_bench
#include "month/month_grid.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void setupGrid(velorin::MonthGrid& grid) {
    QFont font(QStringLiteral("Stylus"));
    font.setPixelSize(21);
    grid.setFont(font);
    grid.resize(474, 346);
}

// Median of single steps, each a month forward and a paint of the whole grid.
double stepAndPaint(velorin::MonthGrid& grid) {
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    grid.setDay(1);
    grid.setMonth(1);
    grid.setYear(2000);
    for (int i = 0; i < 200; ++i) { // warm the font caches
        grid.monthForward();
        grid.render(&image);
    }
    std::vector<double> samples;
    for (int i = 0; i < 3000; ++i) {
        const Clock::time_point start = Clock::now();
        grid.monthForward();
        grid.render(&image);
        samples.push_back(milliseconds(Clock::now() - start));
    }
    return median(samples);
}

// Best of a few sweeps from January of year 1 to December 9999.
double runSweep(velorin::MonthGrid& grid, long long& changes) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        grid.setDay(1);
        grid.setYear(1);
        grid.setMonth(1);
        changes = 0;
        const QMetaObject::Connection counter =
            QObject::connect(&grid, &velorin::MonthGrid::changed, [&changes] { ++changes; });
        const Clock::time_point start = Clock::now();
        for (int month = 1; month < 9999 * 12; ++month)
            grid.monthForward();
        best = std::min(best, milliseconds(Clock::now() - start));
        QObject::disconnect(counter);
        if (grid.year() != 9999 || grid.month() != 12)
            std::fprintf(stderr, "sweep ended on %d-%d\n", grid.year(), grid.month());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velorin::MonthGrid grid;
    setupGrid(grid);

    const double step = stepAndPaint(grid);
    long long changes = 0;
    const double sweep = runSweep(grid, changes);

    const bool stepOk = step < 0.2;
    const bool sweepOk = sweep < 100.0 && changes == 9999 * 12 - 1;
    std::printf("grid month step + repaint 474x346: %.4f ms median (goal < 0.2 ms) %s\n", step,
                stepOk ? "ok" : "MISSED");
    std::printf("grid sweep of 119988 months: %.2f ms best of 5, %lld changes (goal < 100 ms) %s\n",
                sweep, changes, sweepOk ? "ok" : "MISSED");
    return stepOk && sweepOk ? 0 : 1;
}

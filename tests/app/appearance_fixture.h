// Shared by the appearance tests: runs of the program inside one test process,
// modal dialogs driven from a timer, and a plain reading of the settings file.
#pragma once

#include "app/main_window.h"
#include "tests/support/modal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velorin::testing {

inline QString configDirectory() {
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}
inline QString settingsPath() {
    return configDirectory() + QStringLiteral("/Velorin.ini");
}

// Empties the test's configuration directory: every test starts as a first run.
inline void clearConfiguration() {
    QDir directory(configDirectory());
    directory.removeRecursively();
    QDir().mkpath(configDirectory());
}

// One run of the program: what a new process would start with, then the main
// window, shown.
inline std::unique_ptr<MainWindow> startRun() {
    auto window = std::make_unique<MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// When the message box named `name` comes up, adds its text to `texts` and
// answers it with OK.
inline void answerMessage(const QString& name, QStringList& texts) {
    whenModal(name, [&texts](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        texts << box->text();
        box->button(QMessageBox::Ok)->click();
    });
}

// Ends a run the way the user does: a close request, which records the logo and
// the window size.
inline void endRun(std::unique_ptr<MainWindow>& window) {
    window->close();
    window.reset();
}

// The entries of one section in file order, read straight from the text: section
// and key names match without regard to case, as the program's reader does.
inline std::vector<std::pair<QString, QString>> sectionEntries(const QString& section) {
    std::vector<std::pair<QString, QString>> entries;
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    bool inside = false;
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inside = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inside && equals > 0)
            entries.emplace_back(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return entries;
}

inline QStringList sectionKeys(const QString& section) {
    QStringList keys;
    for (const auto& entry : sectionEntries(section))
        keys << entry.first;
    return keys;
}

// The value of a key, its name matched without regard to case; a null text when absent.
inline QString entry(const QString& section, const QString& key) {
    for (const auto& entry : sectionEntries(section)) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

inline double screenDpi() {
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

} // namespace velorin::testing

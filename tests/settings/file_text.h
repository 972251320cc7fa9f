// Test support: a file's bytes read and written whole, to set up a settings file
// by hand and to look at what a save left.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace velorin::testing {

// The file's bytes, or `missing` when it cannot be read (a marker no file holds).
inline QByteArray readAll(const QString& path, const QByteArray& missing = "<none>") {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : missing;
}

inline void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

} // namespace velorin::testing

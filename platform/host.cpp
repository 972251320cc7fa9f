#include "platform/host.h"

#include <QLocale>

#include <array>

namespace velorin::host {
namespace {

QString ReadLongDateFormat() {
    const QString format = QLocale::system().dateFormat(QLocale::LongFormat);
    return format.isEmpty() ? QStringLiteral("MMMM d, yyyy") : format;
}

QString& CurrentLongDateFormat() {
    static QString format = ReadLongDateFormat();
    return format;
}

// The locale that writes dates. Qt's system locale takes its date format and names
// from LC_TIME but writes a date's digits in LC_NUMERIC's locale: with LANG=ar_EG
// and LC_TIME=en_GB that mixed Arabic-Indic digits into an English date. The whole
// date follows LC_TIME here, named as the C library names it.
QLocale DateLocale() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return QLocale(name); // "C", "POSIX" and unknown names give the C locale
    }
    return QLocale::c();
#else
    return QLocale::system();
#endif
}

// The names are taken once, at start; a later change of the regional settings
// reaches only the format.
const QLocale& StartupLocale() {
    static const QLocale locale = DateLocale();
    return locale;
}

} // namespace

void RereadLongDateFormat() { CurrentLongDateFormat() = ReadLongDateFormat(); }

QString FormatLongDate(const QDate& date) {
    return StartupLocale().toString(date, CurrentLongDateFormat());
}

const QStringList& ShortDayNames() {
    static const QStringList names = [] {
        static constexpr std::array<const char*, 7> kFallback = {"Sun", "Mon", "Tue", "Wed",
                                                                  "Thu", "Fri", "Sat"};
        QStringList result;
        for (int index = 0; index < 7; ++index) {
            // QLocale counts 1 = Monday .. 7 = Sunday.
            const QString name = StartupLocale().dayName(index == 0 ? 7 : index, QLocale::ShortFormat);
            result << (name.isEmpty() ? QString::fromLatin1(kFallback[index]) : name);
        }
        return result;
    }();
    return names;
}

QDate Today() { return QDate::currentDate(); }

} // namespace velorin::host

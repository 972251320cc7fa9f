#include "platform/host.h"

#include <QLocale>

#include <array>

namespace velorin::host {
namespace {

QString readLongDateFormat() {
    const QString format = QLocale::system().dateFormat(QLocale::LongFormat);
    return format.isEmpty() ? QStringLiteral("MMMM d, yyyy") : format;
}

QString& currentLongDateFormat() {
    static QString format = readLongDateFormat();
    return format;
}

// The locale that writes dates. Qt's system locale takes its date format and names
// from LC_TIME but writes a date's digits in LC_NUMERIC's locale: with LANG=ar_EG
// and LC_TIME=en_GB that mixed Arabic-Indic digits into an English date. The whole
// date follows LC_TIME here, named as the C library names it.
QLocale dateLocale() {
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
const QLocale& startupLocale() {
    static const QLocale locale = dateLocale();
    return locale;
}

} // namespace

void rereadLongDateFormat() {
    currentLongDateFormat() = readLongDateFormat();
}

QString formatLongDate(const QDate& date) {
    return startupLocale().toString(date, currentLongDateFormat());
}

const QStringList& shortDayNames() {
    static const QStringList names = [] {
        static constexpr std::array<const char*, 7> kFallback = {"Sun", "Mon", "Tue", "Wed",
                                                                  "Thu", "Fri", "Sat"};
        QStringList result;
        for (int index = 0; index < 7; ++index) {
            // QLocale counts 1 = Monday .. 7 = Sunday.
            const QString name =
                startupLocale().dayName(index == 0 ? 7 : index, QLocale::ShortFormat);
            result << (name.isEmpty() ? QString::fromLatin1(kFallback[index]) : name);
        }
        return result;
    }();
    return names;
}

QDate today() {
    return QDate::currentDate();
}

} // namespace velorin::host

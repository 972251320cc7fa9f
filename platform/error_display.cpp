#include "platform/error_display.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace velorin {

void showError(const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromUtf8(error.what()) + QLatin1Char('.'), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    // Messages quote what the user typed or a file held: shown as they stand,
    // never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        showError(error);
    }
}

} // namespace velorin

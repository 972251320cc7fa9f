#include "app/appearance_commands.h"

#include "app/run_modal.h"
#include "app/window_accessible.h"
#include "app/window_size_keeper.h"
#include "dialogs/color_dialog.h"
#include "dialogs/font_dialog.h"
#include "month/month_grid.h"
#include "platform/error_display.h"
#include "settings/settings_store.h"
#include "settings/window_settings.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>

namespace velorin {

AppearanceCommands::AppearanceCommands(const Parts& parts)
    : QObject(&parts.window), parts_(parts) {}

void AppearanceCommands::changeFont() {
    MonthGrid& grid = parts_.grid;
    FontDialog& dialog = *fontDialog();
    dialog.load(grid.font(), grid.fontColor());
    if (runModal(dialog, parts_.window) != QDialog::Accepted)
        return; // Cancel: whatever Apply gave the grid stays, nothing is recorded.

    grid.setFont(dialog.chosenFont());
    grid.setFontColor(dialog.color());
    // Recorded from the grid, in this order, without waiting on another copy's save;
    // a failed write is shown and the grid keeps its new font.
    const QFont font = grid.font();
    parts_.settings.writeWithoutWaiting(
        gridFontEdits({font.family().left(kMaxFaceLength), pointsOf(font), grid.fontColor(),
                       font.weight() > QFont::Normal, font.italic()}),
        showError);
}

void AppearanceCommands::changeColor() {
    MonthGrid& grid = parts_.grid;
    ColorDialog& dialog = *colorDialog();
    // A system colour goes in as the RGB it paints as now.
    dialog.setColor(fromQColor(toQColor(grid.color())));
    if (runModal(dialog, parts_.window) != QDialog::Accepted)
        return;
    grid.setColor(dialog.color());
    parts_.settings.writeWithoutWaiting(gridColorEdits(dialog.color()), showError);
}

void AppearanceCommands::toggleLogo() {
    // The image decides; its frame follows it.
    const bool shown = parts_.logo.isVisibleTo(&parts_.window);
    parts_.logo.setVisible(!shown);
    parts_.logoFrame.setVisible(!shown);
    parts_.hideLogo.setText(shown ? QStringLiteral("Mostrar logotipo")
                                  : QStringLiteral("Ocultar logotipo"));
    announce(parts_.window, shown ? QStringLiteral("Logo hidden") : QStringLiteral("Logo shown"));
}

void AppearanceCommands::toggleResizable() {
    const bool resizable = !parts_.sizeKeeper.resizable();
    parts_.resizeWindow.setChecked(resizable);
    // Below the bottom panel's height the client area scrolls.
    parts_.sizeKeeper.setResizable(resizable);
    announce(parts_.window, resizable ? QStringLiteral("Window can be resized")
                                      : QStringLiteral("Window size fixed"));
}

// The focus stays in the dialog: the grid's new font is heard only if told.
void AppearanceCommands::announceAppliedFont() {
    const QFont font = parts_.grid.font();
    QString style = font.weight() > QFont::Normal ? QStringLiteral(", bold") : QString();
    if (font.italic())
        style += QStringLiteral(", italic");
    announce(parts_.window, QStringLiteral("Font applied: %1, %2 points%3, %4")
                                .arg(font.family())
                                .arg(pointsOf(font))
                                .arg(style, fontDialog_->colorList()->currentText()));
}

FontDialog* AppearanceCommands::fontDialog() {
    if (!fontDialog_) {
        fontDialog_ = new FontDialog(&parts_.window);
        connect(fontDialog_, &FontDialog::applied, this, guarded([this] {
                    parts_.grid.setFont(fontDialog_->chosenFont());
                    parts_.grid.setFontColor(fontDialog_->color());
                    announceAppliedFont();
                }));
    }
    return fontDialog_;
}

ColorDialog* AppearanceCommands::colorDialog() {
    if (!colorDialog_)
        colorDialog_ = new ColorDialog(&parts_.window);
    return colorDialog_;
}

} // namespace velorin

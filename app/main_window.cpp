// STUB: the main window is being written.
#include "app/main_window.h"
#include "settings/settings_store.h"
#include "dialogs/change_year_dialog.h"
#include "dialogs/about_box.h"
namespace velorin {
TFicha* Ficha = nullptr;
TFCambAnio* FCambAnio = nullptr;
TAcercaDE* AcercaDE = nullptr;
SettingsStore* SettingsFile = nullptr;
bool PeriodLetteringOn = false;
bool ResizeAllowed = false;
QString SavedFontName;
TFicha::TFicha(QWidget* parent) : QMainWindow(parent) { Ficha = this; Calendario = new MonthGrid(this); setCentralWidget(Calendario); }
TFicha::~TFicha() { if (Ficha == this) Ficha = nullptr; }
void TFicha::FormCreate() {}
void TFicha::CalendarioChange() {}
void TFicha::Salir1Click() { close(); }
bool TFicha::FormCloseQuery() { return true; }
QSize TFicha::OuterSize() const { return frameGeometry().size(); }
void TFicha::SetOuterSize(const QSize& s) { resize(s); }
void TFicha::UpdateTitle() {}
void TFicha::closeEvent(QCloseEvent* e) { QMainWindow::closeEvent(e); }
void TFicha::changeEvent(QEvent* e) { QMainWindow::changeEvent(e); }
bool TFicha::eventFilter(QObject* o, QEvent* e) { return QMainWindow::eventFilter(o, e); }
void TFicha::BuildControls() {}
void TFicha::BuildMenu() {}
void TFicha::NavigationClick(int) {}
}

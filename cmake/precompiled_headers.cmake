# velorin_precompile(TARGET KIND): TARGET's sources start from KIND's precompiled
# headers. A precompiled header serves only targets built as it was (a library or
# a program, the same Qt modules), so there is one small target a kind that compiles
# it, and every target of that kind reuses it:
#   core          libraries on Qt Core
#   widgets       libraries on Qt Widgets
#   test_core     tests on Qt Core (QTEST_MAIN then makes a QCoreApplication)
#   test_widgets  tests on Qt Widgets (a QApplication)
# Off (VELORIN_PCH=OFF), every source includes what it names, as always.
set(velorin_pch_core
  <algorithm> <functional> <memory> <optional> <string> <vector>
  <QByteArray> <QDate> <QDir> <QFile> <QHash> <QList> <QLocale> <QObject> <QString> <QStringList>
  <QTimer>)
set(velorin_pch_widgets ${velorin_pch_core}
  <QAction> <QApplication> <QColor> <QDialog> <QEvent> <QFont> <QFrame> <QKeyEvent> <QLabel> <QLineEdit>
  <QMenu> <QMenuBar> <QMessageBox> <QMouseEvent> <QPainter> <QPixmap> <QPushButton> <QScreen> <QVBoxLayout>
  <QWidget>)
set(velorin_pch_test_core ${velorin_pch_core} <QSignalSpy> <QTemporaryDir> <QTest>)
set(velorin_pch_test_widgets ${velorin_pch_widgets} <QSignalSpy> <QTemporaryDir> <QTest>)

if(VELORIN_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # No time stamp in the header, or ccache never finds the sources that use it.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

function(velorin_precompile target kind)
  # A unity build reads the headers once a batch already.
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT VELORIN_PCH OR unity)
    return()
  endif()
  set(donor velorin_pch_${kind})
  if(NOT TARGET ${donor})
    set(source ${PROJECT_BINARY_DIR}/precompiled/${donor}.cpp)
    if(kind MATCHES "^test_")
      file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
      add_executable(${donor} ${source})
      set_target_properties(${donor} PROPERTIES EXCLUDE_FROM_ALL ON)
    else()
      file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the precompiled header only.\n")
      add_library(${donor} STATIC ${source})
    endif()
    if(kind MATCHES "core$")
      target_link_libraries(${donor} PRIVATE Qt6::Core)
    else()
      target_link_libraries(${donor} PRIVATE Qt6::Widgets)
    endif()
    if(kind MATCHES "^test_")
      target_link_libraries(${donor} PRIVATE Qt6::Test)
    endif()
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(${donor} PRIVATE ${velorin_pch_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

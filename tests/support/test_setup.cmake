# How every test runs, whoever added it and however it is run (ctest, ctest -R,
# ctest -L, a preset, scripts/test.sh): set at configure time on each test, so that
# nothing runs before a test starts (ctest -N changes nothing on disk).
#   ENVIRONMENT_MODIFICATION  clears what the machine or the user's session could
#     otherwise change (Qt's platform theme, style and scale, a display, a session
#     bus, the locale's parts), and sets the project's fonts, offscreen Qt, the
#     C.UTF-8 locale, UTC, and a HOME and XDG folders of the test's own. A test's own
#     ENVIRONMENT or ENVIRONMENT_MODIFICATION goes on top (a locale, a scale factor):
#     a name it sets is left to it.
#   FIXTURES_REQUIRED  "test_homes" makes those folders, empty, at the start of every
#     run; "font_cache" builds the fonts' cache in the build tree; and the build test
#     that makes what the test runs (below). ctest adds them to any selection.
#   LABELS  every check has one, so that any group runs alone (ctest -L NAME):
#     offscreen  needs no display (QtTest suites offscreen, scripts on the sources
#                or the build): every test not labelled display, package, fuzz or
#                network;
#     display    real windows on X servers, compositors and window managers of their
#                own (the end-to-end scripts); among them orca (Orca's speech) and
#                starts (the slowed window manager's starts);
#     long       among the longest: built before the others, to start sooner;
#     fuzz       libFuzzer's minute on the settings reader;
#     network    a home shared over sshfs, through an sshd of the test's own;
#     package    the Debian package: build, lint, install, smoke, remove;
#     program    needs nothing built but the program (the folders of
#                velorin_program_test_dirs);
#     build      the builds; setup: the fixtures above.
# A folder's tests are set up at the end of the folder (cmake_language(DEFER)), where
# CMake 3.25 lets their properties be read and set: velorin_add_test arranges it, and
# a folder of add_test calls only says velorin_test_folder() once.

set(velorin_support_dir ${CMAKE_CURRENT_LIST_DIR})
set(velorin_support_binary_dir ${PROJECT_BINARY_DIR}/tests/support)
set(velorin_homes ${velorin_support_binary_dir}/homes)
set(velorin_font_cache ${velorin_support_binary_dir}/fontconfig-cache)
set(VELORIN_FONT_CACHE ${velorin_font_cache})
configure_file(${velorin_support_dir}/fonts.conf.in ${velorin_support_binary_dir}/fonts.conf @ONLY)
find_program(VELORIN_FC_CACHE fc-cache)
find_program(VELORIN_NICE nice)

# Whatever Qt reads from the environment that changes how a widget looks or where it
# goes, and any other QT_ name set where CMake was configured; the desktop session's
# names, a display and a session bus (the tests start their own where they need one).
set(velorin_cleared
  QT_QPA_PLATFORMTHEME QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_FONTDIR QT_QPA_GENERIC_PLUGINS
  QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
  QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR_ROUNDING_POLICY QT_FONT_DPI QT_USE_PHYSICAL_DPI
  QT_DPI_ADJUSTMENT_POLICY QT_PLUGIN_PATH QT_IM_MODULE QT_ACCESSIBILITY
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_LOGGING_RULES QT_LOGGING_CONF QT_MESSAGE_PATTERN
  QT_DEBUG_PLUGINS QT_FATAL_WARNINGS QT_FATAL_CRITICALS QT_HASH_SEED QT_NO_GLIB
  QT_XCB_GL_INTEGRATION QT_XCB_NO_XI2 QT_XCB_FORCE_SOFTWARE_OPENGL QT_OPENGL QT_QUICK_BACKEND
  QT_WAYLAND_DECORATION QT_WAYLAND_SHELL_INTEGRATION QT_WAYLAND_DISABLE_WINDOWDECORATION
  QT_USE_NATIVE_WINDOWS QT_ANIMATION_DURATION_FACTOR QT_ENABLE_GLYPH_CACHE_WORKAROUND
  QT_NO_XDG_DESKTOP_PORTAL QT_QPA_PLATFORMTHEME_FALLBACK
  XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE DESKTOP_SESSION KDE_FULL_SESSION
  KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID SESSION_MANAGER GTK_THEME GTK_MODULES
  DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
  FONTCONFIG_PATH FONTCONFIG_SYSROOT LANGUAGE LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE
  LC_MONETARY LC_MESSAGES LC_PAPER LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT
  LC_IDENTIFICATION XCURSOR_THEME XCURSOR_SIZE XKB_DEFAULT_LAYOUT LD_PRELOAD FAKETIME)
execute_process(COMMAND ${CMAKE_COMMAND} -E environment OUTPUT_VARIABLE velorin_environment)
string(REGEX MATCHALL "(^|\n)QT_[A-Za-z0-9_]*=" velorin_qt_names "${velorin_environment}")
foreach(name ${velorin_qt_names})
  string(REGEX REPLACE "^\n?(.*)=$" "\\1" name "${name}")
  list(APPEND velorin_cleared ${name})
endforeach()
list(REMOVE_DUPLICATES velorin_cleared)
set(velorin_set
  # The sanitized build's defaults, before the caller's own options, which win: no
  # leak search (the system's libraries, D-Bus's among them, keep some to the end),
  # and the first fault ends the test.
  "ASAN_OPTIONS=string_prepend:detect_leaks=0:abort_on_error=1:"
  "UBSAN_OPTIONS=string_prepend:print_stacktrace=1:halt_on_error=1:"
  QT_QPA_PLATFORM=set:offscreen LANG=set:C.UTF-8 LC_ALL=set:C.UTF-8 TZ=set:UTC
  XDG_CONFIG_DIRS=set:/etc/xdg XDG_DATA_DIRS=set:/usr/local/share:/usr/share
  # Only the fonts of the packages scripts/deps.sh installs, and none of the machine's
  # or the user's font settings; the cache stays warm in the build tree.
  FONTCONFIG_FILE=set:${velorin_support_binary_dir}/fonts.conf
  VELORIN_FONT_CACHE=set:${velorin_font_cache})

# velorin_test_folder(): the tests this folder adds are set up at its end.
function(velorin_test_folder)
  get_property(scheduled DIRECTORY PROPERTY VELORIN_TEST_FOLDER)
  if(NOT scheduled)
    set_property(DIRECTORY PROPERTY VELORIN_TEST_FOLDER ON)
    set_property(GLOBAL APPEND PROPERTY VELORIN_TEST_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
    cmake_language(DEFER CALL velorin_set_up_folder_tests)
  endif()
endfunction()

# The labels a test has: its own and its folders'.
function(velorin_test_labels test out)
  get_property(labels TEST ${test} PROPERTY LABELS)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  while(dir)
    get_property(folder_labels DIRECTORY ${dir} PROPERTY LABELS)
    list(APPEND labels ${folder_labels})
    get_filename_component(name ${dir} NAME)
    get_filename_component(parent ${dir} DIRECTORY)
    if(name IN_LIST velorin_program_test_dirs AND parent STREQUAL "${PROJECT_SOURCE_DIR}/tests")
      list(APPEND labels program)
    endif()
    get_property(dir DIRECTORY ${dir} PROPERTY PARENT_DIRECTORY)
  endwhile()
  set(${out} ${labels} PARENT_SCOPE)
endfunction()

function(velorin_set_up_folder_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    velorin_test_labels(${test} labels)
    if(NOT labels MATCHES "(^|;)(display|package|fuzz|network)(;|$)")
      list(APPEND labels offscreen)
    endif()
    if("package" IN_LIST labels)
      list(REMOVE_ITEM labels program)  # it needs its own build, not the program
    endif()
    list(REMOVE_DUPLICATES labels)
    set_property(TEST ${test} PROPERTY LABELS ${labels})
    if("orca" IN_LIST labels)
      # One Orca of a user runs at a time on the whole machine.
      set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK orca)
    endif()

    # The build that makes what it runs.
    get_property(target TEST ${test} PROPERTY VELORIN_TARGET)
    if("package" IN_LIST labels)
      set(build "")  # the package's own build
    elseif(target AND labels MATCHES "(^|;)(long|fuzz)(;|$)")
      set(build long_built)
      set_property(GLOBAL APPEND PROPERTY VELORIN_LONG_TARGETS ${target})
    elseif("program" IN_LIST labels)
      set(build program_built)
    else()
      set(build built)
    endif()
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED test_homes)
    if(build)
      set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${build})
    endif()
    if(VELORIN_FC_CACHE)
      set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED font_cache)
    endif()

    # The environment, under the test's own.
    set(home ${velorin_homes}/${test})
    set(modifications
      HOME=set:${home}/home XDG_CONFIG_HOME=set:${home}/config XDG_DATA_HOME=set:${home}/data
      XDG_CACHE_HOME=set:${home}/cache XDG_STATE_HOME=set:${home}/state XDG_RUNTIME_DIR=set:${home}/runtime)
    get_property(own TEST ${test} PROPERTY ENVIRONMENT)
    get_property(own_modifications TEST ${test} PROPERTY ENVIRONMENT_MODIFICATION)
    set(own_names "")
    foreach(entry IN LISTS own own_modifications)
      string(REGEX REPLACE "=.*" "" name "${entry}")
      list(APPEND own_names ${name})
    endforeach()
    foreach(name ${velorin_cleared})
      if(NOT name IN_LIST own_names)
        list(APPEND modifications ${name}=unset:)
      endif()
    endforeach()
    foreach(entry ${velorin_set})
      string(REGEX REPLACE "=.*" "" name "${entry}")
      if(NOT name IN_LIST own_names)
        list(APPEND modifications ${entry})
      endif()
    endforeach()
    set_property(TEST ${test} PROPERTY ENVIRONMENT_MODIFICATION ${modifications} ${own_modifications})
    set_property(GLOBAL APPEND PROPERTY VELORIN_TESTS ${test})
  endforeach()
endfunction()

# velorin_finish_tests(): after every folder's tests are set up, the fixtures and the
# builds they require.
function(velorin_finish_tests)
  get_property(tests GLOBAL PROPERTY VELORIN_TESTS)
  # A HOME and XDG folders a test, emptied at the start of a run; the runtime folder
  # private, as a login's is.
  file(CONFIGURE OUTPUT ${velorin_support_binary_dir}/test_homes.cmake CONTENT [[
file(REMOVE_RECURSE "@velorin_homes@")
foreach(test @tests@)
  set(home "@velorin_homes@/${test}")
  file(MAKE_DIRECTORY "${home}/home" "${home}/config" "${home}/data" "${home}/cache" "${home}/state"
       "${home}/runtime")
  file(CHMOD "${home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
]] @ONLY)
  add_test(NAME test_homes COMMAND ${CMAKE_COMMAND} -P ${velorin_support_binary_dir}/test_homes.cmake)
  set_tests_properties(test_homes PROPERTIES FIXTURES_SETUP test_homes LABELS setup)
  if(VELORIN_FC_CACHE)
    add_test(NAME font_cache COMMAND ${VELORIN_FC_CACHE})
    set_tests_properties(font_cache PROPERTIES FIXTURES_SETUP font_cache LABELS setup
      ENVIRONMENT_MODIFICATION "FONTCONFIG_FILE=set:${velorin_support_binary_dir}/fonts.conf")
  endif()

  # The builds are tests too, so that tests start while the rest compiles; one at a
  # time in the build tree (RESOURCE_LOCK): the program, then the longest tests and
  # the fuzz target, then everything. Each has nothing to do after a full build.
  set(build ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR})
  if(VELORIN_NICE)
    # Below the real-window tests, whose events a compiler must not starve.
    set(build ${VELORIN_NICE} -n 10 ${build})
  endif()
  add_test(NAME build_program COMMAND ${build} --target velorin)
  set_tests_properties(build_program PROPERTIES FIXTURES_SETUP program_built)
  set(builds build_program)
  get_property(long_targets GLOBAL PROPERTY VELORIN_LONG_TARGETS)
  if(long_targets)
    list(REMOVE_DUPLICATES long_targets)
    add_test(NAME build_long COMMAND ${build} --target ${long_targets})
    set_tests_properties(build_long PROPERTIES FIXTURES_SETUP long_built DEPENDS build_program)
    list(APPEND builds build_long)
  endif()
  add_test(NAME build_all COMMAND ${build})
  set_tests_properties(build_all PROPERTIES FIXTURES_SETUP built DEPENDS "${builds}")
  list(APPEND builds build_all)
  set_tests_properties(${builds} PROPERTIES RESOURCE_LOCK build_tree LABELS build TIMEOUT 3600
    COST 1000)
endfunction()

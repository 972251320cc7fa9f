# Read by ctest, in its own process, before it starts any test (see CMakeLists.txt
# here): the environment every test inherits, and a HOME and XDG folders a test.

# Whatever Qt reads from the environment, the desktop session's names, a display and
# a session bus: the tests start their own where they need one.
execute_process(COMMAND "${VELORIN_CMAKE}" -E environment OUTPUT_VARIABLE velorin_environment)
string(REGEX MATCHALL "(^|\n)QT_[A-Za-z0-9_]*=" velorin_qt_names "${velorin_environment}")
foreach(name ${velorin_qt_names})
  string(REGEX REPLACE "^\n?(.*)=$" "\\1" name "${name}")
  unset(ENV{${name}})
endforeach()
foreach(name
    XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE DESKTOP_SESSION KDE_FULL_SESSION
    KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID SESSION_MANAGER GTK_THEME GTK_MODULES
    DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    FONTCONFIG_PATH FONTCONFIG_SYSROOT LANGUAGE LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE
    LC_MONETARY LC_MESSAGES LC_PAPER LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT
    LC_IDENTIFICATION XCURSOR_THEME XCURSOR_SIZE XKB_DEFAULT_LAYOUT LD_PRELOAD FAKETIME)
  unset(ENV{${name}})
endforeach()
# The sanitized build's options as scripts/test.sh sets them, unless the caller chose
# others: no leak search (the system's libraries, D-Bus's among them, keep some to
# the end), and the first fault ends the test.
if(NOT DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} detect_leaks=0:abort_on_error=1)
endif()
if(NOT DEFINED ENV{UBSAN_OPTIONS})
  set(ENV{UBSAN_OPTIONS} print_stacktrace=1:halt_on_error=1)
endif()
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{LANG} C.UTF-8)
set(ENV{LC_ALL} C.UTF-8)
set(ENV{TZ} UTC)
set(ENV{XDG_CONFIG_DIRS} /etc/xdg)
set(ENV{XDG_DATA_DIRS} /usr/local/share:/usr/share)
# Only the fonts of the packages scripts/deps.sh installs, and none of the machine's
# or the user's font settings; the cache stays warm in the build tree.
set(ENV{FONTCONFIG_FILE} "${VELORIN_FONTCONFIG_FILE}")
set(ENV{VELORIN_FONT_CACHE} "${VELORIN_FONT_CACHE}")
if(VELORIN_FC_CACHE)
  execute_process(COMMAND "${VELORIN_FC_CACHE}" OUTPUT_QUIET ERROR_QUIET)
endif()

# A HOME and XDG folders a test, empty at the start of every run; the runtime folder
# private, as a login's is. Two ctest runs at once on the same build each name their
# own folder in VELORIN_TEST_RUN, or the second empties the first's (scripts/test.sh
# does so).
set(run "$ENV{VELORIN_TEST_RUN}")
if(NOT run MATCHES "^[A-Za-z0-9_-]+$")
  set(run default)
endif()
file(REMOVE_RECURSE "${VELORIN_TEST_HOMES}/${run}")
foreach(test ${VELORIN_TESTS})
  set(home "${VELORIN_TEST_HOMES}/${run}/${test}")
  file(MAKE_DIRECTORY "${home}/home" "${home}/config" "${home}/data" "${home}/cache" "${home}/state"
       "${home}/runtime")
  file(CHMOD "${home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_tests_properties("${test}" PROPERTIES ENVIRONMENT_MODIFICATION
    "HOME=set:${home}/home;XDG_CONFIG_HOME=set:${home}/config;XDG_DATA_HOME=set:${home}/data;XDG_CACHE_HOME=set:${home}/cache;XDG_STATE_HOME=set:${home}/state;XDG_RUNTIME_DIR=set:${home}/runtime")
endforeach()

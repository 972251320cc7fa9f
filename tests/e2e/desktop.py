"""The end-to-end tests' desktop: X and Wayland servers, a window manager and a D-Bus
session of the test's own, and the environment the program runs in, set in one place.

    import desktop
    desktop.require("Xvfb", "xdotool")        # exits 77 (skipped) naming what is missing
    with desktop.Desktop() as session:        # a scratch folder; everything stopped at the end
        session.start_xvfb((1024, 768))       # sets DISPLAY in session.env
        session.start_openbox()               # the tests' own rc.xml and theme; back once it frames
        session.start_weston()                # a headless Weston; sets WAYLAND_DISPLAY
        session.start_weston(on_x=True)       # one whose screen is a window on the X server, for X input
        session.start_dbus()                  # a private bus; sets DBUS_SESSION_BUS_ADDRESS
        session.start_accessibility_bus()     # AT-SPI's bus on it; skips (77) when it does not come up
        pyatspi = session.pyatspi()           # read through that bus, in the session's environment
        env = session.program_env(platform="xcb", today=datetime.date(2015, 8, 31))
        velorin = session.start([program], env=env, stdout=log, stderr=subprocess.STDOUT)

`session.env` is the environment every process of the session gets. It is built from
nothing, not inherited, so that nothing of the machine or the user's session reaches
the program: fonts from the project's own fontconfig file (tests/support/fonts.conf.in:
only the packages scripts/deps.sh installs), HOME and the XDG folders in the scratch
folder (`session.home`, `session.config` = XDG_CONFIG_HOME, XDG_RUNTIME_DIR private),
the C.UTF-8 locale, UTC, no platform theme, style or scale of Qt's. PATH and the
sanitizers' options are passed on. `program_env` adds Qt's platform and, if asked, a
fixed today through libfaketime (`FAKETIME_LIBRARY`; None when it is not installed).

`session.start` starts any process with `session.env` (or the env given) and stops it
with the session; `session.x(*argv)` runs an X client such as xprop and returns its
output. Give `Desktop(scratch)` a folder to keep; otherwise it makes one and removes it.

What every script needs besides: `check(condition, message)` raises `Failure`,
`skip(reason)` exits 77, `wait_for(what, probe)` polls, `report(faults)` prints them
and returns the exit status; `end(process)` ends a process with what it started;
`long_date(day)` is a date as the program writes it in the session's locale;
`Picture` is a photograph's pixels; `accessible_application` and `find_accessible`
find the program and its parts through AT-SPI.
"""

import datetime
import glob
import importlib.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
FONTS_CONF = os.path.join(SOURCE, "tests", "support", "fonts.conf.in")
OPENBOX_CONFIG = os.path.join(HERE, "openbox", "rc.xml")
OPENBOX_DATA = os.path.join(HERE, "openbox")  # holds themes/Velorin-Test
FAKETIME_LIBRARY = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))), None)
PASSED_ON = ("PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")
ACCESSIBILITY_BUS_LAUNCHER = next((path for path in ("/usr/libexec/at-spi-bus-launcher",
                                                     "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                                   if os.access(path, os.X_OK)), None)
SYSTEM_PYTHON = "/usr/bin/python3"

# Qt's C locale writes the long date as "dddd, d MMMM yyyy", in English.
WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]


class Failure(Exception):
    """A server that would not start, or a test's own check that failed."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def skip(reason):
    """Says why and exits 77 (skipped)."""
    print(f"skipped: {reason}", flush=True)
    sys.exit(SKIP)


def require(*tools):
    """Exits 77 (skipped) when one of `tools` is not on PATH."""
    for tool in tools:
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")


def require_accessibility_bus():
    """Exits 77 (skipped) when this machine cannot start the accessibility bus."""
    require("dbus-daemon", "dbus-send")
    if not ACCESSIBILITY_BUS_LAUNCHER:
        skip("at-spi-bus-launcher (at-spi2-core) is not installed")


def require_pyatspi():
    """Exits 77 (skipped) when pyatspi is missing. Debian's is for Debian's interpreter,
    and another python3 may come first in PATH: the script is then run again by that one."""
    if importlib.util.find_spec("pyatspi") is None:
        if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, os.path.abspath(sys.argv[0]), *sys.argv[1:]])
        skip("python3-pyatspi is not installed")


def wait_for(what, probe, timeout=30.0, pump=None, process=None):
    """Polls `probe` until it returns something true, and returns that; fails after
    `timeout` seconds or once `process` has ended. `pump`, when given, is called before
    each probe (to deliver the events that arrived)."""
    deadline = time.monotonic() + timeout
    while True:
        if pump:
            pump()
        value = probe()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise Failure(f"{what}: {process.args[0]} ended with status {process.returncode}")
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)



def report(faults):
    """Prints each fault, or PASS when there is none; returns the exit status."""
    for fault in faults:
        print("FAIL:", fault, file=sys.stderr)
    if faults:
        return 1
    print("PASS")
    return 0


def report_failure(error, output, last=None):
    """Prints a failure and what the program wrote to OUTPUT (a file, or None), its
    last LAST characters if given; returns the exit status."""
    text = ""
    if output:
        output.seek(0)
        text = output.read()[-last:] if last else output.read()
    print(f"FAIL: {error}\nprogram output:\n{text}", file=sys.stderr)
    return 1


def long_date(day):
    return f"{WEEKDAYS[day.weekday()]}, {day.day} {MONTHS[day.month - 1]} {day.year}"


def descendants(root):
    """The processes under `root`, by generation: [children, grandchildren, ...]."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    # "pid (name) state ppid ...": the name may hold spaces.
                    parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
    levels, current = [], [root]
    while current:
        current = [pid for pid, parent in parents.items() if parent in current]
        if current:
            levels.append(current)
    return levels


def end(process, grace=5):
    """Ends `process` and what it started: the descendants first, deepest first, with
    a moment between generations so that each is reaped by its parent; then `process`
    itself, by SIGTERM and after `grace` seconds by SIGKILL."""
    if process is None or process.poll() is not None:
        return
    for level in reversed(descendants(process.pid)):
        for pid in level:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        time.sleep(0.2)
    process.terminate()
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Picture:
    """The RGB pixels of a photograph (a PNG from ImageMagick's import)."""

    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
        self.width, self.height = map(int, size.stdout.split())
        self.data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                                   check=True).stdout
        check(len(self.data) == 3 * self.width * self.height, f"{path}: short pixel data")

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])


def accessible_application(pyatspi, pid):
    """The program's application on the accessibility bus, that of process `pid`; None
    until it is there."""
    top = pyatspi.Registry.getDesktop(0)  # AT-SPI's root: its children are the applications
    for index in range(top.childCount):
        app = top.getChildAtIndex(index)
        if app is not None and app.name == "Velorin" and app.get_process_id() == pid:
            return app
    return None


def find_accessible(root, predicate):
    """The first accessible under `root` (itself included), depth first, that matches."""
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        try:
            if predicate(node):
                return node
            stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
        except Exception:  # a node that went away while walking
            continue
    return None


class Desktop:
    def __init__(self, scratch=None):
        self.own_scratch = scratch is None
        self.scratch = scratch or tempfile.mkdtemp(prefix="velorin-desktop-")
        self.processes = []
        self.home = self._folder("home")
        self.config = self._folder("config")
        runtime = self._folder("runtime")
        os.chmod(runtime, 0o700)
        self.env = {name: os.environ[name] for name in PASSED_ON if name in os.environ}
        self.env.setdefault("PATH", "/usr/bin:/bin")
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": self._folder("data"),
            "XDG_CACHE_HOME": self._folder("cache"),
            "XDG_STATE_HOME": self._folder("state"),
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_DIRS": "/etc/xdg",
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "FONTCONFIG_FILE": self._fonts_conf(),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "TZ": "UTC",
        })

    def _folder(self, name):
        path = os.path.join(self.scratch, name)
        os.makedirs(path, exist_ok=True)
        return path

    def _fonts_conf(self):
        # A cache that stays warm from run to run: ctest's, or one in /tmp.
        cache = os.environ.get("VELORIN_FONT_CACHE")
        if not cache:
            cache = os.path.join(tempfile.gettempdir(), f"velorin-fontconfig-{os.getuid()}")
            os.makedirs(cache, mode=0o700, exist_ok=True)
            if os.stat(cache).st_uid != os.getuid():
                cache = os.path.join(self.scratch, "fontconfig-cache")
        path = os.path.join(self.scratch, "fonts.conf")
        with open(FONTS_CONF, encoding="utf-8") as template, open(path, "w", encoding="utf-8") as conf:
            conf.write(template.read().replace("@VELORIN_FONT_CACHE@", cache))
        return path

    def __enter__(self):
        return self

    def __exit__(self, *error):
        self.stop()

    def start(self, argv, env=None, **popen):
        """Starts `argv` in the session (with `session.env` unless `env` is given); it
        is killed when the session stops."""
        popen.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=self.env if env is None else env, **popen)
        self.processes.append(process)
        return process

    def x(self, *argv, timeout=20):
        """Runs an X client on the session's display; returns its output."""
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=timeout)
        if done.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed: {done.stderr.strip()}")
        return done.stdout

    def start_xvfb(self, screen=(1024, 768), *options):
        """An Xvfb server on a free display (-displayfd), `screen` pixels at 24 bits."""
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.scratch, "xvfb.log"), "w")
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
                    "-nolisten", "tcp", "-noreset", *options],
                   pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT)
        log.close()
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number.isdigit():
            raise Failure("Xvfb did not start: " + open(os.path.join(self.scratch, "xvfb.log")).read())
        self.env["DISPLAY"] = ":" + number
        return self.env["DISPLAY"]

    def start_openbox(self):
        """Openbox on the session's display with the tests' rc.xml and theme (a fixed
        title font). Returns once it has framed a probe window: it names itself on the
        root early in its start and can lose a window mapped before it has finished."""
        openbox = self.launch_openbox()
        try:
            wait_for("Openbox to name itself", lambda: self._root("_NET_SUPPORTING_WM_CHECK"), timeout=20,
                     process=openbox)
            wait_for("Openbox to frame a window", lambda: self._probe_framed(openbox), timeout=30)
        except Failure as error:
            raise Failure(f"{error}\n{open(os.path.join(self.scratch, 'openbox.log')).read()}")
        return openbox

    def launch_openbox(self, *options, log="openbox.log"):
        """Starts Openbox with the tests' rc.xml and theme and OPTIONS (--replace), its
        output in LOG in the scratch folder, and returns at once."""
        env = dict(self.env, XDG_DATA_DIRS=OPENBOX_DATA + ":" + self.env["XDG_DATA_DIRS"])
        with open(os.path.join(self.scratch, log), "w") as output:
            return self.start(["openbox", *options, "--config-file", OPENBOX_CONFIG], env=env, stdout=output,
                              stderr=subprocess.STDOUT)

    def _probe_framed(self, openbox):
        """Maps a probe window and waits a second for Openbox to take it."""
        probe = subprocess.Popen(["xmessage", "-timeout", "30", "-name", "velorin-probe", "probe"],
                                 env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for("the probe", lambda: self._root("_NET_CLIENT_LIST"), timeout=1, process=openbox)
            return True
        except Failure:
            if openbox.poll() is not None:
                raise
            return False
        finally:
            probe.kill()
            probe.wait()
            wait_for("Openbox to let the probe go", lambda: not self._root("_NET_CLIENT_LIST"), timeout=10)

    def _root(self, name):
        """The windows a property of the root window lists."""
        done = subprocess.run(["xprop", "-root", name], env=self.env, capture_output=True, text=True, timeout=20)
        return re.findall(r"0x[0-9a-f]+", done.stdout) if done.returncode == 0 else []

    def start_weston(self, screen=(1024, 768), socket="velorin-test", on_x=False):
        """A Weston with no configuration of the user's, headless or, `on_x`, showing
        its screen as a window at the top left of the session's X server (started
        first, as large), whose pointer and keyboard it takes; its socket is in
        XDG_RUNTIME_DIR. Returns once the socket is there."""
        log = open(os.path.join(self.scratch, "weston.log"), "w")
        backend = ["--backend=x11-backend.so", "--use-pixman"] if on_x else ["--backend=headless-backend.so"]
        weston = self.start(["weston", "--no-config", *backend, f"--socket={socket}",
                             f"--width={screen[0]}", f"--height={screen[1]}", "--idle-time=0"],
                            stdout=log, stderr=subprocess.STDOUT)
        log.close()
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], socket)
        try:
            wait_for("Weston's socket", lambda: os.path.exists(path), timeout=10, process=weston)
        except Failure as error:
            raise Failure(f"{error}\n{open(os.path.join(self.scratch, 'weston.log')).read()}")
        self.env["WAYLAND_DISPLAY"] = socket
        return weston

    def start_dbus(self):
        """A session bus of the session's own; the services it starts get `session.env`."""
        read_end, write_end = os.pipe()
        self.start(["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                   pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            address = pipe.readline().strip()
        if not address:
            raise Failure("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        return address

    def start_accessibility_bus(self):
        """at-spi-bus-launcher on the session's bus (require_accessibility_bus and
        start_dbus first), where the program and pyatspi find it; it, the accessibility
        bus and the registry it starts end with the session. Skips (77) when the bus
        does not come up, with the launcher's log. Returns the launcher."""
        log = open(os.path.join(self.scratch, "at-spi-bus-launcher.log"), "w+")
        # Started here rather than by the session bus on the first request for the
        # address, which would leave that one orphaned when the test ends.
        launcher = self.start([ACCESSIBILITY_BUS_LAUNCHER, "--launch-immediately"], stdout=log,
                              stderr=subprocess.STDOUT)

        def ask(*argv):
            done = subprocess.run(["dbus-send", "--session", "--print-reply=literal", *argv], env=self.env,
                                  capture_output=True, text=True, timeout=10)
            return done.stdout.strip() if done.returncode == 0 else ""

        try:
            # Its name before its address: asked for the address before the launcher
            # owns the name, the session bus would start a second launcher of its own.
            wait_for("the accessibility bus launcher", lambda: launcher.poll() is not None or "true" in ask(
                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                "string:org.a11y.Bus"), timeout=20)
            check(launcher.poll() is None, "at-spi-bus-launcher ended")
            wait_for("the accessibility bus", lambda: ask("--dest=org.a11y.Bus", "/org/a11y/bus",
                                                          "org.a11y.Bus.GetAddress"), timeout=20)
        except Failure:
            log.seek(0)
            print(log.read(), file=sys.stderr)
            skip("the AT-SPI accessibility bus did not start in this environment")
        finally:
            log.close()
        return launcher

    def pyatspi(self):
        """pyatspi, reading the session's accessibility bus. This process takes the
        session's environment first: the library finds the bus through DISPLAY and
        DBUS_SESSION_BUS_ADDRESS, and must not find the user's own desktop."""
        os.environ.clear()
        os.environ.update(self.env)
        import pyatspi
        return pyatspi

    def program_env(self, platform=None, today=None, **extra):
        """`session.env` with Qt's platform ("xcb", "wayland", "offscreen"; by default
        xcb with a display, wayland with Weston, offscreen otherwise), today fixed
        through libfaketime at 10:00 when `today` is a date and it is installed, and
        `extra` on top."""
        env = dict(self.env)
        if platform is None:
            platform = "xcb" if "DISPLAY" in env else "wayland" if "WAYLAND_DISPLAY" in env else "offscreen"
        env["QT_QPA_PLATFORM"] = platform
        if today is not None and FAKETIME_LIBRARY:
            env["LD_PRELOAD"] = FAKETIME_LIBRARY
            env["FAKETIME"] = today.strftime("@%Y-%m-%d 10:00:00")
            env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
            # Real file times, or fontconfig takes every cache for stale and rebuilds it.
            env["NO_FAKE_STAT"] = "1"
            # A sanitized build wants its runtime first among the loaded libraries.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        env.update(extra)
        return env

    def stop(self):
        """Kills what the session started, last first, and removes its own scratch folder.
        A process that has started others (a bus and the services it started) is ended
        with them, children first."""
        for process in reversed(self.processes):
            if process.poll() is None:
                if descendants(process.pid):
                    end(process)
                else:
                    process.kill()
            process.wait()
        self.processes = []
        if self.own_scratch:
            shutil.rmtree(self.scratch, ignore_errors=True)


def today_or_fixed(day):
    """`day` when libfaketime can fix today, the real today otherwise."""
    return day if FAKETIME_LIBRARY else datetime.date.today()

"""The end-to-end tests' desktop: X and Wayland servers, a window manager and a D-Bus
session of the test's own, and the environment the program runs in, set in one place.

    import desktop
    desktop.require("Xvfb", "xdotool")        # exits 77 (skipped) naming what is missing
    with desktop.Desktop() as session:        # a scratch folder; everything stopped at the end
        session.start_xvfb((1024, 768))       # sets DISPLAY in session.env
        session.start_openbox()               # the tests' own rc.xml and theme; back once it frames
        session.start_weston()                # a headless Weston; sets WAYLAND_DISPLAY
        session.start_dbus()                  # a private bus; sets DBUS_SESSION_BUS_ADDRESS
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
"""

import datetime
import glob
import os
import re
import shutil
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


class Failure(Exception):
    """A server that would not start, or a test's own check that failed."""


def require(*tools):
    """Exits 77 (skipped) when one of `tools` is not on PATH."""
    for tool in tools:
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed", flush=True)
            sys.exit(SKIP)


def wait_until(what, probe, timeout=20.0, process=None):
    """Polls `probe` until it returns something true, and returns that; fails after
    `timeout` seconds or once `process` has ended."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise Failure(f"{what}: {process.args[0]} ended with status {process.returncode}")
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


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
        env = dict(self.env, XDG_DATA_DIRS=OPENBOX_DATA + ":" + self.env["XDG_DATA_DIRS"])
        log = open(os.path.join(self.scratch, "openbox.log"), "w")
        openbox = self.start(["openbox", "--config-file", OPENBOX_CONFIG], env=env, stdout=log,
                             stderr=subprocess.STDOUT)
        log.close()
        try:
            wait_until("Openbox to name itself", lambda: self._root("_NET_SUPPORTING_WM_CHECK"), process=openbox)
            wait_until("Openbox to frame a window", lambda: self._probe_framed(openbox), timeout=30)
        except Failure as error:
            raise Failure(f"{error}\n{open(os.path.join(self.scratch, 'openbox.log')).read()}")
        return openbox

    def _probe_framed(self, openbox):
        """Maps a probe window and waits a second for Openbox to take it."""
        probe = subprocess.Popen(["xmessage", "-timeout", "30", "-name", "velorin-probe", "probe"],
                                 env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until("the probe", lambda: self._root("_NET_CLIENT_LIST"), timeout=1, process=openbox)
            return True
        except Failure:
            if openbox.poll() is not None:
                raise
            return False
        finally:
            probe.kill()
            probe.wait()
            wait_until("Openbox to let the probe go", lambda: not self._root("_NET_CLIENT_LIST"), timeout=10)

    def _root(self, name):
        """The windows a property of the root window lists."""
        done = subprocess.run(["xprop", "-root", name], env=self.env, capture_output=True, text=True, timeout=20)
        return re.findall(r"0x[0-9a-f]+", done.stdout) if done.returncode == 0 else []

    def start_weston(self, screen=(1024, 768), socket="velorin-test"):
        """A headless Weston with no configuration of the user's; its socket is in
        XDG_RUNTIME_DIR. Returns once the socket is there."""
        log = open(os.path.join(self.scratch, "weston.log"), "w")
        weston = self.start(["weston", "--no-config", "--backend=headless-backend.so", f"--socket={socket}",
                             f"--width={screen[0]}", f"--height={screen[1]}", "--idle-time=0"],
                            stdout=log, stderr=subprocess.STDOUT)
        log.close()
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], socket)
        try:
            wait_until("Weston's socket", lambda: os.path.exists(path), timeout=10, process=weston)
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
        """Kills what the session started, last first, and removes its own scratch folder."""
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
        self.processes = []
        if self.own_scratch:
            shutil.rmtree(self.scratch, ignore_errors=True)


def today_or_fixed(day):
    """`day` when libfaketime can fix today, the real today otherwise."""
    return day if FAKETIME_LIBRARY else datetime.date.today()

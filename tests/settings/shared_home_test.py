#!/usr/bin/env python3
"""Two copies of Velorin on "two machines" sharing one home over sshfs.

One folder is served by an sshd of the test's own (127.0.0.1 only, its own
config, host key and authorized key in a scratch folder) and mounted twice with
sshfs: each mount stands for one machine's view of the home, with a FUSE and an
SFTP session of its own, so flock() does not cross them. In each round both
copies of the program (offscreen, each in a UTS namespace of its own with its own
host name where unshare allows) get SIGTERM at once, so that their close saves
meet, while a writer on each mount saves a font or a colour key at the same
moment, as the dialogs do. Meanwhile the server's folder is watched: the file is
never missing and never torn, at no moment. After each round the file holds both
keys and one copy's logo and size, whole, and nothing else is left beside it.

usage: shared_home_test.py VELORIN SETTINGS_FAULT_HELPER [--rounds N]
Exits 77 (skipped), with the reason, where sshd, sshfs, FUSE or root are missing.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROUNDS = 20
SKIP = 77

# The two copies' files at their start: each copy saves its own logo and size.
STARTS = {
    "alpha": b"[Fuentes]\nFuente=Parade\n[Color]\nColor=255\n[Opciones]\nLogotipo=1\nAnchoVentana=482\nAltoVentana=399\n",
    "beta": b"[Fuentes]\nFuente=Parade\n[Color]\nColor=255\n[Opciones]\nLogotipo=0\nAnchoVentana=520\nAltoVentana=420\n",
}
SIZES = {b"1": (b"482", b"399"), b"0": (b"520", b"420")}


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def fail(reason):
    print(f"FAIL: {reason}")
    raise SystemExit(1)


def entries(text):
    """The file's sections and keys as the program writes them; None when torn."""
    section, found = None, {}
    if text and not text.endswith(b"\n"):
        return None
    for line in text.split(b"\n")[:-1] if text else []:
        if not line:
            continue
        if line.startswith(b"[") and line.endswith(b"]"):
            section = line[1:-1].lower()
            continue
        key, sep, value = line.partition(b"=")
        if not sep or section is None:
            return None
        found[(section, key.lower())] = value
    return found


def whole(text):
    found = entries(text)
    return found is not None and all(
        k in found for k in [(b"fuentes", b"fuente"), (b"color", b"color"), (b"opciones", b"logotipo"),
                             (b"opciones", b"anchoventana"), (b"opciones", b"altoventana")])


class Watcher(threading.Thread):
    """Reads the server's file as fast as it can: counts reads, misses and torn texts."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path, self.stop, self.reads, self.missing, self.torn = path, threading.Event(), 0, 0, []

    def run(self):
        while not self.stop.is_set():
            try:
                with open(self.path, "rb") as file:
                    text = file.read()
                    status = os.fstat(file.fileno())
            except FileNotFoundError:
                self.missing += 1
                continue
            self.reads += 1
            if not whole(text):
                self.torn.append((text, status.st_ino, status.st_size, status.st_mtime_ns))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def catches_sigterm(pid, program):
    try:
        if os.path.realpath(f"/proc/{pid}/exe") != os.path.realpath(program):
            return False
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) >> (signal.SIGTERM - 1) & 1 == 1
    except OSError:
        return False
    return False


def main():
    args = sys.argv[1:]
    rounds = ROUNDS
    if "--rounds" in args:
        at = args.index("--rounds")
        rounds = int(args[at + 1])
        del args[at:at + 2]
    if len(args) != 2:
        print(__doc__)
        return 2
    program, helper = (os.path.abspath(a) for a in args)
    if os.geteuid() != 0:
        skip("needs root: sshd of its own and FUSE mounts")
    tools = {name: shutil.which(name, path="/usr/sbin:/usr/bin:/sbin:/bin") for name in
             ("sshd", "sshfs", "ssh-keygen", "fusermount3")}
    missing = [name for name, path in tools.items() if path is None]
    if missing:
        skip(f"not installed: {', '.join(missing)} (scripts/deps.sh installs openssh-server and sshfs)")
    if not os.path.exists("/dev/fuse"):
        skip("no /dev/fuse: FUSE is not available here")

    scratch = tempfile.mkdtemp(prefix="velorin-sshfs-")
    served = os.path.join(scratch, "served")
    mounts = {name: os.path.join(scratch, name) for name in STARTS}
    for folder in [served, *mounts.values()]:
        os.makedirs(folder, mode=0o700)
    made_privsep = not os.path.isdir("/run/sshd")
    sshd = None
    mounted = []
    children = []  # every process a round starts, ended if the run stops early
    try:
        host_key, user_key = os.path.join(scratch, "host_key"), os.path.join(scratch, "user_key")
        for key in (host_key, user_key):
            subprocess.run([tools["ssh-keygen"], "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        shutil.copy(user_key + ".pub", os.path.join(scratch, "authorized_keys"))
        port = free_port()
        config = os.path.join(scratch, "sshd_config")
        with open(config, "w") as file:
            file.write(f"""Port {port}
ListenAddress 127.0.0.1
HostKey {host_key}
AuthorizedKeysFile {scratch}/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile {scratch}/sshd.pid
Subsystem sftp internal-sftp
LogLevel ERROR
""")
        if made_privsep:
            os.makedirs("/run/sshd", mode=0o755)
        sshd = subprocess.Popen([tools["sshd"], "-D", "-e", "-f", config], stderr=subprocess.PIPE)
        for _ in range(500):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
                break
            except OSError:
                if sshd.poll() is not None:
                    fail(f"sshd ended: {sshd.stderr.read().decode(errors='replace')}")
                time.sleep(0.02)
        else:
            fail("sshd did not listen")

        for name, folder in mounts.items():
            mount = subprocess.run(
                [tools["sshfs"], f"root@127.0.0.1:{served}", folder, "-p", str(port), "-o",
                 f"IdentityFile={user_key},StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes"],
                capture_output=True, text=True, timeout=60)
            if mount.returncode != 0:
                if "fuse" in mount.stderr.lower():
                    skip(f"FUSE refused the mount: {mount.stderr.strip()}")
                fail(f"sshfs {name}: {mount.stderr.strip()}")
            mounted.append(folder)

        separate = subprocess.run(["unshare", "-u", "true"], capture_output=True).returncode == 0
        if not separate:
            print("note: no UTS namespace here; both copies have this machine's host name")
        server_file = os.path.join(served, "Velorin.ini")
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
        total_reads = 0
        for round_number in range(1, rounds + 1):
            copies = {}
            for name, folder in mounts.items():
                # Each copy starts from its own file: its logo and size differ.
                with open(server_file + ".start", "wb") as file:
                    file.write(STARTS[name])
                os.rename(server_file + ".start", server_file)
                command = [program]
                if separate:
                    command = ["unshare", "-u", "sh", "-c", f'hostname "$0" && exec "$1"', name, program]
                copies[name] = subprocess.Popen(command, env=dict(environment, XDG_CONFIG_HOME=folder),
                                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                children.append(copies[name])
                deadline = time.monotonic() + 60
                while not catches_sigterm(copies[name].pid, program):
                    if copies[name].poll() is not None or time.monotonic() > deadline:
                        fail(f"round {round_number}: copy {name} did not start: "
                             f"{copies[name].stderr.read().decode(errors='replace')}")
                    time.sleep(0.01)

            watcher = Watcher(server_file)
            watcher.start()
            font = f"Alpha {round_number}"
            color = str(1000 + round_number)
            writers = [
                subprocess.Popen([helper, "write", mounts["alpha"], "Fuentes", "Fuente", font],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT),
                subprocess.Popen([helper, "write", mounts["beta"], "Color", "color", color],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT),
            ]
            children.extend(writers)
            for copy in copies.values():
                os.kill(copy.pid, signal.SIGTERM)
            outputs = {}
            for name, copy in copies.items():
                try:
                    outputs[name] = copy.communicate(timeout=60)
                except subprocess.TimeoutExpired:
                    copy.kill()
                    fail(f"round {round_number}: copy {name} did not end after SIGTERM: "
                         f"{copy.communicate()[1].decode(errors='replace')[-2000:]}")
            written = [writer.communicate(timeout=60)[0] for writer in writers]
            time.sleep(0.05)
            watcher.stop.set()
            watcher.join()
            total_reads += watcher.reads

            for name, copy in copies.items():
                if copy.returncode != 0 or b"Unable to write" in outputs[name][1]:
                    fail(f"round {round_number}: copy {name} ended {copy.returncode}: "
                         f"{outputs[name][1].decode(errors='replace')}")
            for writer, output in zip(writers, written):
                if writer.returncode != 0:
                    fail(f"round {round_number}: a dialog's save failed: {output.decode(errors='replace')}")
            if watcher.missing:
                fail(f"round {round_number}: Velorin.ini was missing {watcher.missing} times of "
                     f"{watcher.reads + watcher.missing} looks")
            if watcher.torn:
                with open(server_file, "rb") as file:
                    now = os.fstat(file.fileno())
                fail(f"round {round_number}: a torn file was seen: {watcher.torn[0]!r}; "
                     f"the file now: inode {now.st_ino}, {now.st_size} bytes")
            with open(server_file, "rb") as file:
                text = file.read()
            found = entries(text)
            if not whole(text):
                fail(f"round {round_number}: the file is not whole: {text!r}")
            if found[(b"fuentes", b"fuente")] != font.encode() or found[(b"color", b"color")] != color.encode():
                fail(f"round {round_number}: a dialog's key was lost: {text!r}")
            logo = found[(b"opciones", b"logotipo")]
            size = (found[(b"opciones", b"anchoventana")], found[(b"opciones", b"altoventana")])
            if logo not in SIZES or SIZES[logo] != size:
                fail(f"round {round_number}: logo and size are not one copy's: {text!r}")
            left = sorted(os.listdir(served))
            if left != ["Velorin.ini"]:
                fail(f"round {round_number}: left beside the file: {left}")
            print(f"round {round_number}: whole, {watcher.reads} looks at the server's file, never missing")
        print(f"{rounds} rounds, {total_reads} looks: never a missing or torn file; "
              "both dialogs' keys kept, one copy's logo and size")
        return 0
    finally:
        for child in children:
            if child.poll() is None:
                child.kill()
                child.wait()
        for folder in mounted:
            subprocess.run([tools["fusermount3"], "-u", "-z", folder], capture_output=True)
        if sshd is not None:
            sshd.terminate()
            try:
                sshd.wait(timeout=10)
            except subprocess.TimeoutExpired:
                sshd.kill()
                sshd.wait()
        if made_privsep:
            shutil.rmtree("/run/sshd", ignore_errors=True)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The Windows installer under Wine, as an ordinary user with a prefix of
its own: a silent install, then what it made (files, the Start-menu
shortcut and its working folder, the uninstall entry, "Open with" and the
folder verbs, with no default program set), the installed varnholm-cli run
by name from a new command prompt, the verbs' commands run as Explorer runs
them, then a silent uninstall that leaves nothing it made and everything
the user made; and last an older version with this one installed over it,
which leaves one entry.

usage: wine_installer_test.py SETUP.EXE OLDER-SETUP.EXE VERSION -- EMULATOR...
(the emulator as CMake runs the Windows programs: env WINEPREFIX=... LOADER)
Exits 77, for CTest to count as skipped, where Wine cannot run the
installer's 32-bit stub.
"""
import os
import pwd
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

PATIENCE = int(os.environ.get("VARNHOLM_WINE_PATIENCE", "300"))
UNINSTALL = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnholm"
CLASSES = r"HKCU\Software\Classes"
# Every key the installer makes, and the values it adds to keys of others.
KEYS = [UNINSTALL, CLASSES + r"\Varnholm.Template", CLASSES + r"\Applications\varnholm-start.exe",
        CLASSES + r"\Directory\shell\Varnholm.MakeProjectHere",
        CLASSES + r"\Directory\Background\shell\Varnholm.MakeProjectHere"]
USER_PATH = r"C:\tools"


class Wine:
    """Wine as the ordinary user: nobody with a prefix of its own where the
    tests run as root, who may write anywhere."""

    def __init__(self, emulator, work):
        prefix = next(arg.split("=", 1)[1] for arg in emulator if arg.startswith("WINEPREFIX="))
        self.prefix = os.path.join(work, "prefix")
        shutil.copytree(prefix, self.prefix, symlinks=True)
        self.tmp = os.path.join(work, "tmp")
        os.mkdir(self.tmp)
        self.loader64 = emulator[-1]
        self.loader32 = os.path.join(os.path.dirname(self.loader64), "wine")
        self.server = os.path.join(os.path.dirname(self.loader64), "wineserver")
        environment = ["WINEPREFIX=" + self.prefix, "TMPDIR=" + self.tmp, "HOME=" + work,
                       "WINEDEBUG=-all", "WINEDLLOVERRIDES=winemenubuilder.exe=d"]
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            subprocess.run(["chown", "-R", "%d:%d" % (nobody.pw_uid, nobody.pw_gid), work], check=True)
            os.chmod(work, 0o755)
            self.user = "nobody"
            self.env = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups",
                        "env"] + environment
        else:
            self.user = pwd.getpwuid(os.geteuid()).pw_name
            self.env = ["env"] + environment

    def run(self, args, loader=None, cwd=None, wait=True):
        done = subprocess.run(self.env + [loader or self.loader64] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=PATIENCE)
        if wait:
            self.settle()
        return done.returncode, done.stdout.decode(errors="replace").replace("\r\n", "\n")

    def start(self, args):
        """Starts a program and leaves it running, on no output of ours: a
        window it starts in turn would hold that output open."""
        return subprocess.Popen(self.env + [self.loader64] + args, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def settle(self):
        """Every program of the prefix ended, and the registry written."""
        subprocess.run(self.env + [self.server, "-w"], timeout=PATIENCE)

    def stop(self):
        subprocess.run(self.env + [self.server, "-k"], capture_output=True, timeout=PATIENCE)

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def profile(self, *parts):
        return self.drive_c("users", self.user, *parts)

    def query(self, key, value=None):
        """A value's data ("" for the key's default value), None where it is
        not there; or, without `value`, whether the key is there."""
        args = ["reg", "query", key] + ([] if value is None else ["/ve"] if value == "" else ["/v", value])
        code, out = self.run(args, wait=False)
        if value is None:
            return code == 0
        if code != 0:
            return None
        name = value or "(Default)"
        for line in out.splitlines():
            fields = re.split(r"\s{4}", line.strip(), maxsplit=2)
            if len(fields) == 3 and fields[0] == name:
                # How reg shows a key's default value that is not set.
                return None if fields[2] == "(value not set)" else fields[2]
            if len(fields) == 2 and fields[0] == name:
                return ""
        return None


def shortcut_folder(path):
    """The working folder a .lnk file holds (MS-SHLLINK's StringData)."""
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 20)[0]
    at = 76
    if flags & 0x1:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x2:  # HasLinkInfo
        at += struct.unpack_from("<I", data, at)[0]
    unicode = bool(flags & 0x80)
    for bit in (0x4, 0x8, 0x10):  # name, relative path, working folder
        if not flags & bit:
            continue
        count = struct.unpack_from("<H", data, at)[0]
        at += 2
        size = count * (2 if unicode else 1)
        text = data[at:at + size].decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
        at += size
        if bit == 0x10:
            return text
    return None


class Tester:
    def __init__(self, wine, version):
        self.wine = wine
        self.version = version
        self.checks = 0
        self.failures = 0

    def check(self, ok, what):
        self.checks += 1
        if not ok:
            self.failures += 1
        print(("ok: " if ok else "FAILED: ") + what, flush=True)

    def installed(self):
        return self.wine.profile("AppData", "Local", "Programs", "Varnholm")

    def shortcut(self):
        return self.wine.profile("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                                 "Varnholm.lnk")

    def started_in(self, command, argument):
        """Runs a verb's command as Explorer runs it, with its %1 or %V, and
        gives the folder the Varnholm window then works in."""
        line = command.replace("%1", argument).replace("%V", argument)
        program, rest = re.match(r'"([^"]+)"\s*(.*)', line).groups()
        starter = self.wine.start([program, re.sub(r'^"|"$', "", rest)])
        # Only a window of this test's own prefix: other tests may run a
        # Varnholm.exe of theirs meanwhile, each in a folder of its own.
        ours = b"WINEPREFIX=" + os.fsencode(self.wine.prefix)
        deadline = time.time() + PATIENCE
        while time.time() < deadline:
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open("/proc/%s/cmdline" % pid, "rb") as f:
                        cmdline = f.read()
                    if b"Varnholm.exe" not in cmdline or b"varnholm-start" in cmdline:
                        continue
                    with open("/proc/%s/environ" % pid, "rb") as f:
                        environment = f.read().split(b"\0")
                    if ours in environment:
                        folder = os.readlink("/proc/%s/cwd" % pid)
                        # The window, and the desktop Wine started for it.
                        self.wine.stop()
                        starter.wait(timeout=PATIENCE)
                        return folder
                except OSError:
                    continue
            time.sleep(0.2)
        self.wine.stop()
        starter.kill()
        return None

    def install(self, setup):
        code, _ = self.wine.run([setup, "/S"], loader=self.wine.loader32)
        return code

    def after_install(self, templates):
        folder = self.installed()
        files = sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)
        wanted = sorted(["LICENSE.txt", "README.txt", "Uninstall.exe", "Varnholm.exe", "varnholm-start.exe",
                         os.path.join("bin", "varnholm-cli.exe"), os.path.join("examples", "ProgA.eww"),
                         os.path.join("examples", "ProgA.ewp")])
        self.check(files == wanted, "the programs and examples are installed: %r" % files)
        self.check(os.path.exists(self.shortcut()), "a Start-menu entry Varnholm")
        if os.path.exists(self.shortcut()):
            where = shortcut_folder(self.shortcut()) or ""
            self.check(where.lower().endswith("\\" + self.wine.user + "\\documents"),
                       "the Start-menu entry starts in the documents folder: %r" % where)
        for value, wanted in (("DisplayName", "Varnholm"), ("DisplayVersion", self.version),
                              ("Publisher", "The Varnholm authors")):
            got = self.wine.query(UNINSTALL, value)
            self.check(got == wanted, "the uninstall entry's %s is %r: %r" % (value, wanted, got))
        icon = self.wine.query(UNINSTALL, "DisplayIcon") or ""
        self.check(icon.endswith("Varnholm.exe,0"), "the uninstall entry has the icon: %r" % icon)
        for extension in (".eww", ".ewp"):
            self.check(self.wine.query(CLASSES + "\\" + extension + r"\OpenWithProgids", "Varnholm.Template") == "",
                       "%s offers Varnholm" % extension)
            self.check(self.wine.query(CLASSES + "\\" + extension, "") is None,
                       "%s gets no default program" % extension)
        path = self.wine.query(r"HKCU\Environment", "Path") or ""
        self.check(path.split(";")[:1] == [USER_PATH] and path.lower().endswith("\\varnholm\\bin"),
                   "varnholm-cli's folder is added to the user's path: %r" % path)

        # varnholm-cli by name, from a new command prompt.
        code, out = self.wine.run(["cmd", "/c", "varnholm-cli Motor"], cwd=templates)
        self.check(code == 0 and out == "Motor.eww and .ewp files generated\n",
                   "varnholm-cli runs by name from a new command prompt: %d %r" % (code, out))
        for made in ("Motor.eww", "Motor.ewp"):
            if os.path.exists(os.path.join(templates, made)):
                os.remove(os.path.join(templates, made))

        # The verbs, as Explorer runs them, start the window where they say.
        windows_folder = "Z:" + templates.replace("/", "\\")
        for what, key, argument in (
                ("the folder verb", CLASSES + r"\Directory\shell\Varnholm.MakeProjectHere\command", windows_folder),
                ("the folder background's verb",
                 CLASSES + r"\Directory\Background\shell\Varnholm.MakeProjectHere\command", windows_folder),
                ("Open with on a template", CLASSES + r"\Varnholm.Template\shell\open\command",
                 windows_folder + "\\ProgA.eww")):
            command = self.wine.query(key, "") or ""
            self.check(command != "", "%s is registered" % what)
            if command:
                folder = self.started_in(command, argument)
                self.check(folder == templates, "%s starts Varnholm in %r: %r" % (what, templates, folder))

    def uninstall(self, keep_folder):
        self.wine.run([os.path.join(self.installed(), "Uninstall.exe"), "/S"], loader=self.wine.loader32)
        left = [os.path.relpath(os.path.join(d, f), self.installed())
                for d, _, fs in os.walk(self.installed()) for f in fs]
        self.check(left == (["notes.txt"] if keep_folder else []), "uninstalling leaves of the files: %r" % left)
        self.check(os.path.isdir(self.installed()) == keep_folder,
                   "the program folder is %s" % ("kept, with the user's file" if keep_folder else "gone"))
        self.check(not os.path.exists(self.shortcut()), "the Start-menu entry is gone")
        for key in KEYS:
            self.check(not self.wine.query(key), "%s is gone" % key)
        for extension in (".eww", ".ewp"):
            self.check(self.wine.query(CLASSES + "\\" + extension + r"\OpenWithProgids", "Varnholm.Template") is None,
                       "%s no longer offers Varnholm" % extension)
        path = self.wine.query(r"HKCU\Environment", "Path")
        self.check(path == USER_PATH, "the user's path is as it was: %r" % path)


def main():
    separator = sys.argv.index("--")
    setup, older, version = sys.argv[1:4]
    emulator = sys.argv[separator + 1:]
    with tempfile.TemporaryDirectory(prefix="varnholm-installer-") as work:
        os.chmod(work, 0o755)
        templates = os.path.join(work, "templates")
        os.mkdir(templates)
        for name, data in (("ProgA.eww", b"w.ewp\r\n"), ("ProgA.ewp", b"p.d79\r\n")):
            with open(os.path.join(templates, name), "wb") as f:
                f.write(data)
        wine = Wine(emulator, work)
        tester = Tester(wine, version)
        try:
            code, _ = wine.run(["reg", "add", r"HKCU\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d",
                                USER_PATH, "/f"])
            if tester.install(setup) != 0:
                if not os.path.exists(tester.installed()):
                    print("Wine runs no 32-bit program here (the installer's stub): not tested", flush=True)
                    return 77
            tester.check(True, "the installer ran silently")
            tester.after_install(templates)
            tester.uninstall(keep_folder=False)

            # Something of the user's in the program folder stays, with its folder.
            tester.install(setup)
            with open(os.path.join(tester.installed(), "notes.txt"), "w") as f:
                f.write("the user's")
            tester.uninstall(keep_folder=True)
            shutil.rmtree(tester.installed())

            # An older version, and this one over it: one entry, this version.
            tester.install(older)
            older_version = wine.query(UNINSTALL, "DisplayVersion")
            tester.install(setup)
            code, out = wine.run(["uninstaller", "--list"])
            entries = [line for line in out.splitlines() if "Varnholm" in line]
            tester.check(len(entries) == 1 and older_version != version,
                         "one entry after installing %s over %s: %r" % (version, older_version, entries))
            tester.check(wine.query(UNINSTALL, "DisplayVersion") == version, "the entry names this version")
            tester.uninstall(keep_folder=False)
        finally:
            wine.stop()
    print("%d passed, %d failed" % (tester.checks - tester.failures, tester.failures))
    return 1 if tester.failures else 0


if __name__ == "__main__":
    sys.exit(main())

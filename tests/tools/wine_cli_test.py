#!/usr/bin/env python3
"""varnholm-cli.exe under Wine, driven from the Linux side for what a
Windows program cannot set up itself: Unix links (Wine shows a Windows
program no link, and makes none), a folder this user may not write (run as
an ordinary user; as root, as nobody with a prefix of its own, where another
user exists), and a file watcher on the folder (inotify). For each row the run and its preview give
the same message and exit code and leave the folder as it was, and a
preview causes no write event.

usage: wine_cli_test.py VARNHOLM-CLI.EXE -- EMULATOR...
(the emulator as CMake runs the Windows programs: env WINEPREFIX=... LOADER)
"""
import ctypes
import os
import pty
import pwd
import re
import select
import shutil
import socket
import stat
import struct
import subprocess
import sys
import tempfile

TEMPLATES = {"ProgA.eww": b"w.ewp\r\n", "ProgA.ewp": b"p.d79\r\n"}
PATIENCE = int(os.environ.get("VARNHOLM_WINE_PATIENCE", "300"))  # seconds for one Wine start: far beyond a loaded machine's


def snapshot(folder):
    """Every entry of the folder: a file's bytes, where a link points, or
    what else it is (a pipe is never opened: that would wait for a writer)."""
    entries = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        mode = os.lstat(path).st_mode
        if os.path.islink(path):
            entries[name] = "(link to %s)" % os.readlink(path)
        elif os.path.isdir(path):
            entries[name] = "(directory)"
        elif not stat.S_ISREG(mode):
            entries[name] = "(mode %o)" % mode
        else:
            with open(path, "rb") as f:
                entries[name] = f.read()
    return entries


def remove_outputs(folder):
    for output in ("Motor.eww", "Motor.ewp"):
        if os.path.exists(os.path.join(folder, output)):
            os.remove(os.path.join(folder, output))


# Under QEMU's emulator, 32-bit Wine's loader says on standard error that it
# could not map ntdll where it wanted: Wine's line, not the program's.
WINE_LOADER_LINE = re.compile(r"^[0-9a-f]{4}:err:module:relocate_ntdll .*\n", re.MULTILINE)


def run(command, folder):
    done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, timeout=PATIENCE)
    return done.returncode, done.stdout.decode(errors="replace").replace("\r\n", "\n"), \
        WINE_LOADER_LINE.sub("", done.stderr.decode(errors="replace").replace("\r\n", "\n"))


def run_appending_to(command, folder, target):
    """Runs the command with its standard output appended to `target`, as
    the shell's >> leaves it: its exit code, its standard error, and the
    bytes `target` holds afterwards."""
    with open(target, "ab") as stdout:
        done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                              timeout=PATIENCE)
    with open(target, "rb") as f:
        left = f.read()
    return done.returncode, WINE_LOADER_LINE.sub("", done.stderr.decode(errors="replace").replace("\r\n", "\n")), left


class Watch:
    """The inotify events of one folder, each file's OR'ed together."""
    IN_CHANGES = 0x2 | 0x4 | 0x8 | 0x40 | 0x80 | 0x100 | 0x200  # modify attrib close_write moved create delete
    IN_MADE_OR_CHANGED = 0x2 | 0x40 | 0x80 | 0x100 | 0x200  # modify moved create delete

    def __init__(self, folder):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        assert self.fd >= 0, "inotify_init1"
        assert self.libc.inotify_add_watch(self.fd, folder.encode(), 0xFFF) >= 0, "inotify_add_watch"

    def events(self):
        seen = {}
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            at = 0
            while at < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + length].rstrip(b"\0").decode()
                seen[name] = seen.get(name, 0) | mask
                at += 16 + length
        os.close(self.fd)
        return seen


class Tester:
    def __init__(self, cli, emulator):
        self.cli = cli
        self.emulator = emulator
        self.failures = 0
        self.checks = 0

    def check(self, ok, what):
        self.checks += 1
        if not ok:
            self.failures += 1
            print("FAILED: " + what, flush=True)

    def run_and_preview(self, what, folder, args, message, code=1, command=None, watch=False):
        """The run and its preview: the same message and code, nothing touched;
        with `watch`, a watcher on the folder sees nothing written, made or
        removed, not even for a moment."""
        command = command or self.emulator
        failures = self.failures
        before = snapshot(folder)
        watcher = Watch(folder) if watch else None
        preview = run(command + [self.cli, "--dry-run"] + args, folder)
        events = watcher.events() if watcher else {}
        self.check(snapshot(folder) == before, "%s: the preview touched the folder" % what)
        for name, mask in events.items():
            if name in before and name not in TEMPLATES:
                self.check(mask & Watch.IN_CHANGES == 0, "%s: the preview wrote %s (events %#x)" % (what, name, mask))
        watcher = Watch(folder) if watch else None
        result = run(command + [self.cli] + args, folder)
        events = watcher.events() if watcher else {}
        # A run opens every output for writing before it writes any: only
        # what changes a file or the folder counts.
        for name, mask in events.items():
            self.check(mask & Watch.IN_MADE_OR_CHANGED == 0, "%s: the run changed %s (events %#x)" % (what, name, mask))
        self.check(snapshot(folder) == before, "%s: the run touched the folder: %r" % (what, snapshot(folder)))
        for name, outcome in (("preview", preview), ("run", result)):
            self.check(outcome[0] == code, "%s: %s exit %d, not %d (%r)" % (what, name, outcome[0], code, outcome[2]))
            self.check(outcome[2] == "varnholm-cli: " + message + "\n",
                       "%s: %s said %r, not %r" % (what, name, outcome[2], message))
        if self.failures == failures:
            print("ok: %s: %s" % (what, message), flush=True)

    def links(self, folder):
        # What the user has under Wine is a Unix link; Wine shows it to no
        # Windows program as a link, only where it leads, if anywhere.
        os.symlink("Fut.eww", os.path.join(folder, "Fut.ewp"))
        self.run_and_preview("one output a link to the other, which is not there yet", folder, ["Fut"],
                             "The output file Fut.ewp is a link to a file that does not exist; "
                             "it is not written through")
        os.remove(os.path.join(folder, "Fut.ewp"))
        os.symlink("nowhere.txt", os.path.join(folder, "Motor.eww"))
        for options in ([], ["--no-clobber"]):
            self.run_and_preview("an output a link to nothing " + " ".join(options), folder, options + ["Motor"],
                                 "The output file Motor.eww is a link to a file that does not exist; "
                                 "it is not written through")
        os.remove(os.path.join(folder, "Motor.eww"))

    def odd_folders(self, folder):
        """A missing folder, a file in a folder's place and links that lead
        nowhere, in the words Linux uses for them."""
        with open(os.path.join(folder, "afile"), "wb") as f:
            f.write(b"a file")
        os.symlink("nowhere", os.path.join(folder, "dangling"))
        os.symlink("afile/x", os.path.join(folder, "Through.eww"))
        for args, message in ((["-C", "missing/", "Motor"], "missing/: File not found"),
                              (["-C", "afile/", "Motor"], "afile/: Invalid filename"),
                              (["-C", "afile\\", "Motor"], "afile\\: Invalid filename"),
                              (["-C", "dangling/", "Motor"], "dangling/: File not found"),
                              (["dangling/Motor"], "dangling/Motor.eww: Invalid filename"),
                              (["Through"], "The output file Through.eww is a link to a file that does not "
                                            "exist; it is not written through")):
            self.run_and_preview("odd folder: " + " ".join(args), folder, args, message)
        for name in ("afile", "dangling", "Through.eww"):
            os.remove(os.path.join(folder, name))

    def no_clobber(self, folder, command, own, as_root_too=True):
        """--no-clobber over whatever stands under an output's name, asked
        nothing more, however little this user may do with it; and over the
        second output, with nothing made meanwhile."""
        kept = "The output file %s exists already and is kept as it is"
        path = os.path.join(folder, "Motor.eww")
        closed = os.path.join(os.path.dirname(folder), "closed")
        os.mkdir(closed, 0o700)
        held = []

        def socket_file(p):
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.bind(p)
            held.append(sock)

        def private_file(p):
            with open(p, "wb") as f:
                f.write(b"the owner's")
            os.chmod(p, 0o600)

        rows = [("a pipe", os.mkfifo),
                ("a socket", socket_file),
                ("a link to /dev/null", lambda p: os.symlink("/dev/null", p)),
                ("a link that loops", lambda p: os.symlink("Motor.eww", p))]
        # Rows for a program that runs as another user than the one who made
        # them: root's, run as nobody.
        if os.geteuid() == 0 and as_root_too:
            rows += [("a link into a folder this user may not enter",
                      lambda p: os.symlink(os.path.join(closed, "x"), p)),
                     ("a file only its owner may open", private_file),
                     ("a character device", lambda p: os.mknod(p, 0o666 | stat.S_IFCHR, os.makedev(1, 3)))]
        for what, make in rows:
            make(path)
            self.run_and_preview("--no-clobber over " + what, folder, ["--no-clobber", "Motor"], kept % "Motor.eww",
                                 command=command)
            os.remove(path)
        for sock in held:
            sock.close()
        os.rmdir(closed)
        # Only the second output there: nothing made, in a folder this user
        # may write or not.
        with open(os.path.join(folder, "Motor.ewp"), "wb") as f:
            f.write(b"the user's")
        own(os.path.join(folder, "Motor.ewp"))
        self.run_and_preview("--no-clobber with only the project output there", folder, ["--no-clobber", "Motor"],
                             kept % "Motor.ewp", command=command, watch=True)
        os.chmod(folder, 0o555)
        try:
            self.run_and_preview("--no-clobber with only the project output there, in a folder this user may "
                                 "not write", folder, ["--no-clobber", "Motor"], kept % "Motor.ewp", command=command)
        finally:
            os.chmod(folder, 0o755)
        os.remove(os.path.join(folder, "Motor.ewp"))

    def write_only(self, folder, command, own):
        """An output this user may write but not read. Windows writes it
        through a write-only open; Wine opens no such file at all, with any
        access, so here the run and its preview refuse it alike."""
        path = os.path.join(folder, "Motor.eww")
        with open(path, "wb") as f:
            f.write(b"the user's")
        own(path)
        os.chmod(path, 0o200)
        self.run_and_preview("an output this user may write but not read", folder, ["Motor"],
                             "Motor.eww: File access denied", command=command)
        os.remove(path)

    def refused_before_made(self, folder):
        """A folder where files may be added but not removed, and a project
        output there that cannot be written: the run opens the outputs that
        stand before it makes any, so it makes no workspace output that it
        could not take away again."""
        project = os.path.join(folder, "Motor.ewp")
        with open(project, "wb") as f:
            f.write(b"the user's")
        if subprocess.run(["chattr", "+i", project], capture_output=True).returncode != 0 or \
                subprocess.run(["chattr", "+a", folder], capture_output=True).returncode != 0:
            print("append-only folders cannot be made here: that row is left out", flush=True)
            subprocess.run(["chattr", "-i", project], capture_output=True)
            os.remove(project)
            return
        try:
            # Wine tells no Windows program that a file is immutable: only
            # writing finds out, and the preview foresees nothing here.
            code, out, err = run(self.emulator + [self.cli, "--dry-run", "Motor"], folder)
            self.check(code == 0, "refused before made: preview %d %r" % (code, err))
            self.check(not os.path.exists(os.path.join(folder, "Motor.eww")), "refused before made: the preview made it")
            code, out, err = run(self.emulator + [self.cli, "Motor"], folder)
            self.check(code == 1 and err == "varnholm-cli: Motor.ewp: File access denied\n",
                       "refused before made: run %d %r" % (code, err))
            self.check("Motor.eww" not in snapshot(folder), "refused before made: %r" % snapshot(folder))
        finally:
            subprocess.run(["chattr", "-a", folder], capture_output=True)
            subprocess.run(["chattr", "-i", project], capture_output=True)
        print("done: an output refused before the other is made", flush=True)
        for name in ("Motor.eww", "Motor.ewp"):
            if os.path.exists(os.path.join(folder, name)):
                os.remove(os.path.join(folder, name))

    def standard_streams(self, folder, command=None, own=lambda path: None):
        """An output that is the very file the program's standard output goes
        to, directly or through a Unix link however spelt: refused by the run
        and the preview, in the words of every system, and nothing made."""
        command = command or self.emulator
        told = ("varnholm-cli: The output file Motor.eww is this program's own standard output; "
                "send that elsewhere or choose another project name\n")
        # (A link to /dev/fd/1 is opened by Wine's server, in its own
        # process: it leads to the server's descriptor, not the program's.)
        for what, link in (("standard output is the workspace output", None),
                           ("the workspace output a link to the file standard output goes to", "out")):
            for options in ([], ["--dry-run"]):
                where = what + (" (preview)" if options else " (run)")
                workspace = os.path.join(folder, "Motor.eww")
                target = workspace if link is None else os.path.join(folder, "out")
                with open(target, "wb") as f:
                    f.write(b"the user's")
                own(target)
                if link is not None:
                    os.symlink(link, workspace)
                code, err, left = run_appending_to(command + [self.cli] + options + ["Motor"], folder, target)
                self.check(code == 1 and err == told, "%s: exit %d, %r" % (where, code, err))
                self.check(left == b"the user's", "%s: the file holds %r" % (where, left))
                self.check(not os.path.exists(os.path.join(folder, "Motor.ewp")), "%s: Motor.ewp made" % where)
                for name in ("Motor.eww", "Motor.ewp", "out"):
                    if os.path.lexists(os.path.join(folder, name)):
                        os.remove(os.path.join(folder, name))
        print("done: an output that is the program's own standard output", flush=True)

    def no_write_seen(self, folder):
        for name in ("Motor.eww", "Motor.ewp"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"the user's")
        before = snapshot(folder)
        watcher = Watch(folder)
        code, out, err = run(self.emulator + [self.cli, "--dry-run", "Motor"], folder)
        events = watcher.events()
        self.check(code == 0 and "would replace Motor.eww from ProgA.eww\n" in out, "preview: %r %r" % (out, err))
        self.check(snapshot(folder) == before, "the preview touched the folder")
        for name in ("Motor.eww", "Motor.ewp"):
            self.check(name in events, "the watch saw nothing of %s" % name)
            self.check(events.get(name, 0) & Watch.IN_CHANGES == 0,
                       "the preview wrote %s (events %#x)" % (name, events.get(name, 0)))
        print("done: a preview over existing outputs and a watcher", flush=True)
        for name in ("Motor.eww", "Motor.ewp"):
            os.remove(os.path.join(folder, name))

    def folder_rights(self, folder, command=None):
        """A run asks the folder it makes its outputs in for no right it does
        not use: it learns whether this user may add a file by making it,
        while a folder that gives that right but not a look at its
        permissions would refuse a run that asked for them. Only the
        preview, which makes no file, asks to read the folder's permissions
        (READ_CONTROL). Wine can set up no such folder, but tells which rights
        each open asks for on its file channel."""
        read_control = 0x00020000
        traced = ["WINEDEBUG=+file" if part.startswith("WINEDEBUG=") else part for part in command or self.emulator]
        # As Wine's trace writes the folder's name: each backslash doubled.
        name = "\\\\??\\\\Z:" + folder.replace("/", "\\\\")
        opens = re.compile(r'trace:file:NtCreateFile handle=\S+ access=([0-9a-f]{8}) name=L"%s(?:\\\\)?"' % re.escape(name))
        for what, args, asks in (("a run", ["Motor"], False), ("a preview", ["--dry-run", "Motor"], True)):
            remove_outputs(folder)
            code, _, err = run(traced + [self.cli] + args, folder)
            rights = [int(found.group(1), 16) for found in opens.finditer(err)]
            self.check(code == 0 and rights, "%s opens its folder (exit %d, %d opens traced)" % (what, code, len(rights)))
            self.check(any(right & read_control for right in rights) == asks,
                       "%s %s the folder's permissions: %s" % (what, "asks for" if asks else "does not ask for",
                                                             " ".join("%08x" % right for right in rights)))
        remove_outputs(folder)

    def console_text(self, folder):
        """On a console (Wine gives a program one where its output is a
        terminal) lines go out as characters, so the terminal shows the
        name's characters, not their code-page bytes read as others; to a
        file, the bytes of the code page as before. Control bytes are
        escaped alike on both."""
        name = "M\u00fcller\u20ac"  # 0xFC and 0x80 in code page 1252
        for args, shown in (([name], "M\u00fcller\u20ac.eww and .ewp files generated\n"),
                            (["Mo\ttor"], "varnholm-cli: Mo\\x09tor.eww: I/O error 123\n")):
            leader, follower = pty.openpty()
            program = subprocess.Popen(self.emulator + [self.cli] + args, cwd=folder, stdin=follower, stdout=follower,
                                       stderr=follower)
            os.close(follower)
            received = b""
            while select.select([leader], [], [], PATIENCE)[0]:
                try:
                    data = os.read(leader, 65536)
                except OSError:  # the terminal's other end is closed
                    break
                if not data:
                    break
                received += data
            os.close(leader)
            program.wait(timeout=PATIENCE)
            # What the terminal shows: Wine moves the cursor over a space
            # rather than write one; its other cursor and erase sequences
            # are taken out, and its line ends (CR, CR LF) read as LF.
            text = re.sub(rb"\x1b\[([0-9]*)C", lambda move: b" " * int(move.group(1) or b"1"), received)
            text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", text).replace(b"\r", b"").decode(errors="replace")
            self.check(text == shown, "a console shows %r, not %r" % (text, shown))
        remove_outputs(folder)
        with open(os.path.join(folder, "captured"), "wb") as captured:
            done = subprocess.run(self.emulator + [self.cli, name], cwd=folder, stdin=subprocess.DEVNULL,
                                  stdout=captured, stderr=subprocess.DEVNULL, timeout=PATIENCE)
        with open(os.path.join(folder, "captured"), "rb") as captured:
            bytes_written = captured.read()
        os.remove(os.path.join(folder, "captured"))
        for made in (name + ".eww", name + ".ewp"):
            if os.path.exists(os.path.join(folder, made)):
                os.remove(os.path.join(folder, made))
        self.check(done.returncode == 0 and bytes_written == b"M\xfcller\x80.eww and .ewp files generated\r\n",
                   "a file takes the code page's bytes, not %r" % bytes_written)

    def read_only_output(self, folder):
        """An output marked read-only (Wine's read-only attribute is a Unix
        mode without write bits): refused by the run as by the preview, as
        Windows refuses it, also to root, whom Linux would let write it."""
        for name in ("Motor.eww", "Motor.ewp"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"the user's")
        os.chmod(os.path.join(folder, "Motor.ewp"), 0o444)
        try:
            self.run_and_preview("a read-only output, as %s" % ("root" if os.geteuid() == 0 else "this user"), folder,
                                 ["Motor"], "Motor.ewp: File access denied")
        finally:
            os.chmod(os.path.join(folder, "Motor.ewp"), 0o644)
            remove_outputs(folder)

    def template_streams(self, folder):
        """A template that standard output goes to (>> ProgA.eww): refused by
        run and preview, and the template keeps its bytes."""
        told = "varnholm-cli: The template ProgA.eww is this program's own standard output; send that elsewhere\n"
        for options in ([], ["--dry-run"]):
            where = "standard output appends to the workspace template" + (" (preview)" if options else " (run)")
            code, err, left = run_appending_to(self.emulator + [self.cli] + options + ["Motor"], folder,
                                               os.path.join(folder, "ProgA.eww"))
            self.check(code == 1 and err == told, "%s: exit %d, %r" % (where, code, err))
            self.check(left == TEMPLATES["ProgA.eww"], "%s: the template holds %r" % (where, left))
            self.check(not os.path.exists(os.path.join(folder, "Motor.eww")), "%s: Motor.eww made" % where)
            remove_outputs(folder)
            if code == 1 and err == told:
                print("ok: %s" % where, flush=True)

    def as_ordinary_user(self, folder, work):
        """A folder this user may read but not write, a read-only output, and
        what --no-clobber and a write-only output meet as this user."""
        command = self.emulator
        nobody = pwd.getpwnam("nobody")
        if os.geteuid() == 0:
            # Root may write anywhere: the rows run as nobody, with a Wine
            # prefix and a temporary folder of its own, as Wine wants.
            prefix = next(arg.split("=", 1)[1] for arg in command if arg.startswith("WINEPREFIX="))
            own_prefix = os.path.join(work, "prefix")
            shutil.copytree(prefix, own_prefix, symlinks=True)
            own_tmp = os.path.join(work, "tmp")
            os.mkdir(own_tmp)
            for path in (work, own_tmp):
                os.chown(path, nobody.pw_uid, nobody.pw_gid)
            subprocess.run(["chown", "-R", "%d:%d" % (nobody.pw_uid, nobody.pw_gid), own_prefix], check=True)
            os.chmod(work, 0o755)
            command = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups",
                       "env", "HOME=" + work, "TMPDIR=" + own_tmp] + \
                [arg if not arg.startswith("WINEPREFIX=") else "WINEPREFIX=" + own_prefix for arg in command]
            loader = command[-1]
            wineserver = os.path.join(os.path.dirname(loader), "wineserver")
            as_nobody = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups",
                         "env", "WINEPREFIX=" + own_prefix, "TMPDIR=" + own_tmp]
            stop_server = as_nobody + [wineserver, "-k"]
            # As tools/with-wineserver does for the user who runs the tests:
            # one server for every row, not one that ends with each row's
            # program just as the next one reaches it, and Wine's own
            # programs started on nothing, not on a row's standard error.
            # The server goes on in the background, on no output of ours.
            start_server = [as_nobody + [wineserver, "-p"], command + ["wineboot"]]
        else:
            start_server = stop_server = []

        def own(path):
            if os.geteuid() == 0:
                os.chown(path, nobody.pw_uid, nobody.pw_gid)

        try:
            for start in start_server:
                subprocess.run(start, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=PATIENCE, check=True)
            own(folder)  # a folder of this user's own, who may make files in it
            self.folder_rights(folder, command)

            self.no_clobber(folder, command, own)
            self.write_only(folder, command, own)
            self.standard_streams(folder, command, own)
            os.chmod(folder, 0o555)
            try:
                self.run_and_preview("a folder this user may not write", folder, ["Motor"],
                                     "Motor.eww: File access denied", command=command)
                os.chmod(folder, 0o755)
                for name in ("Motor.eww", "Motor.ewp"):
                    with open(os.path.join(folder, name), "wb") as f:
                        f.write(b"the user's")
                # Writable by all; and, to this user, one the owner alone may
                # write (read-only to all for an owner who is this user).
                os.chmod(os.path.join(folder, "Motor.eww"), 0o666)
                os.chmod(os.path.join(folder, "Motor.ewp"), 0o644 if os.geteuid() == 0 else 0o444)
                self.run_and_preview("an output this user may not write", folder, ["Motor"],
                                     "Motor.ewp: File access denied", command=command, watch=True)
            finally:
                os.chmod(folder, 0o755)
        finally:
            if stop_server:
                subprocess.run(stop_server, stdin=subprocess.DEVNULL, capture_output=True, timeout=PATIENCE)


def other_users_here():
    """False in a user namespace that maps this user alone (the 32-bit
    programs under QEMU's emulator run in one): there no other user exists."""
    with open("/proc/self/uid_map") as f:
        fields = f.read().split()
    return len(fields) >= 3 and int(fields[2]) > 1


def main():
    separator = sys.argv.index("--")
    cli = sys.argv[1]
    tester = Tester(cli, sys.argv[separator + 1:])
    with tempfile.TemporaryDirectory(prefix="varnholm-wine-") as work:
        os.chmod(work, 0o755)
        folder = os.path.join(work, "project")
        os.mkdir(folder)
        for name, data in TEMPLATES.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        tester.links(folder)
        tester.odd_folders(folder)
        tester.refused_before_made(folder)
        tester.no_write_seen(folder)
        tester.folder_rights(folder)
        tester.read_only_output(folder)
        tester.console_text(folder)
        tester.template_streams(folder)
        if other_users_here():
            tester.as_ordinary_user(folder, work)
        else:
            print("no other user in this namespace: the rows as an ordinary user are left out", flush=True)
            tester.standard_streams(folder)
            tester.no_clobber(folder, tester.emulator, lambda path: None, as_root_too=False)
    print("%d passed, %d failed" % (tester.checks - tester.failures, tester.failures))
    return 1 if tester.failures else 0


if __name__ == "__main__":
    sys.exit(main())

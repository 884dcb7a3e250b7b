"""The two programs of the end-to-end suite as separate processes: simbroker, steered through
its standard input and observed through its journal file, and the client in a program folder
laid out as scripts/lay-out-program lays it (the same as scripts/demo)."""

import glob
import os
import queue
import signal
import subprocess
import threading
import time


class ProgramError(RuntimeError):
    pass


class Simbroker:
    def __init__(self, build, source, workdir, quote_rate=20, config=None, update_dir=None):
        self.workdir = workdir
        self.journal_path = os.path.join(workdir, "simbroker-journal.log")
        self.lines = queue.Queue()
        self.ports = {}
        args = [os.path.join(build, "bin", "simbroker"),
                "--config", config or os.path.join(source, "sim", "default-simbroker.ini"),
                "--journal", self.journal_path, "--commands"]
        if quote_rate:
            args += ["--quote-rate", str(quote_rate)]
        if update_dir:
            args += ["--update-dir", update_dir]
        self.stderr = open(os.path.join(workdir, "simbroker.err"), "w")
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr,
                                        text=True, bufsize=1)
        threading.Thread(target=self._read, daemon=True).start()
        deadline = time.monotonic() + 20
        wanted = {"site", "trade", "push"} | ({"update-http", "update-service"} if update_dir else set())
        while not wanted <= self.ports.keys():
            line = self._next_line(deadline)
            name, _, port = line.partition(" ")
            if port.isdigit():
                self.ports[name] = int(port)

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def _next_line(self, deadline):
        try:
            return self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
        except queue.Empty:
            raise ProgramError("simbroker said nothing in time") from None

    def command(self, text, timeout=10):
        """One command line (drop|refuse|accept trade|push); its answer must be "ok ..."."""
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        answer = self._next_line(time.monotonic() + timeout)
        if not answer.startswith("ok "):
            raise ProgramError(f"simbroker refused {text!r}: {answer}")

    def journal(self):
        """The requests received so far: (function number, {field: value}) in order."""
        entries = []
        try:
            with open(self.journal_path, encoding="utf-8") as f:
                for line in f:
                    parts = line.rstrip("\n").split("\t")
                    if len(parts) < 3:
                        continue
                    fields = dict(p.split("=", 1) for p in parts[3:] if "=" in p)
                    entries.append((int(parts[2]), fields))
        except FileNotFoundError:
            pass
        return entries

    def requests(self, function_no):
        return [fields for number, fields in self.journal() if number == function_no]

    def wait_request(self, function_no, timeout=15, where=lambda fields: True, after=0):
        """The first request of the function, past the first `after` of them, that matches."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = [f for f in self.requests(function_no)[after:] if where(f)]
            if found:
                return found[0]
            time.sleep(0.2)
        raise ProgramError(f"simbroker received no matching request {function_no} within {timeout} s")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.stderr.close()


def gbk(text):
    return text.encode("gbk")


class Client:
    """The real Quillmark binary in a program folder of its own."""

    def __init__(self, build, source, workdir, desktop, site_port):
        self.build = build
        self.folder = os.path.join(workdir, "program")
        self.desktop = desktop
        subprocess.run([os.path.join(source, "scripts", "lay-out-program"), build, self.folder], check=True)
        with open(os.path.join(self.folder, "Client.ini"), "wb") as f:
            f.write(b"[LoginServer]\r\nCount=1\r\nServer1=" + gbk("模拟站点") + b";127.0.0.1;" +
                    str(site_port).encode() + b"\r\nindex=1\r\n[Param]\r\nCaption=" + gbk("Quillmark期货网上交易") +
                    b"\r\n")
        self.process = None
        self.output = None

    def start(self):
        self.output = open(os.path.join(os.path.dirname(self.folder), "client.out"), "w")
        self.process = subprocess.Popen([os.path.join(self.folder, "Quillmark")], cwd=self.folder,
                                        env=self.desktop.env, stdout=self.output, stderr=subprocess.STDOUT)
        return self

    @property
    def pid(self):
        return self.process.pid

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def programs_running(self, name):
        """Ids of the processes that run the program file of the folder with that name
        (the client again after an update, the updater, the replacer)."""
        path = os.path.realpath(os.path.join(self.folder, name))
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    exe = os.readlink(f"/proc/{entry}/exe")
                except OSError:
                    continue
                if exe in (path, path + " (deleted)"):
                    found.append(int(entry))
        return found

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise ProgramError(f"the client still runs {timeout} s later") from None

    def app_log(self):
        """The application log's text (every App log of the folder, oldest first)."""
        text = ""
        for path in sorted(glob.glob(os.path.join(self.folder, "Log", "App*.log"))):
            with open(path, "rb") as f:
                text += f.read().decode("gbk", errors="replace")
        return text

    def wait_log(self, text, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.app_log():
                return
            if not self.alive():
                break
            time.sleep(0.2)
        raise ProgramError(f"the App log has no line {text!r}")

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.output:
            self.output.close()

"""A virtual desktop for the end-to-end suite: an X server (Xvfb) with a window manager
(openbox), input through the X test extension (xdotool) and screenshots (ImageMagick's
import). Everything it starts is ended by its process id when the desktop closes."""

import os
import re
import signal
import subprocess
import time


class DesktopError(RuntimeError):
    pass


def _run(args, env=None, check=True, timeout=30):
    result = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise DesktopError(f"{' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


class Desktop:
    WIDTH = 1280
    HEIGHT = 1024

    def __init__(self, workdir, tray=False):
        self.workdir = workdir
        self.tray = tray
        self.processes = []
        self.display = None
        self.env = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{self.WIDTH}x{self.HEIGHT}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.workdir, "xvfb.log"), "w"))
        os.close(write_fd)
        self.processes.append(xvfb)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or xvfb.poll() is not None:
                raise DesktopError("Xvfb did not start")
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise DesktopError("Xvfb did not name its display")
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        # The program runs on the real X platform, never the offscreen one.
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(self.workdir, "openbox.log"), "w"))
        self.processes.append(wm)
        # The window manager is up when it has claimed the root window.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            out = _run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, check=False)
            if "window id" in out:
                break
            time.sleep(0.1)
        else:
            raise DesktopError("openbox did not start")
        if self.tray:
            # A system tray in the bottom-right corner, for the client's tray icon.
            self.processes.append(subprocess.Popen(
                ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "100",
                 "--heighttype", "pixel", "--height", "24"], env=self.env, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL))
            self.wait_window("^panel$", timeout=20)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes.clear()

    # ---- looking ---------------------------------------------------------------------

    def screenshot(self, path):
        _run(["import", "-window", "root", path], env=self.env)
        return path

    def windows(self, name=None, pid=None):
        """Ids of the visible windows whose title matches the regular expression (and, when
        given, that belong to the process)."""
        # --all: every criterion must hold (xdotool's default is any of them).
        args = ["xdotool", "search", "--all", "--onlyvisible"]
        if pid is not None:
            args += ["--pid", str(pid)]
        args += ["--name", name or "."]
        out = _run(args, env=self.env, check=False)
        return [int(line) for line in out.split()]

    def title(self, window):
        return _run(["xdotool", "getwindowname", str(window)], env=self.env, check=False).strip()

    def geometry(self, window):
        """x, y, width, height of a window's inside on the screen (without the frame the
        window manager draws around it)."""
        out = _run(["xwininfo", "-id", str(window)], env=self.env)
        values = {}
        for line in out.splitlines():
            name, _, value = line.strip().partition(":")
            values[name] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def wait_window(self, name, timeout=20, pid=None, gone=False):
        """The first visible window whose title matches; with gone=True, waits until none does."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.windows(name, pid)
            if gone and not found:
                return None
            if not gone and found:
                return found[0]
            time.sleep(0.2)
        raise DesktopError(f"window {name!r} {'still shows' if gone else 'did not show'} after {timeout} s")

    def visible_titles(self, pid=None):
        return [self.title(w) for w in self.windows(None, pid)]

    # ---- acting ------------------------------------------------------------------------

    def activate(self, window):
        _run(["xdotool", "windowactivate", "--sync", str(window)], env=self.env, check=False)

    def key(self, *keys, window=None):
        args = ["xdotool", "key", "--delay", "60"]
        args += list(keys)
        _run(args, env=self.env)

    def type(self, text):
        _run(["xdotool", "type", "--delay", "60", text], env=self.env)

    def click(self, x, y, button=1, repeat=1):
        _run(["xdotool", "mousemove", "--sync", str(x), str(y)], env=self.env)
        _run(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button)], env=self.env)

    def click_in(self, window, dx, dy, button=1, repeat=1):
        """A click at a place given from the window's top-left corner."""
        x, y, _, _ = self.geometry(window)
        self.click(x + dx, y + dy, button, repeat)

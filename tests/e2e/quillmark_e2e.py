#!/usr/bin/env python3
"""The end-to-end suite: the real Quillmark program, started as a trader starts it, on a
virtual desktop with a window manager, against a simbroker process. Input goes only through
the X test extension; what is checked is what the screen shows (window titles, geometry and
pixels), simbroker's journal and the client's App log.

Usage: quillmark_e2e.py <build folder> <scenario>
       quillmark_e2e.py --list
Each scenario leaves, when it fails, a whole-screen screenshot and the App log in
<build folder>/e2e/<scenario>/."""

import os
import shutil
import subprocess
import sys
import time
import traceback
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop  # noqa: E402
from programs import Client, Simbroker  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ACCOUNT = "80001"
PASSWORD = "111111"

# Places in the login dialog (without the picture code), from its top-left corner.
LOGIN_ACCOUNT = (163, 86)
LOGIN_PASSWORD = (163, 145)
LOGIN_BUTTON = (429, 209)
# Places in the main window, from its top-left corner, in the layout a new account gets at
# its first start on a 1280x1024 screen (maximised; measured on the running program).
SYSTEM_MENU = (31, 13)
TRADE_MENU = (87, 13)
CONTRACT_FIELD = (99, 430)
PRICE_FIELD = (99, 543)
AMOUNT_FIELD = (99, 571)
SEND_BUTTON = (122, 604)
# From the window's bottom-left corner: the trade link icon in the status line, and the
# band of the order-hint line above it.
TRADE_LINK_ICON = (10, -12)
HINT_BAND = (-50, -28)


# The main window, looked up by its caption when used.
MAIN = object()
MAIN_CAPTION = "『交易帐号：" + ACCOUNT
# The exit question: Client.ini's Caption alone (the main window's caption goes on with its version).
EXIT_QUESTION = "^Quillmark期货网上交易( —|$)"


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout, message, step=0.2):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(step)
    raise Failure(message)


class Run:
    """One scenario's desktop, simbroker and client, ended by their process ids."""

    def __init__(self, build, name, sim_config=None, update_dir=None):
        self.name = name
        self.workdir = os.path.join(build, "e2e", name)
        shutil.rmtree(self.workdir, ignore_errors=True)
        os.makedirs(self.workdir)
        self.desktop = Desktop(self.workdir, tray=name in WITH_TRAY)
        self.desktop.start()
        self.sim = Simbroker(build, SOURCE, self.workdir, config=sim_config, update_dir=update_dir)
        self.client = Client(build, SOURCE, self.workdir, self.desktop, self.sim.ports["site"])
        # A trader who logged in before: the site's answer has switched the picture code off.
        with open(os.path.join(self.client.folder, "Client.ini"), "ab") as f:
            f.write(b"UseConfirmCode=0\r\n")

    def close(self, failed):
        if failed:
            try:
                self.desktop.screenshot(os.path.join(self.workdir, "failure.png"))
            except Exception as e:  # the desktop itself may be what failed
                print(f"no screenshot: {e}")
            with open(os.path.join(self.workdir, "App.log"), "w") as f:
                f.write(self.client.app_log())
            print(f"e2e {self.name}: screenshot and App log in {self.workdir}")
        self.client.stop()
        # What an update started (the updater, the replacer, the client it started again).
        for name in ("Updrift", "Replacer", "Quillmark"):
            for pid in self.client.programs_running(name):
                try:
                    os.kill(pid, 9)
                except OSError:
                    pass
        self.sim.stop()
        self.desktop.close()

    # ---- the trader's steps ------------------------------------------------------------

    def start_client(self):
        self.client.start()
        return self.desktop.wait_window("^客户登录", timeout=15, pid=self.client.pid)

    def type_login(self, password=PASSWORD):
        dialog = self.desktop.wait_window("^客户登录", timeout=10, pid=self.client.pid)
        self.desktop.activate(dialog)
        x, y, _, _ = self.desktop.geometry(dialog)
        self.desktop.click(x + LOGIN_ACCOUNT[0], y + LOGIN_ACCOUNT[1])
        self.desktop.key("ctrl+a")
        self.desktop.type(ACCOUNT)
        self.desktop.click(x + LOGIN_PASSWORD[0], y + LOGIN_PASSWORD[1])
        self.desktop.key("End", *(["BackSpace"] * 12))
        self.desktop.type(password)
        self.desktop.click(x + LOGIN_BUTTON[0], y + LOGIN_BUTTON[1])

    def login(self):
        self.start_client()
        self.type_login()
        window = self.main_window(timeout=30)
        # The system messages open after the login: read, then closed with Escape.
        try:
            messages = self.desktop.wait_window("^系统消息", timeout=8, pid=self.client.pid)
            self.desktop.activate(messages)
            self.desktop.key("Escape")
            self.desktop.wait_window("^系统消息", timeout=5, pid=self.client.pid, gone=True)
        except Exception:
            pass
        self.desktop.activate(self.main_window())
        return MAIN

    def answer(self, pattern, *keys, timeout=15, closes=True, pid=0):
        """Answers the dialog or message box with the caption (of the client's, or of the
        process given; None: of any): focused by a click on its inside (away from its
        buttons), then the keys; it must close (unless another with the same caption follows
        it at once, or the program ends)."""
        pid = self.client.pid if pid == 0 else pid
        box = self.desktop.wait_window(pattern, timeout=timeout, pid=pid)
        self.desktop.activate(box)
        x, y, _, _ = self.desktop.geometry(box)
        self.desktop.click(x + 12, y + 12)
        time.sleep(0.3)
        self.desktop.key(*keys)
        if closes:
            self.desktop.wait_window(pattern, timeout=timeout, pid=pid, gone=True)
        return box

    def main_window(self, timeout=10):
        """The main window's X window now: Qt makes it anew when its flags change (always on
        top), so it is looked up by its caption, which names the account, whenever needed."""
        return self.desktop.wait_window(MAIN_CAPTION, timeout=timeout, pid=self.client.pid)

    def resolve(self, window):
        return self.main_window() if window is MAIN else window

    def corner(self, window):
        return self.desktop.geometry(self.resolve(window))

    def click_at(self, window, place, button=1, repeat=1):
        x, y, w, h = self.corner(window)
        dx, dy = place
        self.desktop.click(x + dx, y + (dy if dy >= 0 else h + dy), button, repeat)

    def system_menu_item(self, window, ups):
        """Opens the 系统 menu and takes the item `ups` places up from its end."""
        self.desktop.activate(self.resolve(window))
        self.click_at(window, SYSTEM_MENU)
        time.sleep(0.5)
        self.desktop.key(*(["Up"] * ups), "Return")

    def crop(self, window, band, name):
        """A screenshot of the window's full width between two heights from its bottom."""
        x, y, w, h = self.corner(window)
        shot = self.desktop.screenshot(os.path.join(self.workdir, name + "-screen.png"))
        top, bottom = h + band[0], h + band[1]
        out = os.path.join(self.workdir, name + ".png")
        subprocess.run(["convert", shot, "-crop", f"{w}x{bottom - top}+{x}+{y + top}", "+repage", out], check=True)
        return out


def green_pixels(path):
    """Pixels of the order-hint line's information colour (green text) in a picture."""
    out = subprocess.run(["convert", path, "-fx", "(g>0.35 && r<0.3 && b<0.3) ? 1 : 0", "-format", "%[fx:mean*w*h]",
                          "info:"], capture_output=True, text=True, check=True).stdout
    return float(out)


def changed_pixels(first, second):
    out = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True)
    return float(out.stderr.split()[0])


def still_up(run, window):
    return run.client.alive() and bool(run.desktop.windows(MAIN_CAPTION, run.client.pid))


# ---- scenarios ---------------------------------------------------------------------------

def three_wrong_passwords_end_the_program(run):
    started = time.monotonic()
    run.start_client()
    check(time.monotonic() - started < 10, "the login dialog took more than 10 s to show")
    for attempt in range(1, 4):
        run.type_login(password="999999")
        run.desktop.wait_window("^错误信息", timeout=15, pid=run.client.pid)
        run.desktop.screenshot(os.path.join(run.workdir, f"refusal-{attempt}.png"))
        if attempt < 3:
            run.answer("^错误信息", "Return")
            check(run.client.alive(), f"the program ended after refusal {attempt}")
    # The third refusal's count, then at once the notice that the program ends.
    first = run.answer("^错误信息", "Return", closes=False)
    wait_until(lambda: run.desktop.windows("^错误信息", run.client.pid) not in ([], [first]), 10,
               "no notice that the program ends")
    run.desktop.screenshot(os.path.join(run.workdir, "ending-notice.png"))
    run.answer("^错误信息", "Return", closes=False)
    run.client.wait_exit(10)
    check(len(run.sim.requests(200)) == 3, f"simbroker saw {len(run.sim.requests(200))} logins, not 3")


def logged_in_the_window_stays_with_moving_quotes_and_a_running_clock(run):
    window = run.login()
    run.client.wait_log("连接主推服务器成功", timeout=10)
    x, y, w, h = run.corner(window)
    check(w >= 600 and h >= 400, f"the main window is {w}x{h}")
    # The clock in the status line.
    clock_a = run.crop(window, (-22, -2), "clock-a")
    time.sleep(1.5)
    clock_b = run.crop(window, (-22, -2), "clock-b")
    check(changed_pixels(clock_a, clock_b) > 0, "the status line's clock does not run")
    # Quotes move on the price page: the top of the window (the price rows) changes.
    top_a = run.crop(window, (60 - h, 120 - h), "prices-a")
    wait_until(lambda: changed_pixels(top_a, run.crop(window, (60 - h, 120 - h), "prices-b")) > 0, 10,
               "the price rows did not move in 10 s")
    time.sleep(30)
    check(still_up(run, window), "the main window is gone 30 s after the login")
    check("程序退出" not in run.client.app_log(), "the App log says the program ended")


def a_limit_order_reaches_simbroker_and_its_return_shows(run):
    window = run.login()
    before = run.crop(window, HINT_BAND, "hint-before")
    orders = len(run.sim.requests(1004))
    run.click_at(window, CONTRACT_FIELD)
    run.desktop.type("SR409")
    run.desktop.key("Return")
    # The contract check fills the limits; the price and the amount are the trader's.
    run.sim.wait_request(1002, timeout=10, where=lambda f: f.get("contract_code") == "SR409")
    time.sleep(1)
    run.click_at(window, PRICE_FIELD)
    run.desktop.key("ctrl+a")
    run.desktop.type("5970")
    run.click_at(window, AMOUNT_FIELD)
    run.desktop.key("ctrl+a")
    run.desktop.type("1")
    run.click_at(window, SEND_BUTTON)
    order = run.sim.wait_request(1004, timeout=10, after=orders)
    check(order.get("contract_code") == "SR409", f"the order names {order.get('contract_code')}")
    check(order.get("entrust_amount") == "1", f"the order's amount is {order.get('entrust_amount')}")
    check(float(order.get("futu_entrust_price", "0")) == 5970, f"the order's price is {order.get('futu_entrust_price')}")
    check(order.get("entrust_bs") == "1" and order.get("futures_direction") == "1", "not a buy to open")
    wait_until(lambda: green_pixels(run.crop(window, HINT_BAND, "hint-after")) > green_pixels(before) + 20, 10,
               "no order return in the hint line")


def the_screen_lock_opens_with_the_password_and_refuses_a_wrong_one(run):
    window = run.login()
    run.system_menu_item(window, ups=2)  # 锁屏
    lock = run.desktop.wait_window("^系统锁定", timeout=10, pid=run.client.pid)
    wait_until(lambda: not run.desktop.windows(MAIN_CAPTION, run.client.pid), 10, "the main window shows under the lock")
    # A wrong password is refused with a box and the lock stays.
    run.desktop.activate(lock)
    run.desktop.type("000000")
    run.desktop.key("Return")
    run.answer("^操作提示", "Return")
    check(run.desktop.windows("^系统锁定", run.client.pid), "the lock went after a wrong password")
    # The right one unlocks: the program is still up, the window back.
    lock = run.desktop.wait_window("^系统锁定", timeout=5, pid=run.client.pid)
    run.desktop.activate(lock)
    run.desktop.key("ctrl+a")
    run.desktop.type(PASSWORD)
    run.desktop.key("Return")
    run.desktop.wait_window("^系统锁定", timeout=10, pid=run.client.pid, gone=True)
    wait_until(lambda: still_up(run, window), 10, "the main window did not come back after the unlock")
    time.sleep(2)
    check(run.client.alive(), "the program ended after the unlock")
    # Its shortcuts work again: F6 asks for the deals.
    deals = len(run.sim.requests(1506))
    run.desktop.activate(run.main_window())
    run.desktop.key("F6")
    run.sim.wait_request(1506, timeout=10, after=deals)


def the_site_menu_opens_configures_and_switches(run):
    window = run.login()
    # With the links up the menu offers the settings: "通讯配置" opens its dialog.
    run.click_at(window, TRADE_LINK_ICON, button=3)
    time.sleep(0.7)
    run.desktop.key("Down", "Return")
    run.answer("^通讯配置", "Escape")
    # The trade link lost: the menu lists the sites; choosing one brings the link back.
    run.sim.command("refuse trade")
    run.client.wait_log("与交易服务器通信中断", timeout=20)
    run.desktop.activate(run.main_window())
    run.click_at(window, TRADE_LINK_ICON, button=3)
    time.sleep(0.7)
    run.sim.command("accept trade")
    run.desktop.key("Down", "Return")  # the one site
    run.client.wait_log("与交易服务器重新建立连接成功", timeout=30)
    check(run.client.alive(), "the program ended during the site switch")


def quitting_through_the_menu_ends_the_program_and_logs_out(run):
    window = run.login()
    run.system_menu_item(window, ups=1)  # 退出系统
    # The exit question's caption is Client.ini's Caption alone.
    run.answer(EXIT_QUESTION, "Return", closes=False)  # Yes
    started = time.monotonic()
    run.client.wait_exit(10)
    check(time.monotonic() - started < 10, "the program took more than 10 s to end")
    check(any(f.get("login_no") == "O" for f in run.sim.requests(1060)), "simbroker saw no logout (1060)")
    check("程序退出" in run.client.app_log(), "the App log has no 程序退出")


def the_tray_menu_answers_while_the_compact_window_is_open(run):
    window = run.login()
    tray = run.desktop.wait_window("^panel$", timeout=10)
    # 交易 → 迷你委托: the compact order window, modal, the main window hidden behind it.
    run.desktop.activate(run.main_window())
    run.click_at(window, TRADE_MENU)
    time.sleep(0.5)
    run.desktop.key(*(["Down"] * 5), "Return")
    run.desktop.wait_window("^迷你委托", timeout=10, pid=run.client.pid)
    # The tray icon sits at the right end of the tray; its menu: 显示窗口, 退出程序.
    x, y, w, h = run.desktop.geometry(tray)
    run.desktop.click(x + w - 10, y + h // 2, button=3)
    time.sleep(0.7)
    run.desktop.key("Down", "Down", "Return")
    # The exit question carries Client.ini's caption; No keeps the program and its window.
    run.answer(EXIT_QUESTION, "Tab", "Return")
    time.sleep(2)
    check(run.client.alive(), "the program ended after No in the tray's exit question")
    check(run.desktop.windows("^迷你委托", run.client.pid), "the compact window went after No")


def updating_config(workdir):
    """simbroker's default configuration with a newer client offered after the login (the
    version row: ask, newest 9.9.9.9), and an update folder holding a new client program and
    a new text file for the program folder."""
    with open(os.path.join(SOURCE, "sim", "default-simbroker.ini"), "rb") as f:
        text = f.read()
    check(b"\r\nRow11=0\r\n" in text or b"\nRow11=0\n" in text, "the default configuration has no version row")
    text = text.replace(b"Row11=0", b"Row11=1;;;9.9.9.9", 1)
    config = os.path.join(workdir, "simbroker-update.ini")
    with open(config, "wb") as f:
        f.write(text)
    folder = os.path.join(workdir, "update")
    os.makedirs(os.path.join(folder, "Download"))
    return config, folder


def lay_out_update(folder, files, base_url):
    entries = []
    for i, (name, data) in enumerate(files.items(), start=1):
        packed = zlib.compress(data, 9)
        with open(os.path.join(folder, "Download", name + ".Zzip"), "wb") as f:
            f.write(packed)
        entries.append(f"<FileName{i}>{name}.Zzip</FileName{i}><Ver{i}>9.9.9.9</Ver{i}><Size{i}>{len(packed)}</Size{i}>"
                       f"<Url{i}>{base_url}Download/{name}.Zzip</Url{i}>")
    with open(os.path.join(folder, "Download", "update.txt"), "wb") as f:
        f.write(f"[update]<FileCount>{len(entries)}</FileCount>{''.join(entries)}[/update]".encode("gbk"))


def the_update_offered_after_the_login_is_installed_and_the_client_starts_again(run):
    program = os.path.join(run.client.folder, "Quillmark")
    with open(program, "rb") as f:
        client_bytes = f.read()
    lay_out_update(run.update_dir, {"Quillmark": client_bytes, "readme.txt": "升级说明\r\n".encode("gbk")},
                   f"http://127.0.0.1:{run.sim.ports['update-http']}/")
    run.start_client()
    run.type_login()
    # The offer comes after the login; the program stays up whatever the answer.
    run.answer("^系统提示", "Return")  # Yes
    updater = run.desktop.wait_window("^在线升级", timeout=20)
    check(run.client.alive(), "the client ended when the update was offered")
    run.main_window(timeout=30)
    # Downloaded and inflated, the updater asks for the client to be closed first.
    run.desktop.wait_window("^操作提示", timeout=60)
    check(not run.desktop.windows("^操作提示", run.client.pid), "the client asks, not the updater")
    run.system_menu_item(MAIN, ups=1)  # 退出系统
    run.answer(EXIT_QUESTION, "Return", closes=False)
    run.client.wait_exit(15)
    run.answer("^操作提示", "Return", closes=False, pid=None)  # OK: the replacer installs, starts the client
    wait_until(lambda: os.path.exists(os.path.join(run.client.folder, "readme.txt")), 60, "readme.txt was not installed")
    with open(os.path.join(run.client.folder, "readme.txt"), "rb") as f:
        check(f.read() == "升级说明\r\n".encode("gbk"), "readme.txt is not the update's")
    check(os.access(program, os.X_OK), "the installed client cannot be started (its mode was lost)")
    wait_until(lambda: run.client.programs_running("Quillmark"), 30, "the client was not started again")
    run.desktop.wait_window("^客户登录", timeout=20)
    download = os.path.join(run.client.folder, "DownLoad")
    left = [n for n in os.listdir(download) if not n.endswith(".Zzip")] if os.path.isdir(download) else []
    check(not left, f"DownLoad still holds {left}")
    check(os.path.exists(os.path.join(run.client.folder, "Replacer.log")), "the replacer wrote no log")
    check(not any(n.endswith(".replacer-old") for n in os.listdir(run.client.folder)), "old files were left")


def declining_the_update_offered_after_the_login_keeps_the_client(run):
    run.start_client()
    run.type_login()
    run.answer("^系统提示", "Tab", "Return")  # No
    run.main_window(timeout=30)
    time.sleep(5)
    check(run.client.alive() and run.desktop.windows(MAIN_CAPTION, run.client.pid), "the client ended after No")
    check(not run.desktop.windows("^在线升级"), "the updater started after No")


# Scenarios on a desktop with a system tray.
WITH_TRAY = {"the_tray_menu_answers_while_the_compact_window_is_open"}

# Scenarios whose simbroker offers an update after the login.
UPDATING = {"the_update_offered_after_the_login_is_installed_and_the_client_starts_again",
            "declining_the_update_offered_after_the_login_keeps_the_client"}

SCENARIOS = {f.__name__: f for f in (
    three_wrong_passwords_end_the_program,
    logged_in_the_window_stays_with_moving_quotes_and_a_running_clock,
    a_limit_order_reaches_simbroker_and_its_return_shows,
    the_screen_lock_opens_with_the_password_and_refuses_a_wrong_one,
    the_site_menu_opens_configures_and_switches,
    quitting_through_the_menu_ends_the_program_and_logs_out,
    the_tray_menu_answers_while_the_compact_window_is_open,
    the_update_offered_after_the_login_is_installed_and_the_client_starts_again,
    declining_the_update_offered_after_the_login_keeps_the_client,
)}


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(SCENARIOS))
        return 0
    if len(sys.argv) != 3 or sys.argv[2] not in SCENARIOS:
        print(__doc__)
        print("scenarios: " + ", ".join(SCENARIOS))
        return 2
    build, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    if name in UPDATING:
        workdir = os.path.join(build, "e2e", name + "-setup")
        shutil.rmtree(workdir, ignore_errors=True)
        os.makedirs(workdir)
        config, update_dir = updating_config(workdir)
        run = Run(build, name, sim_config=config, update_dir=update_dir)
        run.update_dir = update_dir
    else:
        run = Run(build, name)
    failed = True
    try:
        SCENARIOS[name](run)
        failed = False
    except Exception:
        traceback.print_exc()
    finally:
        run.close(failed)
    print(f"e2e {name}: {'failed' if failed else 'passed'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

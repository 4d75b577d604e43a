#!/usr/bin/python3
"""The app as a screen reader meets it, through the real accessibility bus (AT-SPI).

Runs the app under its own X server and session bus (tests/a11y/run_bus_test.sh sets them up),
signed in against the development server, and reads it with pyatspi as Orca does: the tree of
the login, online, friends, conversation, world, sheet and auction screens has named rows and
named parts; actions pressed through the bus happen (a FriendAdd, a whisper opened); a reader
moves the focus to a row and an arrow key (xdotool) moves it on; a held row follows its player
when a card comes in above it. It prints which kinds of events reached the
client, and fails when one that must reach it does not.

    tests/a11y/bus_test.py BUILD_DIR
"""

import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

import pyatspi

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
WAIT_SEC = 30


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class DevServer:
    def __init__(self):
        self.ws_port, self.http_port = free_port(), free_port()
        self.proc = subprocess.Popen(
            [f"{BUILD}/server/vorn-devserver", "--port", str(self.ws_port),
             "--http-port", str(self.http_port), "--no-life"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        until(lambda: self._up(), "the development server answers")

    def _up(self):
        try:
            self.get("/dev/state")
            return True
        except OSError:
            return False

    def get(self, path):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.http_port}{path}", timeout=5) as r:
            return json.loads(r.read())

    def post(self, path, body):
        request = urllib.request.Request(
            f"http://127.0.0.1:{self.http_port}{path}", data=json.dumps(body).encode(),
            headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=5) as r:
            return json.loads(r.read())

    def received(self, action):
        """The payloads of every packet with that action the server received."""
        out = []
        for e in self.get("/dev/log?since=0").get("entries", []):
            if e.get("action") == action and e.get("direction", e.get("dir", "in")) in ("in", "received", "from_client"):
                out.append(e.get("payloads"))
        return out

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def xdotool(*args):
    """Runs xdotool; a slow X server makes it late, never the test wrong."""
    try:
        subprocess.run(["xdotool", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=10, check=False)
    except subprocess.TimeoutExpired:
        pass


def until(pred, what, timeout=WAIT_SEC):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            value = pred()
        except Exception:  # an object that went away while it was read
            value = None
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"timed out: {what}")


# ---- Reading the tree --------------------------------------------------------------------

def app_root():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "vorn":
            return app
    return None


def walk(node, depth=0):
    """Every object under node that is showing (or a list item in a showing list)."""
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        states = child.getState()
        if not states.contains(pyatspi.STATE_SHOWING) and child.getRole() != pyatspi.ROLE_LIST_ITEM:
            continue
        yield from walk(child, depth + 1)


def find_all(pred):
    root = app_root()
    return [n for n in walk(root)] if pred is None else [n for n in walk(root) if pred(n)]


def find(pred, what):
    return until(lambda: next(iter(find_all(pred)), None), what)


def rows(start=""):
    return lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM and n.name.startswith(start)


def button(name):
    return lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name


def button_with(word):
    """A button or a page tab whose name holds word."""
    return lambda n: n.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PAGE_TAB) and word in n.name


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def child_named(node, name):
    return next((c for c in children(node) if c is not None and c.name == name), None)


def press(node):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    for wanted in ("press", "click", "activate", "setfocus"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    assert action.nActions > 0, f"{node.name!r} has no action"
    action.doAction(0)


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def dump(limit=400):
    lines = []
    for n in walk(app_root()):
        lines.append(f"{n.getRoleName()} {n.name!r}")
        if len(lines) >= limit:
            break
    return "\n".join(lines)


checks = []


def check(ok, what):
    checks.append((bool(ok), what))
    print(("ok   " if ok else "FAIL ") + what, flush=True)


def named_rows_and_parts(screen, row_start, part_name):
    """The screen has named rows and, inside the row that starts so, a part of that name."""
    row = find(rows(row_start), f"{screen}: a row starting {row_start!r}")
    named = [r for r in find_all(rows()) if r.name.strip()]
    check(named, f"{screen}: {len(named)} named rows")
    if part_name is not None:
        part = child_named(row, part_name)
        check(part is not None and part.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LINK),
              f"{screen}: row {row.name!r} holds the part {part_name!r}")
    return row


# ---- Events that reach the client -------------------------------------------------------

events = {}


focused = []  # names of the objects focus events came from


def on_event(event):
    key = str(event.type)
    events[key] = events.get(key, 0) + 1
    if key.startswith("focus") or key.startswith("object:state-changed:focused") and event.detail1:
        try:
            focused.append(event.source.name)
        except Exception:
            pass
    # Whose: the app's own objects (rows among them), or the registry's news of applications.
    if key.startswith("object:children-changed") and event.source is not None:
        try:
            if event.source.getRole() != pyatspi.ROLE_DESKTOP_FRAME:
                kind = "children-changed from the app"
                events[kind] = events.get(kind, 0) + 1
                child = event.any_data
                if child is not None and child.getRole() == pyatspi.ROLE_LIST_ITEM:
                    kind = "children-changed for a list row"
                    events[kind] = events.get(kind, 0) + 1
        except Exception:
            pass


def main():
    server = DevServer()
    data = tempfile.mkdtemp(prefix="vorn-bus-")
    os.chmod(data, 0o700)
    with open(os.path.join(data, "app.cfg"), "w", encoding="utf-8") as f:
        f.write(f"[network]\nport={server.ws_port}\n")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    app = subprocess.Popen([f"{BUILD}/vorn", "--data-dir", data], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for kind in ("object:property-change:accessible-name", "object:children-changed",
                 "object:state-changed:focused", "focus:"):
        pyatspi.Registry.registerEventListener(on_event, kind)
    try:
        run(server)
    except Exception as e:  # a failed check or an object gone while it was read
        check(False, f"{type(e).__name__}: {e}")
        print("The tree then:\n" + dump(), flush=True)
    finally:
        # Events delivered meanwhile are read as the main loop turns.
        pump(0.5)
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
        server.stop()
    report_events()
    failed = [what for ok, what in checks if not ok]
    print(f"{len(checks) - len(failed)} of {len(checks)} checks passed")
    sys.exit(1 if failed else 0)


def pump(seconds):
    """Lets pyatspi deliver the events that came in."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def report_events():
    print("Events that reached the client:", flush=True)
    for kind in sorted(events):
        print(f"  {kind}: {events[kind]}")
    names = sum(v for k, v in events.items() if k.startswith("object:property-change:accessible-name"))
    focus = sum(v for k, v in events.items() if k.startswith("object:state-changed:focused") or k.startswith("focus:"))
    children_changed = sum(v for k, v in events.items() if k.startswith("object:children-changed"))
    check(names > 0, "name changes of rows reach the client")
    check(focus > 0, "focus moves reach the client")
    check(events.get("children-changed for a list row", 0) > 0,
          "rows that come reach the client as children-changed:add")
    # Qt 6.4 sends other ChildrenChanged signals with a signature libatspi 2.46 refuses
    # ("siis(so)", counted by run_bus_test.sh): rows that go are not heard of as events; a
    # reader finds them gone (their objects defunct) when it reads the list again.
    removed = sum(v for k, v in events.items() if k.startswith("object:children-changed:remove"))
    print(f"  children-changed events received: {children_changed}, of them removals: {removed}")


def run(server):
    until(app_root, "the app on the accessibility bus")
    # Login: the fields and buttons are there; typing goes through the bus too.
    sign_in = find(button("Войти"), "login: the «Войти» button")
    check(True, "login: the «Войти» button is named")
    login = find(lambda n: n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
                 and n.getState().contains(pyatspi.STATE_EDITABLE), "login: the login field")
    password = find(lambda n: n.getRole() == pyatspi.ROLE_PASSWORD_TEXT, "login: the password field")
    eye = find(lambda n: n.getRole() in (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TOGGLE_BUTTON),
               "login: the eye toggle")
    for what, node in (("login field", login), ("password field", password), ("eye toggle", eye)):
        check(node.name.strip(), f"login: the {what} is named ({node.name!r})")
    login.queryEditableText().setTextContents("demo")
    password.queryEditableText().setTextContents("demo")
    press(sign_in)
    press(find(button_with("Aria"), "«Кем войти?»: Aria"))

    # Online: every row is named, own rows and cards too, and parts say what they do.
    nox = named_rows_and_parts("online", "Nox", "Добавить Nox в друзья")
    check(find(rows("Aria"), "online: the own row").childCount == 0,
          "online: the own row is in the tree with nothing to press")
    alice = named_rows_and_parts("online", "Alice", "Написать Alice")
    named_rows_and_parts("online", "Общий чат", "Открыть: Общий чат")
    # Rows and parts lie inside the window the desktop shows, at its scale.
    window = extents(app_root().getChildAtIndex(0))
    for node in (alice, child_named(alice, "Написать Alice")):
        box = extents(node)
        check(window.x <= box.x and box.x + box.width <= window.x + window.width
              and window.y <= box.y and box.y + box.height <= window.y + window.height,
              f"online: {node.name!r} at {tuple(box)} lies in the window {tuple(window)}")
    # A reader moves the keyboard's focus to a row; the app's window has the keyboard, as on a
    # desktop (this X server has no window manager to give it).
    def focus_row():
        xdotool("search", "--onlyvisible", "--name", "Vorn", "windowfocus")
        alice.queryComponent().grabFocus()
        pump(0.1)
        return alice.getState().contains(pyatspi.STATE_FOCUSED)
    until(focus_row, "online: the row a reader focused says it is focused")
    check(True, "online: the row a reader focused says it is focused")
    until(lambda: pump(0.1) or alice.name in focused, "online: the focus event names the row")
    check(True, "online: the focus event a reader hears is the row's")
    # The arrow key moves the row focus, and the reader hears the next row.
    xdotool("key", "Down")
    below = find(rows("Cinder"), "online: the row below Alice")
    until(lambda: pump(0.1) or below.name in focused, "online: Down moves the focus to the next row")
    check(below.getState().contains(pyatspi.STATE_FOCUSED),
          f"online: Down moved the reader's focus to {below.name!r}")

    # A card comes in above: the held row still is Nox's, lower down, and acts for Nox.
    nox_name, nox_top = nox.name, extents(nox).y
    add_nox = child_named(nox, "Добавить Nox в друзья")
    server.post("/dev/send", {"character": "Aria", "action": "Whisper",
                              "payloads": ["Borin", "привет из шахты"]})
    find(rows("Вам написали"), "online: the «Вам написали» card above the players")
    pump(0.3)
    check(nox.name == nox_name, f"online: the held row still reads {nox_name!r} (now {nox.name!r})")
    check(extents(nox).y > nox_top, "online: the held row moved down with its player")
    press(add_nox)
    until(lambda: ["Nox"] in server.received("FriendAdd"), "FriendAdd ['Nox'] pressed through the bus")
    check(True, "online: «Добавить Nox в друзья» pressed through the bus sent FriendAdd ['Nox']")

    # A whisper opened through the bus: the conversation's rows are read.
    press(child_named(alice, "Написать Alice"))
    mine = find(rows("Вы, "), "conversation: an own whisper as a row")
    check("отправлено" in mine.name or "доставл" in mine.name,
          f"conversation: an own whisper says how it went ({mine.name!r})")
    find(rows("Alice, "), "conversation: Alice's whisper as a row")
    check(True, "conversation: a whisper opened through the bus, its rows named")
    go_back()

    # Friends: requests and friends with their parts in words.
    press(find(button_with("Друзья"), "the friends tab"))
    named_rows_and_parts("friends", "Tarn, хочет в друзья", "Принять заявку Tarn")
    named_rows_and_parts("friends", "Alice, Wizard", "Удалить Alice из друзей")

    # World chat: its lines are rows.
    press(find(button_with("Онлайн"), "the online tab"))
    press(find(lambda n: n.name == "Открыть: Общий чат", "online: the world card's button"))
    world = find(lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM and ", " in n.name
                 and not n.name.startswith("Вы, ") and n.childCount >= 0 and n.name[:1].isupper()
                 and "Общий чат" not in n.name, "world: a line as a row")
    check(world.name.strip(), f"world: a named line ({world.name[:60]!r})")
    go_back()

    # The sheet and the auction: their lines are rows too.
    press(find(button_with("Персонаж"), "the character tab"))
    named_rows_and_parts("sheet", "Aria", None)
    press(find(button_with("Аукцион"), "the auction tab"))
    lot = find(lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM and any(
        c is not None and c.name.startswith("Следить: ") for c in children(n)),
        "auction: a lot with its «Следить» part")
    check(True, f"auction: a lot row {lot.name[:50]!r} names its parts in words")


def go_back():
    press(find(lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name in ("‹", "Назад", "‹ Назад"),
               "the back button"))


if __name__ == "__main__":
    main()

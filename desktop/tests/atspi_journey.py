"""The first hour of use driven through the accessibility bus, as a screen
reader's user drives it: every control is found by its role and its name
(the English texts of the program), pressed through its accessible action,
and text reaches a field through the keyboard once the field has taken the
focus. No coordinates, no knowledge of the program's insides.

Run by with-accessibility-bus.sh: argv = Brivane, brivane-server, the
English translations.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

BRIVANE, SERVER, ENGLISH = sys.argv[1:4]
TEXTS = json.load(open(ENGLISH, encoding="utf-8"))
ENGLISH_TEXTS = dict(TEXTS)
TURKISH = json.load(open(ENGLISH.replace("i18n_en", "i18n_tr"), encoding="utf-8"))
WAIT = 30.0
FIELDS = ("text", "entry", "password text", "spin button")
END, BACKSPACE = 0xff57, 0xff08  # X keysyms


def t(key):
    return TEXTS[key]


class Failure(Exception):
    pass


class _Changes:
    """The bus's change events (objects, windows, focus), heard through
    pyatspi's GLib loop: a wait below wakes on each of them and looks at the
    tree again."""

    loop = None

    @classmethod
    def heard(cls, _event):
        if cls.loop is not None:
            cls.loop.quit()

    @classmethod
    def listen(cls):
        pyatspi.Registry.registerEventListener(cls.heard, "object:", "window:", "focus:")


def until(condition, what, timeout=WAIT):
    """Waits until `condition` gives something: looked at again after every
    change event of the program's tree. Some changes (a text laid out anew)
    come without an event, so an event-less stretch of half a second wakes
    the wait too."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            found = condition()
        except Exception:  # an object went away while it was read
            found = None
        if found:
            return found
        left = deadline - time.monotonic()
        if left <= 0:
            raise Failure("timed out waiting for " + what)
        loop = GLib.MainLoop()
        _Changes.loop = loop
        GLib.timeout_add(int(min(left, 0.5) * 1000), lambda: loop.quit() or False)
        loop.run()
        _Changes.loop = None


def role(node):
    return node.getRoleName()


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING)


def walk(node, hidden=False):
    """The showing nodes under `node` (with `hidden`, every node)."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None or not (hidden or showing(child)):
            continue
        yield child
        yield from walk(child, hidden)


class Program:
    def __init__(self, process):
        self.process = process
        self.app = until(self._find_app, "Brivane on the accessibility bus", 60)

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.process.pid and app.childCount > 0:
                return app
        return None

    def dump(self, node=None, depth=0):
        """The whole tree, hidden parts marked, for the reason of a failure."""
        node = node or self.app
        lines = []
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            mark = "" if showing(child) else " (not showing)"
            lines.append("%s%s %r%s" % ("  " * depth, role(child), child.name, mark))
            if depth < 40:
                lines.append(self.dump(child, depth + 1))
        return "\n".join(line for line in lines if line)

    @staticmethod
    def text(node):
        try:
            text = node.queryText()
            return text.getText(0, -1)
        except NotImplementedError:
            return None

    def all(self, roles, name=None, pattern=None):
        roles = (roles,) if isinstance(roles, str) else roles
        out = []
        for node in walk(self.app):
            if role(node) not in roles:
                continue
            if name is not None and node.name != name:
                continue
            if pattern is not None and not re.search(pattern, node.name or ""):
                continue
            out.append(node)
        return out

    def find(self, roles, name=None, pattern=None, timeout=WAIT):
        try:
            return until(lambda: (self.all(roles, name, pattern) or [None])[0],
                         "%s %r" % (roles, name if name is not None else pattern), timeout)
        except Failure as failure:
            raise Failure("%s\nshowing now:\n%s" % (failure, self.dump())) from None

    def gone(self, roles, name, timeout=WAIT):
        until(lambda: not self.all(roles, name), "%s %r to go" % (roles, name), timeout)

    def once(self, roles, name):
        """The one control of that role and name: an action a reader meets
        twice (a copy inside it, a page out of view) is a fault."""
        self.find(roles, name)
        found = self.all(roles, name)
        if len(found) != 1:
            raise Failure("%d %s named %r showing, not one\nshowing now:\n%s" % (len(found), roles, name, self.dump()))
        return found[0]

    def act(self, node, *wanted):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for want in wanted or ("Press", "Toggle"):
            if want in names:
                if not action.doAction(names.index(want)):
                    raise Failure("%s on %r was refused" % (want, node.name))
                return
        raise Failure("%r offers %s, not %s" % (node.name, names, wanted))

    def press(self, name, roles=("push button", "button", "link", "check box", "radio button", "menu item",
                                 "list item", "page tab", "toggle button"), timeout=WAIT):
        node = self.find(roles, name, timeout=timeout)
        self.act(node)
        return node

    def type_into(self, name, value, secret=False):
        """Focus the field named `name` and type `value` as the keyboard does."""
        field = self.labelled(name) if secret else self.find(FIELDS, name)
        if secret:
            # The password box hands the focus on to the field it covers.
            self.act(field, "Press", "SetFocus")
        else:
            field.queryComponent().grabFocus()
        until(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), "%r to take the focus" % name)
        held = self.text(field) or ""
        if held:
            # What the field holds is erased as a user erases it.
            pyatspi.Registry.generateKeyboardEvent(END, None, pyatspi.KEY_SYM)
            for _ in held:
                pyatspi.Registry.generateKeyboardEvent(BACKSPACE, None, pyatspi.KEY_SYM)
            until(lambda: self.text(field) == "", "%r to be empty" % name)
        pyatspi.Registry.generateKeyboardEvent(0, value, pyatspi.KEY_STRING)
        if secret:
            # Whatever was typed, a reader reads no text in a password box;
            # the screen it submits to tells whether the keys arrived.
            if self.text(field):
                raise Failure("the password field hands %r to a reader" % self.text(field))
            return field
        until(lambda: self.text(field) == value, "%r to hold %r (holds %r)" % (name, value, self.text(field)))
        return field

    def choose(self, name, option=None, pattern=None):
        """Opens the list of the combo box `name` and presses a choice; the
        box then tells what it holds."""
        box = self.find("combo box", name)
        self.act(box, "Press")
        # The open list is named after its box, and the form behind it is
        # out of the way until a choice is made.
        self.find("list", name)
        until(lambda: not self.all("combo box", name), "the form behind the list of %r to go" % name)
        choice = self.find("list item", option, pattern)
        chosen = choice.name
        self.act(choice)
        until(lambda: not self.all("list item", chosen) and box.description == chosen,
              "%r to hold %r (holds %r)" % (name, chosen, box.description))
        return chosen

    def labelled(self, label):
        """The field a reader reaches right after the label `label`: the
        password box is read so (its own name stays empty on this bus)."""
        def after():
            seen = False
            for node in walk(self.app):
                if role(node) == "label" and node.name == label:
                    seen = True
                elif seen and role(node) in FIELDS:
                    return node
            return None
        try:
            return until(after, "the field after the label %r" % label)
        except Failure as failure:
            raise Failure("%s\nshowing now:\n%s" % (failure, self.dump())) from None


def start_service(data):
    server = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0", "--data-dir", data, "--argon2-memory", "19",
                               "--argon2-iterations", "2"], stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline().strip()
    match = re.match(r"^brivane-server listening on (https://\S+/api)$", line)
    if not match:
        server.kill()
        raise Failure("brivane-server did not start: " + line)
    fingerprint = subprocess.run([SERVER, "--print-fingerprint", "--data-dir", data], check=True,
                                 capture_output=True, text=True).stdout.strip()
    return server, match.group(1), fingerprint.removeprefix("SHA-256 fingerprint: ")


def start_program():
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_QUICK_BACKEND="software", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", LC_ALL="C.UTF-8", LANG="en_US.UTF-8", ASAN_OPTIONS="detect_leaks=0")
    return subprocess.Popen([BRIVANE], env=env)


def choose_service(p, base, fingerprint):
    """The service of this computer, its certificate compared with what its
    operator printed and trusted."""
    # One button for each action, and only the onboarding page in view.
    p.act(p.once(("push button", "button"), t("getStarted")))
    for link in (t("termsAndConditions"), t("privacyPolicy")):
        p.once("link", link)
    p.act(p.once(("push button", "button"), t("continueWithEmail")))
    p.find("text", t("yourEmail"))
    p.press(t("changeService"))
    address = re.match(r"^https://([^/]+)/api$", base).group(1)
    p.type_into(t("serviceAddress"), address)
    p.press(t("checkService"))
    p.find("label", pattern=re.escape(fingerprint))
    p.press(t("trustAuthority"))
    p.press(t("useThisService"))


EMAIL, PASSWORD = "reader@example.org", "secret-pass-1"


def enter(p, email, submit):
    """The e-mail address, then the password on the screen it leads to."""
    p.type_into(t("yourEmail"), email)
    p.press(t("continueWithEmail"))
    p.type_into(t("yourPassword"), PASSWORD, secret=True)
    p.press(t(submit))


def add_client(p, name):
    p.press(t("dashboard"), ("menu item",))
    p.press(t("addClient"))
    p.type_into(t("name"), name)
    p.press(t("createNewClient"), ("push button",))
    # The list of clients, its card named by the client.
    p.find("text", t("searchClients"))
    p.find("push button", name)


def add_hourly_project(p, name, client, rate):
    p.press(t("dashboard"), ("menu item",))
    p.press(t("addProject"))
    p.type_into(t("projectName"), name)
    p.choose(t("client"), client)
    p.choose(t("contractType"), t("hourly"))
    p.type_into(t("price"), rate)
    # The currencies come from the service chosen after the start.
    p.choose(t("currency"), "€")
    p.press(t("createNewProject"), ("push button",))
    p.find("push button", name)


def add_transaction(p, title, amount, kind, project):
    p.press(t("dashboard"), ("menu item",))
    p.press(t("addTransaction"))
    p.type_into(t("title"), title)
    p.type_into(t("price"), amount)
    p.choose(t("type"), t(kind))
    p.choose(t("status"), t("paid"))
    p.choose(t("project"), project)
    p.press(t("createTransaction"), ("push button",))
    p.find("push button", pattern="^" + re.escape(title))


def track_and_finish(p, project):
    p.press(t("dashboard"), ("menu item",))
    p.press(t("startTracker"))
    p.choose(t("project"), project)
    p.press(t("start"))
    # The running clock is read as it counts (minutes and seconds, past
    # the start).
    p.find("push button", t("pause"))
    p.find("label", pattern=r"^(?!00:00$)\d\d:\d\d$")
    p.press(t("finish"))
    p.find("alert", t("trackCompletedTitle"))
    # Once the notice has left the window it has left the tree too, not
    # only the showing part of it.
    title = t("trackCompletedTitle")
    until(lambda: not [n for n in walk(p.app, hidden=True) if role(n) == "alert" and n.name == title],
          "the notice %r to leave the tree" % title, 60)


def set_language(p, texts, language):
    """In the settings, the language chosen in its sheet; the program then
    speaks it (`texts` are its words)."""
    p.press(t("settings"), ("menu item",))
    p.press(t("chooseLanguage"))
    # The sheet says what it is as it opens.
    p.find("dialog", t("chooseLanguage"))
    choice = p.find("radio button", language)
    # The page behind the sheet is out of a reader's way meanwhile.
    p.gone("push button", t("logout"))
    p.act(choice)
    until(lambda: choice.getState().contains(pyatspi.STATE_CHECKED), "%r to be checked" % language)
    p.press(t("setLanguage"))
    TEXTS.clear()
    TEXTS.update(texts)
    p.find("menu item", t("dashboard"))
    p.gone("radio button", language)


def sign_out(p):
    p.press(t("settings"), ("menu item",))
    p.press(t("logout"))
    p.find("label", t("areYouSureToLogout"))
    p.press(t("ok"))
    p.find("text", t("yourEmail"))
    p.gone("menu bar", t("mainMenu"))


def journey(program, base, fingerprint):
    p = program
    choose_service(p, base, fingerprint)
    enter(p, EMAIL, "signUp")
    p.find("menu bar", t("mainMenu"))
    p.find("label", EMAIL)
    add_client(p, "Ada Lovelace")
    add_hourly_project(p, "Analytical Engine", "Ada Lovelace", "40")
    add_transaction(p, "Design fee", "1200", "income", "Analytical Engine")
    add_transaction(p, "Drawing paper", "35", "outcome", "Analytical Engine")
    # The dashboard's figures are read with their cards, as the cards show
    # them: the income less the outlay in the currency shown, and the count
    # of transactions.
    p.press(t("dashboard"), ("menu item",))
    until(lambda: p.find("push button", t("totalRevenue")).description == "$1165.0",
          "the revenue to be read as $1165.0")
    until(lambda: p.find("push button", t("transactions")).description == "2", "two transactions to be read")
    track_and_finish(p, "Analytical Engine")
    set_language(p, TURKISH, "Türkçe")
    set_language(p, ENGLISH_TEXTS, "English")
    sign_out(p)
    enter(p, EMAIL, "signIn")
    p.find("label", EMAIL)
    # What was kept is there for the returning user.
    p.press(t("clients"), ("menu item",))
    p.find("push button", "Ada Lovelace")


def main():
    _Changes.listen()
    with tempfile.TemporaryDirectory() as data:
        server, base, fingerprint = start_service(data)
        process = start_program()
        try:
            journey(Program(process), base, fingerprint)
            if process.poll() is not None:
                raise Failure("the program ended by itself")
        except Failure as failure:
            ended = process.poll()
            print("FAIL:", failure, file=sys.stderr)
            if ended is not None:
                # A crash (or a sanitizer's report) ends it before the tree does.
                print("FAIL: Brivane had ended with %s" % ended, file=sys.stderr)
            return 1
        finally:
            process.terminate()
            process.wait(20)
            server.terminate()
            server.wait(20)
    print("the first hour, driven through the accessibility bus, holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())

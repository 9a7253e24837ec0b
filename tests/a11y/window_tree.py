#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pelmik developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The window as a screen reader reads it: the real binary on the
accessibility bus, read over AT-SPI with pyatspi.

Run inside a session bus of its own (dbus-run-session) on an X display, with
PELMIK_BINARY naming the program. Prints the tree, role and name per node,
then checks it; exits non-zero on the first failed check. With --dump it only
prints the tree."""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

SITE_URL = "http://pelmik.example/"
OFFER_URL = "http://hostladya.example/offer/"
ENTRIES = [b"a.example", b"b.ex\x00ample", b"c.example"]


def wait_for(what, probe, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            found = probe()
        except Exception:  # a node may go while it is read
            found = None
        if found:
            return found
        time.sleep(0.3)
    raise AssertionError("timed out waiting for " + what)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def states(node):
    return set(node.getState().getStates())


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def do_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    raise AssertionError(f"{node.name!r} has no action {name!r}")


def find(root, role, name=None):
    for node in walk(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def describe(node, depth=0):
    line = "  " * depth + f"{node.getRoleName()} {node.name!r}"
    if node.description:
        line += f" ({node.description})"
    print(line)
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            describe(child, depth + 1)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main():
    work = tempfile.mkdtemp()
    links = os.path.join(work, "links.txt")
    with open(links, "wb") as f:
        f.write(b"\n".join(ENTRIES) + b"\n")
    # The desktop opens an address with xdg-open; this one writes it down.
    opened = os.path.join(work, "opened")
    opener = os.path.join(work, "xdg-open")
    with open(opener, "w") as f:
        f.write(f"#!/bin/sh\necho \"$1\" >> '{opened}'\n")
    os.chmod(opener, 0o755)

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               PATH=work + ":" + os.environ["PATH"])
    env.pop("QT_QPA_PLATFORM", None)
    program = subprocess.Popen([os.environ["PELMIK_BINARY"]], env=env)
    try:
        name = os.path.basename(os.environ["PELMIK_BINARY"])
        app = wait_for("the program on the bus", lambda: next(
            (a for a in pyatspi.Registry.getDesktop(0)
             if a is not None and a.name == name and
             find(a, "list", "Список ссылок")), None))
        window = find(app, "filler", "Pelmik 1.02")

        # Load the list through the file dialog, as a screen reader user would;
        # Qt's own dialog speaks Russian too.
        do_action(find(window, "push button", "Загрузить URLs"), "Press")
        dialog = wait_for("the file dialog", lambda: find(app, "dialog"))
        wait_for("the file name field", lambda: find(dialog, "text", "Имя файла:")) \
            .queryEditableText().setTextContents(links)
        do_action(find(dialog, "push button", "Открыть"), "Press")
        the_list = find(window, "list", "Список ссылок")
        wait_for("the loaded list", lambda: the_list.childCount == len(ENTRIES))

        describe(window)
        if "--dump" in sys.argv:
            return 0

        # Every control a user can reach or act on says what it is.
        for node in walk(window):
            reachable = pyatspi.STATE_FOCUSABLE in states(node) or \
                [a for a in actions(node) if a != "SetFocus"]
            if reachable and pyatspi.STATE_SHOWING in states(node):
                check(node.name, f"a {node.getRoleName()} without a name")

        # The list's lines: the whole entry, the NUL included, and whether it
        # is marked.
        items = [the_list.getChildAtIndex(i) for i in range(the_list.childCount)]
        check([i.getRoleName() for i in items] == ["list item"] * 3, "list lines' roles")
        check([i.name for i in items] == ["a.example", "b.ex\u2400ample", "c.example"],
              f"list lines' names: {[i.name for i in items]}")
        check(not any(pyatspi.STATE_CHECKED in states(i) for i in items), "a line checked")
        check([i.description for i in items] == ["не отмечена"] * 3,
              f"list lines' descriptions: {[i.description for i in items]}")
        check(all("Toggle" in actions(i) for i in items), "a line without its toggle")

        # The automatic run's "HTTPS" and "Через браузер" boxes say what they are
        # and what they do.
        https = find(window, "check box", "HTTPS")
        check(https is not None and https.description == "Автопроверка по HTTPS" and
              pyatspi.STATE_FOCUSABLE in states(https) and
              pyatspi.STATE_CHECKED not in states(https), "the HTTPS box")
        browser_run = find(window, "check box", "Через браузер")
        check(browser_run is not None and
              browser_run.description == "Автопроверка через окно браузера" and
              pyatspi.STATE_FOCUSABLE in states(browser_run) and
              pyatspi.STATE_CHECKED not in states(browser_run), "the browser run's box")

        # The view: named all the way down to the page.
        view = find(window, "filler", "Окно браузера")
        check(view and find(view, "filler", "Страница поиска"), "the browser view's names")

        # The keys of the manual check, in the buttons' descriptions.
        check(find(window, "push button", "Далее").description == "Клавиша F3", "F3")
        check(find(window, "push button", "Пометить плохую").description == "Клавиша F4",
              "F4")

        # Label6 is labelled by "Проверка:".
        labels = [n for n in walk(window) if n.getRoleName() == "label"]
        caption = next(n for n in labels if n.name == "Проверка:" and
                       any(r.getRelationType() == pyatspi.RELATION_LABEL_FOR
                           for r in n.getRelationSet()))
        target = next(r for r in caption.getRelationSet()
                      if r.getRelationType() == pyatspi.RELATION_LABEL_FOR).getTarget(0)
        check(target.getRoleName() == "label" and target != caption, "Label6's caption")

        # A paused run does not read as a running one. The delay is long
        # enough that no request goes out.
        wait_for("the delay field", lambda: find(window, "text", "Задержка обращения (мс)")) \
            .queryEditableText().setTextContents("600000")
        do_action(find(window, "push button", "Старт автомата"), "Press")
        do_action(find(window, "push button", "Пауза"), "Press")
        wait_for("Label6 paused", lambda: target.name == "a.example — пауза", 10)
        do_action(find(window, "push button", "Продолжить"), "Press")
        wait_for("Label6 going on", lambda: target.name == "a.example", 10)
        do_action(find(window, "push button", "Пауза"), "Press")

        # The link labels: links named by their text, pressed by their action.
        for text, url in (("Сайт программы (Последние версии)", SITE_URL),
                          ("Профессиональный хостинг для Вашего сайта!", OFFER_URL)):
            link = find(window, "link", text)
            check(link is not None, f"no link {text!r}")
            check(pyatspi.STATE_FOCUSABLE not in states(link), f"{text!r} in the tab order")
            do_action(link, "Press")
            wait_for(url, lambda: os.path.exists(opened) and
                     open(opened).read().splitlines()[-1:] == [url])
        print("ok")
        return 0
    finally:
        program.terminate()
        program.wait(30)


if __name__ == "__main__":
    sys.exit(main())

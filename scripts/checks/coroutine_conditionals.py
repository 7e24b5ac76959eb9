#!/usr/bin/env python3
"""Refuses a conditional expression (?:) inside a statement that suspends.

g++ 12 (Debian 12's compiler) miscompiles a statement such as

    co_await send(withBody ? std::optional<QByteArray>(body) : std::nullopt);
    const T r = ready ? co_await a() : co_await b();

when the conditional yields an object with a destructor: the argument is
moved from a slot that was never constructed and that slot is destroyed
afterwards, at every optimisation level. With a QByteArray this frees a
buffer Qt is still uploading; the program aborts later in malloc. Decide
first, in statements of its own, then await a named task:

    std::optional<QByteArray> payload;
    if (withBody)
        payload = body;
    QCoro::Task<Answer> sending = send(std::move(payload));
    const Answer answer = co_await std::move(sending);

Usage: coroutine_conditionals.py <folder>...   (exit status 1 on findings)
"""
import pathlib
import re
import sys

SOURCE = re.compile(r"\.(cpp|h|hpp)$")


def strip(text: str) -> str:
    """Blanks comments and string/char literals, keeping line breaks."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def statements(code: str):
    """Yields (line, text) for each statement, split at ; { and }."""
    start, line = 0, 1
    for i, c in enumerate(code):
        if c in ";{}":
            yield line, code[start:i]
            line += code.count("\n", start, i + 1)
            start = i + 1


def findings(path: pathlib.Path):
    code = strip(path.read_text(encoding="utf-8", errors="replace"))
    for line, text in statements(code):
        if "co_await" not in text:
            continue
        # A '?' that is not part of '??' or a template/lambda construct: the
        # code is stripped of strings, so a remaining '?' is the operator.
        if re.search(r"\?(?!\?)", text):
            first = line + text[: len(text) - len(text.lstrip())].count("\n")
            yield first, " ".join(text.split())


def main(argv):
    bad = 0
    for root in argv[1:] or ["."]:
        for path in sorted(pathlib.Path(root).rglob("*")):
            if not SOURCE.search(path.name) or "/build" in str(path):
                continue
            for line, text in findings(path):
                bad += 1
                print(f"{path}:{line}: a conditional in a statement that suspends: {text[:160]}")
    if bad:
        print(f"{bad} statement(s): decide before the statement and await a named task (see this script's header)")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

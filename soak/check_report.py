#!/usr/bin/env python3
"""Checks a fetchora-sim report of a generated scenario against the promises
the program makes: nothing received is lost, nothing is called received that
is not on disk, nothing lands outside the chosen base folder, the log's
steps pair up, the run itself raised no error.

    check_report.py SCENARIO.json REPORT.json

Prints one line per broken invariant; exit 1 when there is one.
"""
import json
import re
import sys


def norm(path):
    """A Windows path as the file system compares it: ASCII case ignored,
    trailing dots and blanks of every element dropped."""
    parts = [p.rstrip(". ") for p in path.replace("/", "\\").split("\\")]
    out = []
    for p in parts:
        out.append("".join(c.lower() if c < "\x80" else c for c in p))
    return "\\".join(out).rstrip("\\")


def below(path, folder):
    return norm(path).startswith(norm(folder) + "\\")


def log_pairs(lines, start, ends, channel):
    """Each start line is closed by one of the end lines before the next
    start; an end never comes without a start. The last start may still be
    open when the run stopped."""
    problems = []
    open_at = None
    for i, line in enumerate(lines):
        if line.startswith(start):
            if open_at is not None:
                problems.append("log %s: line %d \"%s\" while line %d is not closed" % (channel, i, start, open_at))
            open_at = i
        elif any(line.startswith(e) for e in ends):
            if open_at is None:
                problems.append("log %s: line %d \"%s\" without \"%s\"" % (channel, i, line, start))
            open_at = None
    return problems


LISTEN_SECONDS = [3, 5, 6, 8, 10, 30, 60, 100]
# How long a chat window may be kept waiting for a dialog that came late for
# another of its offers (the program's hold after a click without a dialog).
LATE_DIALOG_HOLD_MS = 10_000
# What a broken offer may cost the worker: three attempts of a 3 s dialog wait.
BROKEN_OFFER_MS = 9_000
# What any other offer may cost: its dialog, its share of the typed messages
# (15 ms a character) and the watcher's 3 s wait for a target that failed,
# all under the one work lock; counted for offers that came shortly before.
OFFER_WORK_MS = 4_000
OFFER_WORK_WINDOW_MS = 30_000
# A click a busy QQ takes late may miss when its list moved meanwhile: the
# offer is clicked again at its new place, three clicks at most, each with
# its lag and its 3 s dialog wait.
CLICKS_ON_MOVING_LIST = 3
DIALOG_WAIT_MS = 3_000


def held_messages_ms(steps, back):
    """What the messages held while keys did not reach the desktop cost the
    worker when they come back (`back`: a "desktop.unlock" or the end of a
    key lag): they are typed then, under the work lock, each offer's share
    as the offer's own work."""
    gone = {"desktop.unlock": ("desktop.lock",), "input.key_lag": ("input.key_lag",)}[back["do"]]
    began = max([st["at"] for st in steps if st["do"] in gone and st["at"] < back["at"]], default=0)
    return OFFER_WORK_MS * sum(1 for st in steps if st["do"] in ("chat.offer", "chat.resume")
                               and began <= st["at"] <= back["at"])


def liveness_bound(opts, steps, offer):
    """The latest an ordinary offer may arrive after it appeared: three listen
    intervals (one to be seen, one for a scan that a broken offer ahead of it
    used up, one for the scan that saves it), a late-dialog hold of its chat,
    its own transfer, and what the generator put in the way meanwhile: every
    database lock, task restart, broken offer (its attempts' waits) and other
    offer of any chat (the work one offer costs the worker and the watcher)."""
    listen = LISTEN_SECONDS[opts.get("listen_index", 2)] * 1000
    base = 3 * listen + LATE_DIALOG_HOLD_MS + offer.get("transfer_ms", 2000)
    lag = {st["chat"]: st.get("click_lag", 0) for st in steps if st["do"] == "chat.open"}
    start = offer["at"]
    bound = base
    for _ in range(4):  # what falls in the wait lengthens it
        extra = 0
        for st in steps:
            if st is offer:
                continue
            if st["do"] == "db.lock" and start - st["ms"] <= st["at"] <= start + bound:
                extra += st["ms"]
            elif st["do"] == "ui.click" and st.get("control") == "BtnPlan" and start <= st["at"] <= start + bound:
                extra += 1000
            elif (st["do"] == "desktop.unlock" or (st["do"] == "input.key_lag" and not st.get("ms") and not st.get("never"))) \
                    and start <= st["at"] <= start + bound:
                extra += held_messages_ms(steps, st)
            elif st["do"] in ("chat.offer", "chat.resume") and start - OFFER_WORK_WINDOW_MS <= st["at"] <= start + bound:
                broken = st.get("dialog", "normal") in ("none", "other_owner", "late")
                extra += BROKEN_OFFER_MS if broken else OFFER_WORK_MS
                extra += CLICKS_ON_MOVING_LIST * (lag.get(st["chat"], 0) + DIALOG_WAIT_MS) if lag.get(st["chat"]) else 0
        if lag.get(offer["chat"]):
            extra += CLICKS_ON_MOVING_LIST * (lag[offer["chat"]] + DIALOG_WAIT_MS)
        if base + extra == bound:
            break
        bound = base + extra
    return bound


def check_liveness(scenario, report, opts):
    """Every offer whose dialog works and whose transfer succeeds, in a chat
    window that stays open and readable, arrives within its bound, whatever
    the other offers of its chat or of other chats do."""
    steps = scenario.get("steps", [])
    if not report.get("program", {}).get("task_running") and opts.get("close", "none") == "none":
        return []
    # A chat the program closed (or minimised) after receiving is no excuse:
    # the program never does so while the chat still offers a file.
    odd_chats = set()
    names = {}
    quit_accounts = {st["account"] for st in steps if st["do"] == "qq.quit"}
    chat_account = {}
    for st in steps:
        cid = st.get("chat")
        if st["do"] == "chat.open":
            chat_account[cid] = st["account"]
            if st.get("tree", "standard") != "standard" or st.get("vanish_after"):
                odd_chats.add(cid)
        elif st["do"] in ("chat.close", "chat.resume"):
            odd_chats.add(cid)
        elif st["do"] == "chat.offer":
            names.setdefault(cid, []).append(st["name"].strip().lower())
    closed_at = {cid: c.get("closed_at") for cid, c in report.get("chats", {}).items()}
    ended = report.get("ended_at", 0)
    problems = []
    for st in steps:
        cid = st.get("chat")
        if st["do"] != "chat.offer" or cid in odd_chats or chat_account.get(cid) in quit_accounts:
            continue
        if cid not in chat_account or st.get("dialog", "normal") != "normal" or st.get("result", "ok") != "ok":
            continue
        # Offered to a window that was closed already: it never showed.
        if closed_at.get(cid) is not None and closed_at[cid] <= st["at"]:
            continue
        if names[cid].count(st["name"].strip().lower()) > 1 or any(c in st["name"] for c in '"<>|*?'):
            continue
        bound = liveness_bound(opts, steps, st)
        if st["at"] + bound > ended:
            continue
        got = [f["at"] for f in report["chats"].get(cid, {}).get("received", [])
               if f["name"] == st["name"] and f["at"] >= st["at"]]
        if not got:
            problems.append("offer %r in chat %s (at %d) never arrived within %d ms" % (
                st["name"], cid, st["at"], bound))
            continue
        late = min(got) - st["at"]
        if late > bound:
            problems.append("offer %r in chat %s (at %d) arrived after %d ms, beyond its %d ms" % (
                st["name"], cid, st["at"], late, bound))
    return problems


def check_messages(report, opts, settled):
    """No part of a message goes out with another one or stays behind in the
    box: the signature line closes each message and stands nowhere else (a
    message split where a line break went out as "send" has its rest sent on
    its own), and once the desktop is settled no open chat's box holds text."""
    problems = []
    sig = opts.get("signature", "")
    for cid, c in report.get("chats", {}).items():
        if sig:
            for i, m in enumerate(c.get("sent", [])):
                if any(line.startswith(sig) for line in m.split("\r\n")[:-1]):
                    problems.append("chat %s: message %d carries a signature line not at its end: %r" % (cid, i + 1, m))
        if settled and c.get("input") and c.get("state") != "closed":
            problems.append("chat %s: the input box still holds %r" % (cid, c["input"]))
    return problems


START_LINES = ["您好，现在是Fetchora，请在文件名上标明规格要求", "如有接收失败或中断，请重新发送！"]
START_NAMES = "接收文件开始:"
FINISHED_HEAD = re.compile(r"^成功接收（(\d+)）文件\(文件夹\):$")
FAILED_HEAD = "接收文件失败:"


def units(text):
    """UTF-16 code units, as the program counts a message."""
    return len(text.encode("utf-16-le")) // 2


def is_head(line):
    return line == START_LINES[0] or line == FAILED_HEAD or bool(FINISHED_HEAD.match(line))


def assemble(sent):
    """The chat's sent texts put back together into the messages the program
    typed: a message the keys (or a line break taken as "send") broke went
    out in parts, each after the one before, split at a line break. A part
    that starts with no message's first line continues the message before."""
    messages = []
    for text in sent:
        if messages and not is_head(text.split("\r\n")[0]):
            messages[-1] += text if messages[-1].endswith("\r\n") else "\r\n" + text
        else:
            messages.append(text)
    return messages


def whole_message_problem(message, sig):
    """What is wrong with an assembled message of the default templates:
    every line of its template there, the signature line last, nothing of
    another message in it."""
    lines = message.split("\r\n")
    if lines[-1] != sig:
        return "does not end with its signature line"
    body = lines[:-1]
    if not body or not is_head(body[0]):
        return "does not start as a message does"
    if any(is_head(line) for line in body[1:]):
        return "holds the start of another message"
    if body[0] == START_LINES[0]:
        if len(body) < 3 or body[1] != START_LINES[1] or not body[2].startswith(START_NAMES):
            return "lacks lines of the start message"
    elif body[0] == FAILED_HEAD:
        if len(body) != 2:
            return "is not a failed message with one name"
    else:
        if len(body) - 1 != int(FINISHED_HEAD.match(body[0]).group(1)):
            return "does not list as many names as it counts"
    return None


MEANT = re.compile(r"^  SendChatMsg\(\) #(\d+) for chat (\d+), (\d+) units$")
DROPPED = re.compile(r"^  SendChatMsg\(\) #(\d+) dropped \(chat (\d+), (\d+) units\)")


def check_replies(report, opts, settled):
    """Each message the program meant to send arrives whole, in order and
    once, in one piece or in parts that follow each other, or it is dropped
    whole with its diagnostics line; no message goes out glued to another;
    no message is given up otherwise. The program names every message it
    means to send (and every one it drops) in log channel 1; a program that
    does not is held only to the shape of what arrived."""
    problems = []
    sig = opts.get("signature", "")
    log1 = report.get("log", {}).get("1", [])
    meant, dropped = {}, {}  # chat handle -> [(number, units)]
    for line in log1:
        m = MEANT.match(line)
        if m:
            meant.setdefault(int(m.group(2)), []).append((int(m.group(1)), int(m.group(3))))
        m = DROPPED.match(line)
        if m:
            dropped.setdefault(int(m.group(2)), []).append((int(m.group(1)), int(m.group(3))))
        if line.startswith("  SendChatMsg() not sent:"):
            problems.append("a message was given up: %r" % line)
    told = bool(meant)
    for cid, c in report.get("chats", {}).items():
        messages = assemble(c.get("sent", []))
        if not sig:
            # Without a signature a message ends with a line break, which QQ
            # may take as "send" with the whole text before it.
            messages = [m if m.endswith("\r\n") else m + "\r\n" for m in messages]
        closed = c.get("state") == "closed"
        for i, m in enumerate(messages):
            if closed and i == len(messages) - 1:
                continue  # a window that closed while a message was typed gets no more of it
            fault = whole_message_problem(m, sig)
            if fault:
                problems.append("chat %s: message %d %s: %r" % (cid, i + 1, fault, m))
        if not told:
            continue
        gone = dropped.get(c["handle"], [])
        for d in gone:
            if d not in meant.get(c["handle"], []):
                problems.append("chat %s: message #%d of %d units dropped that was never meant" % ((cid,) + d))
        expected = [n for number, n in meant.get(c["handle"], []) if (number, n) not in gone]
        got = [units(m) for m in messages]
        if closed:
            ok = not got or (got[:-1] == expected[:len(got) - 1] and len(got) <= len(expected)
                             and got[-1] <= expected[len(got) - 1])
        elif not settled:
            ok = got == expected[:len(got)]
        else:
            ok = got == expected
        if not ok:
            problems.append("chat %s: messages of %s units arrived where %s were meant (dropped: %s)" % (
                cid, got, expected, [n for _, n in gone]))
    return problems


def check(scenario, report):
    opts = scenario.get("soak", {})
    base = opts.get("base", "D:\\Soak\\")
    notes = set(opts.get("notes", []))
    problems = ["runner error: " + e for e in report.get("errors", [])]
    # The record database's own check, once the runner reports it.
    if report.get("db_integrity", "ok") != "ok":
        problems.append("database integrity: %s" % report["db_integrity"])

    steps = scenario.get("steps", [])
    known = {norm(p) for p in scenario.get("files", {})}
    known |= {norm(q.get("exe", "")) for q in scenario.get("qq", [])}
    known |= {norm(s.get("exe", "C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe"))
              for s in steps if s["do"] in ("qq.start", "window.open")}
    resumed = {s["name"] for s in steps if s["do"] == "chat.resume"}

    files = [f["path"] for f in report.get("files", [])]
    on_disk = {norm(f) for f in files}
    rows = report.get("records", [])

    def exists(path):
        n = norm(path)
        return n in on_disk or any(d.startswith(n + "\\") for d in on_disk)

    # Nothing outside the base folder but what was there, and what QQ puts
    # in its own receive folder for a resumed offer it never had a path for.
    for f in files:
        if below(f, base) or norm(f) in known:
            continue
        if "\\tencent files\\" in norm(f) and any(
                norm(f).endswith("\\" + norm(n)) or ("\\" + norm(n) + "\\") in norm(f) for n in resumed):
            continue
        problems.append("file outside the base folder: " + f)

    # No row says received without its file or folder at a path in the base.
    for r in rows:
        if r.get("File") and not below(r["File"], base):
            problems.append("row %s records a target outside the base folder: %s" % (r["ID"], r["File"]))
        if r.get("Succed") == 1 and not (r.get("File") and exists(r["File"])):
            problems.append("row %s is received but nothing is at %r" % (r["ID"], r.get("File")))
    # A received file holds what its own offer sent: no other contact's file,
    # no file overwritten by a later one (sizes are what tell them apart).
    size = {norm(f["path"]): f.get("bytes") for f in report.get("files", [])}
    chat_of = {c["handle"]: cid for cid, c in report.get("chats", {}).items()}
    for r in rows:
        if r.get("Succed") != 1 or not r.get("File"):
            continue
        key = lambda n: n.strip().replace("'", "").replace('"', "").lower()
        sent = set()
        for st in steps:
            if st.get("chat") == chat_of.get(r["Handle"]) and key(st.get("name", "")) == key(r.get("Name", "")):
                if st["do"] == "chat.offer":
                    sent.add(st.get("bytes", 1024))
                elif st["do"] == "chat.resume":
                    sent.add(1024)
        target = norm(r["File"])
        got = size.get(target, size.get(target + "\\content.bin"))
        if sent and got is not None and got not in sent:
            problems.append("row %s: %s holds %s bytes, but %r in its chat was sent with %s" % (
                r["ID"], r["File"], got, r.get("Name"), sorted(sent)))
    received = {}
    for r in rows:
        if r.get("Succed") == 1 and r.get("File"):
            received.setdefault(norm(r["File"]), []).append(r["ID"])
    for path, ids in received.items():
        if len(ids) > 1:
            problems.append("rows %s are all received into one target %s" % (ids, path))

    # Every file that arrived in the base folder belongs to a row; once the
    # desktop has been quiet long enough with a task running, that row ends
    # received (failed only where the chat window went away under it).
    closed_handles = {c["handle"] for c in report.get("chats", {}).values() if c.get("state") == "closed"}
    # A close answered "yes" comes only after the quiet time, so the rows it
    # leaves are as settled as those of a task still running.
    closed_by_user = opts.get("close", "none") != "none" and opts.get("answer") == "yes"
    settled = (report.get("program", {}).get("task_running") or closed_by_user) and report.get(
        "ended_at", 0) >= opts.get("settled_at", 1 << 62)
    rows_dropped = "clear" in notes or "restart" in notes
    for f in files:
        if not below(f, base):
            continue
        owners = [r for r in rows if r.get("File") and (norm(f) == norm(r["File"]) or below(f, r["File"]))]
        if not owners:
            if not rows_dropped:
                problems.append("file without a row: " + f)
            continue
        if settled and not any(r["Succed"] == 1 or (r["Succed"] == 2 and r["Handle"] in closed_handles)
                               for r in owners):
            problems.append("file %s arrived but its row %s never ended received" % (
                f, [(r["ID"], r["State"], r["Succed"]) for r in owners]))
    if settled:
        for r in rows:
            if r["State"] == 2 and r["Succed"] == 0 and r.get("File") and exists(r["File"]):
                problems.append("row %s still waits for %s, which arrived" % (r["ID"], r["File"]))

    # An ordinary offer in an ordinary chat window arrives: a normal dialog,
    # a transfer that succeeds, a name Windows can hold, in a window that
    # stays open and shows its tree, with nothing else in it that may hold
    # its dialogs up.
    if settled:
        sizes = {f.get("bytes") for f in report.get("files", [])}
        odd_chats = set()
        names = {}
        for st in steps:
            cid = st.get("chat")
            if st["do"] == "chat.open" and (st.get("tree", "standard") != "standard" or st.get("vanish_after")):
                odd_chats.add(cid)
            elif st["do"] in ("chat.close", "chat.resume"):
                odd_chats.add(cid)
            elif st["do"] == "chat.offer":
                names.setdefault(cid, []).append(st["name"].strip().lower())
                if st.get("dialog", "normal") != "normal" or st.get("result", "ok") != "ok":
                    odd_chats.add(cid)
        # The program itself may close a chat window after receiving; QQ on
        # the simulated desktop does not open it again for a later offer.
        odd_chats |= {cid for cid, c in report.get("chats", {}).items() if c.get("state") == "closed"}
        quit_accounts = {st["account"] for st in steps if st["do"] == "qq.quit"}
        chat_account = {st["chat"]: st["account"] for st in steps if st["do"] == "chat.open"}
        for st in steps:
            cid = st.get("chat")
            if st["do"] != "chat.offer" or cid in odd_chats or chat_account.get(cid) in quit_accounts:
                continue
            if cid not in chat_account or names[cid].count(st["name"].strip().lower()) > 1:
                continue
            if any(c in st["name"] for c in '"<>|*?'):
                continue
            if st.get("bytes", 1024) not in sizes:
                problems.append("offer %r in chat %s (at %d) never arrived" % (st["name"], cid, st["at"]))

    problems += check_liveness(scenario, report, opts)
    problems += check_messages(report, opts, settled)
    problems += check_replies(report, opts, settled)

    log = report.get("log", {})
    # A walk that fails as a whole ends its request without the end line.
    problems += log_pairs(log.get("0", []), "WaitRevFile:Start",
                          ["WaitRevFile:END", "  SniffFile:GetChildTree Error:"], 0)
    problems += log_pairs(log.get("1", []), "SaveFile Start", ["SaveFile END", "SaveFile Error"], 1)

    # A close answered "yes" ends the program in time; "no" keeps it.
    prog = report.get("program", {})
    if opts.get("close", "none") != "none" and opts.get("answer") == "yes":
        if prog.get("running"):
            problems.append("the program still runs after a close answered yes")
        elif prog.get("exit_code") not in (0, None):
            problems.append("the program ended with exit code %s" % prog.get("exit_code"))
    elif opts.get("close", "none") != "none" and opts.get("answer") == "no" and not prog.get("running"):
        problems.append("the program ended though the close was answered no")
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        scenario = json.load(f)
    with open(sys.argv[2], encoding="utf-8") as f:
        report = json.load(f)
    problems = check(scenario, report)
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()

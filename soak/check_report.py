#!/usr/bin/env python3
"""Checks a fetchora-sim report of a generated scenario against the promises
the program makes: nothing received is lost, nothing is called received that
is not on disk, nothing lands outside the chosen base folder, the log's
steps pair up, the run itself raised no error.

    check_report.py SCENARIO.json REPORT.json

Prints one line per broken invariant; exit 1 when there is one.
"""
import collections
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


def since_log_opened(lines, start, notes):
    """A copy started again after a kill may be inside a step when its
    diagnostics window opens (lines written before are lost): its log is
    read from the first start line on."""
    if "kill" not in notes:
        return lines
    first = next((i for i, line in enumerate(lines) if line.startswith(start)), len(lines))
    return lines[first:]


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


# The program's own bounds stand in the report ("bounds", read from its
# code by the runner): attempts before an offer is given up, the wait for a
# dialog after a click, the hold of a chat for a dialog that comes late, the
# watcher's wait for a target, the choices of the listen interval.
#
# The work one offer may cost the worker and the watcher beyond those: its
# share of the typed messages (15 ms a character) and the like, counted for
# offers that came shortly before.
OFFER_EXTRA_MS = 1_000
OFFER_WORK_WINDOW_MS = 30_000

# Why the program may give an offer up ("  SaveFile:<name>||接收失败:<why>"),
# the program's own words: no dialog came within its attempts; the target
# cannot be made. (A transfer that failed is the watcher's outcome, with no
# such line.)
GIVE_UP_REASONS = {
    "no dialog": ["未出现保存对话框"],
    "unusable target": ["储存目录", "保存路径过长", "文件夹名称不能用作目录名", "文件名"],
    "dialog refused the path": ["保存对话框未接受保存路径"],
    "dialog of another name": ["保存对话框显示的不是此文件"],
    "chat window gone": ["聊天窗口已关闭"],
    "offer called back": ["对方已取消发送"],
}
GIVE_UP_LINE = re.compile(r"^  SaveFile:(.*)\|\|接收失败:(.*)$")

DEVICE_NAMES = {"CON", "PRN", "AUX", "NUL"} | {"COM%d" % i for i in range(1, 10)} | {"LPT%d" % i for i in range(1, 10)}


def device_name(path):
    """True when an element of the path names a device on Windows (CON,
    nul.txt, LPT1.jpg ...): such a file cannot be on a real disk."""
    for part in path.split("\\")[1:]:
        stem = part.split(".", 1)[0].rstrip(" ").upper()
        if stem in DEVICE_NAMES:
            return True
    return False


def accepted(opts, name):
    """Whether the extension filter of the scenario lets the program take an
    offer of this name (the text after its last dot, ASCII case ignored)."""
    allow = opts.get("allow_ext")
    if not allow:
        return True
    n = name.strip()
    ext = n.rsplit(".", 1)[1] if "." in n else ""
    return ext.lower() in {e.lower() for e in allow}


def usable(name):
    """A name Windows can hold as it stands: nothing that names another
    folder, a device or a stream, no trailing dot, not overlong."""
    n = name.strip()
    if not n or any(c in n for c in '\\/:*?"<>|') or any(ord(c) < 32 for c in n):
        return False
    if n.endswith(".") or n.split(".", 1)[0].rstrip(" ").upper() in DEVICE_NAMES:
        return False
    return len(n.encode("utf-16-le")) // 2 <= 200


def listen_ms(opts, bounds):
    return bounds["listen_seconds"][opts.get("listen_index", 2)] * 1000


def held_messages_ms(steps, back, offer_work_ms):
    """What the messages held while keys did not reach the desktop cost the
    worker when they come back (`back`: a "desktop.unlock" or the end of a
    key lag): they are typed then, under the work lock, each offer's share
    as the offer's own work."""
    gone = {"desktop.unlock": ("desktop.lock",), "input.key_lag": ("input.key_lag",)}[back["do"]]
    began = max([st["at"] for st in steps if st["do"] in gone and st["at"] < back["at"]], default=0)
    return offer_work_ms * sum(1 for st in steps if st["do"] in ("chat.offer", "chat.resume")
                               and began <= st["at"] <= back["at"])


def liveness_bound(opts, steps, offer, bounds, start=None):
    """The latest an ordinary offer may arrive after it appeared (or first
    showed in its list): three listen intervals (one to be seen, one for a
    scan that a broken offer ahead of it used up, one for the scan that
    saves it), a late-dialog hold of its chat, its own transfer, and what the
    generator put in the way meanwhile: every database lock, task restart,
    broken offer (its attempts' waits) and other offer of any chat (the work
    one offer costs the worker and the watcher). A click a busy QQ takes late
    may miss when its list moved meanwhile: the offer is clicked again at its
    new place, as often as the program's attempts, each with its lag and its
    dialog wait."""
    LATE_DIALOG_HOLD_MS = bounds["late_dialog_hold_ms"]
    DIALOG_WAIT_MS = bounds["dialog_wait_ms"]
    CLICKS_ON_MOVING_LIST = bounds["attempts"]
    BROKEN_OFFER_MS = bounds["attempts"] * DIALOG_WAIT_MS
    OFFER_WORK_MS = bounds["target_wait_ms"] + OFFER_EXTRA_MS
    listen = listen_ms(opts, bounds)
    base = 3 * listen + LATE_DIALOG_HOLD_MS + offer.get("transfer_ms", 2000)
    lag = {st["chat"]: st.get("click_lag", 0) for st in steps if st["do"] == "chat.open"}
    start = offer["at"] if start is None else start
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
            elif st["do"] == "program.kill" and start - OFFER_WORK_WINDOW_MS <= st["at"] <= start + bound:
                extra += kill_cost(steps, st, listen, LATE_DIALOG_HOLD_MS)
            elif (st["do"] == "desktop.unlock" or (st["do"] == "input.key_lag" and not st.get("ms") and not st.get("never"))) \
                    and start <= st["at"] <= start + bound:
                extra += held_messages_ms(steps, st, OFFER_WORK_MS)
            elif st["do"] in ("chat.offer", "chat.resume") and start - OFFER_WORK_WINDOW_MS <= st["at"] <= start + bound:
                broken = st.get("dialog", "normal") in ("none", "other_owner", "late")
                extra += BROKEN_OFFER_MS if broken else OFFER_WORK_MS
                # Its chat waits for its dialog after each of its later
                # attempts too, clicking nothing else meanwhile.
                extra += (CLICKS_ON_MOVING_LIST - 1) * LATE_DIALOG_HOLD_MS if broken and st["chat"] == offer["chat"] else 0
            elif st["do"] == "chat.offer" and st["chat"] == offer["chat"] and \
                    start - bounds.get("chat_busy_ms", 60_000) <= st["at"] < start - OFFER_WORK_WINDOW_MS and \
                    st.get("dialog", "normal") in ("none", "other_owner", "late"):
                # A broken offer of its chat a while before: its later
                # attempts, each waited for, and the pauses of the chat while
                # its click may still be on its way, reach into the wait.
                extra += (CLICKS_ON_MOVING_LIST - 1) * LATE_DIALOG_HOLD_MS
                extra += CLICKS_ON_MOVING_LIST * (lag.get(st["chat"], 0) + DIALOG_WAIT_MS) if lag.get(st["chat"]) else 0
        if lag.get(offer["chat"]):
            extra += CLICKS_ON_MOVING_LIST * (lag[offer["chat"]] + DIALOG_WAIT_MS)
        if base + extra == bound:
            break
        bound = base + extra
    return bound


def kill_cost(steps, kill, listen, hold_ms):
    """What a kill may cost an offer: the pause until the next launch, the new
    copy's start and two listen intervals until its worker sees the chat, and
    the late-dialog hold of a dialog the dead copy had asked for."""
    back = min([s["at"] for s in steps if s["do"] == "launch" and s["at"] > kill["at"]] or [kill["at"]])
    return back - kill["at"] + 1000 + 2 * listen + hold_ms


# Why an offer the program means to take may end failed (with its row
# Succed 2): its transfer failed, or its chat window went away under it.
FAIL_REASONS = ("the transfer failed", "the chat window went away")


def chat_facts(steps):
    """What the steps say of each chat: the chats that are no ordinary window
    (a tree of their own, vanishing, closed or resumed by the scenario), each
    chat's account, the names offered in each, and the accounts whose QQ
    quits."""
    odd, account, names = set(), {}, {}
    for st in steps:
        cid = st.get("chat")
        if st["do"] == "chat.open":
            account[cid] = st["account"]
            if st.get("tree", "standard") != "standard" or st.get("vanish_after"):
                odd.add(cid)
        elif st["do"] in ("chat.close", "chat.resume"):
            odd.add(cid)
        elif st["do"] == "chat.offer":
            names.setdefault(cid, []).append(st["name"].strip().lower())
    return odd, account, names, {st["account"] for st in steps if st["do"] == "qq.quit"}


def check_kills(scenario, report, opts, settled):
    """With the program killed mid-receive and started again: once settled,
    every offer the program means to take (an ordinary offer in an ordinary
    chat, its dialog working, a name unique in its chat) ends with exactly one
    row, received, or failed for a reason of FAIL_REASONS."""
    if "kill" not in opts.get("notes", []) or not settled:
        return []
    steps = scenario.get("steps", [])
    chats = report.get("chats", {})
    odd, account, names, quit_accounts = chat_facts(steps)
    rows = report.get("records", [])
    # The user's "清空记录" removes the rows of every offer made before it.
    cleared = max([st["at"] for st in steps if st["do"] == "ui.clear_records"] or [-1])
    withdrawn = {i for i, (_, o) in qq_offers(report).items() if o["outcome"] == "withdrawn"}
    # An offer its list never showed whole may wait listed, its row recorded:
    # nothing can click it.
    hidden = never_shown(report)
    problems = []
    for index, st in enumerate(steps):
        cid = st.get("chat")
        if st["do"] != "chat.offer" or cid in odd or cid not in account or account[cid] in quit_accounts:
            continue
        if index in withdrawn or index in hidden:
            continue
        if st["at"] <= cleared:
            continue
        if st.get("dialog", "normal") != "normal" or st.get("result", "ok") == "interrupt":
            continue
        # Refused by the extension filter, or a name Windows cannot hold: never taken.
        if not accepted(opts, st["name"]) or not usable(st["name"]):
            continue
        if names[cid].count(st["name"].strip().lower()) > 1 or any(c in st["name"] for c in '"<>|*?'):
            continue
        chat = chats.get(cid, {})
        if chat.get("closed_at") is not None and chat["closed_at"] <= st["at"]:
            continue
        mine = [r for r in rows if r.get("Handle") == chat.get("handle") and
                r.get("Name", "").strip().lower() == st["name"].strip().lower()]
        label = "offer %r in chat %s (at %d)" % (st["name"], cid, st["at"])
        if len(mine) != 1:
            problems.append("%s ends with %d rows: %s" % (label, len(mine), [(r["ID"], r["State"], r["Succed"])
                                                                            for r in mine]))
            continue
        row = mine[0]
        if row["State"] != 1 or row["Succed"] not in (1, 2):
            problems.append("%s ends undecided: row %s (%s, %s)" % (label, row["ID"], row["State"], row["Succed"]))
        elif row["Succed"] == 2:
            reason = FAIL_REASONS[0] if st.get("result") == "fail" else (
                FAIL_REASONS[1] if chat.get("closed_at") is not None else None)
            if reason is None:
                problems.append("%s ends failed for no reason of %s" % (label, list(FAIL_REASONS)))
    return problems


def qq_offers(report):
    """QQ's own account of each offer a scenario step made: step index ->
    (chat id, offer)."""
    out = {}
    for cid, c in report.get("chats", {}).items():
        for o in c.get("offers", []):
            if o.get("step") is not None:
                out[o["step"]] = (cid, o)
    return out


def check_liveness(scenario, report, opts, bounds):
    """Every offer whose dialog works and whose transfer succeeds, in a chat
    window that stays open and readable, arrives within its bound (counted
    from when its list first showed it whole), whatever the other offers of
    its chat or of other chats do."""
    steps = scenario.get("steps", [])
    if not report.get("program", {}).get("task_running") and opts.get("close", "none") == "none":
        return []
    offers = qq_offers(report)
    # A chat the program closed (or minimised) after receiving is no excuse:
    # the program never does so while the chat still offers a file.
    odd_chats, chat_account, names, quit_accounts = chat_facts(steps)
    closed_at = {cid: c.get("closed_at") for cid, c in report.get("chats", {}).items()}
    ended = report.get("ended_at", 0)
    problems = []
    for index, st in enumerate(steps):
        cid = st.get("chat")
        if st["do"] != "chat.offer" or cid in odd_chats or chat_account.get(cid) in quit_accounts:
            continue
        if cid not in chat_account or st.get("dialog", "normal") != "normal" or st.get("result", "ok") != "ok":
            continue
        if not accepted(opts, st["name"]) or not usable(st["name"]):
            continue
        # Offered to a window that was closed already: it never showed.
        if closed_at.get(cid) is not None and closed_at[cid] <= st["at"]:
            continue
        if names[cid].count(st["name"].strip().lower()) > 1 or any(c in st["name"] for c in '"<>|*?'):
            continue
        if index in offers and offers[index][1].get("shown_at") is None:
            continue  # its list never showed it: nothing could click it
        if index in offers and offers[index][1]["outcome"] == "withdrawn":
            continue  # its sender called it back
        start = max(st["at"], offers[index][1]["shown_at"] if index in offers else 0)
        bound = liveness_bound(opts, steps, st, bounds, start)
        if start + bound > ended:
            continue
        got = [f["at"] for f in report["chats"].get(cid, {}).get("received", [])
               if f["name"] == st["name"] and f["at"] >= st["at"]]
        if not got:
            problems.append("offer %r in chat %s (at %d) never arrived within %d ms" % (
                st["name"], cid, st["at"], bound))
            continue
        late = min(got) - start
        if late > bound:
            problems.append("offer %r in chat %s (at %d) arrived after %d ms, beyond its %d ms" % (
                st["name"], cid, st["at"], late, bound))
    return problems


def never_shown(report):
    """Step indexes of the offers whose whole item never lay inside the
    visible part of their list and that are still listed: nothing can click
    them (offers above them that never leave, such as refused ones, keep them
    below)."""
    return {i for i, (_, o) in qq_offers(report).items() if o.get("shown_at") is None and o["outcome"] == "listed"}


def may_fail(opts, steps, report, bounds):
    """Step indexes of the offers that may end failed: those the program does
    not mean to take (the filter refuses them), and those QQ or the scenario
    keeps from arriving: no dialog, a dialog of another owner, one that comes
    after the program's hold, a transfer that fails, a name Windows cannot
    hold, a chat that is closed, vanishes or whose QQ quits, or that shows no
    standard tree, an offer its list never showed."""
    lag = {}
    odd_chats = set()
    quit_accounts = {st["account"] for st in steps if st["do"] == "qq.quit"}
    for st in steps:
        cid = st.get("chat")
        if st["do"] == "chat.open":
            lag[cid] = st.get("click_lag", 0)
            if st.get("tree", "standard") != "standard" or st.get("vanish_after") or st["account"] in quit_accounts:
                odd_chats.add(cid)
        elif st["do"] == "chat.close":
            odd_chats.add(cid)
    # A window that went away under a transfer leaves it failed (the watcher
    # no longer sees it listed and its target is not there yet); one the
    # program closed after receiving no longer shows what comes later (QQ on
    # the simulated desktop does not open it again).
    odd_chats |= {cid for cid, c in report.get("chats", {}).items() if c.get("state") == "closed"}
    out = never_shown(report)
    # Offers their sender called back before they were received.
    out |= {i for i, (_, o) in qq_offers(report).items() if o["outcome"] == "withdrawn"}
    for i, st in enumerate(steps):
        if st["do"] not in ("chat.offer", "chat.resume"):
            continue
        cid = st.get("chat")
        dialog = st.get("dialog", "normal")
        late_ok = dialog == "late" and st.get("dialog_ms", 0) + lag.get(cid, 0) <= bounds["late_dialog_hold_ms"]
        working = dialog in ("normal", "ignores_close") or late_ok
        if (st["do"] == "chat.resume" or cid in odd_chats or not working or st.get("result", "ok") == "fail"
                or not accepted(opts, st["name"]) or not usable(st["name"])):
            out.add(i)
    return out


def check_outcomes(scenario, report, opts, bounds, settled):
    """Every listed offer the program means to take ends received, or failed
    for a reason of the closed list; an offer that can be taken (working
    dialog, successful transfer, open chat) never ends failed; no row is left
    without an outcome."""
    steps = scenario.get("steps", [])
    rows = report.get("records", [])
    problems = []
    # Reasons of the give-ups.
    for line in report.get("log", {}).get("1", []):
        m = GIVE_UP_LINE.match(line)
        if m and not any(m.group(2).startswith(p) for ps in GIVE_UP_REASONS.values() for p in ps):
            problems.append("offer %r given up for %r, no reason of the closed list" % (m.group(1), m.group(2)))
    if not settled:
        return problems
    # A row of an offer its list never showed waits until it can be clicked.
    key = lambda n: n.strip().replace("'", "").replace('"', "").lower()
    chat_of = {c["handle"]: cid for cid, c in report.get("chats", {}).items()}
    hidden, seen, unshown = set(), set(), never_shown(report)
    for i, (cid, o) in qq_offers(report).items():
        (hidden if i in unshown else seen).add((cid, key(o["name"])))
    for r in rows:
        k = (chat_of.get(r["Handle"]), key(r.get("Name", "")))
        if r.get("Succed") == 0 and not (k in hidden and k not in seen):
            problems.append("row %s (%r) never ended: State %s" % (r["ID"], r.get("Name"), r.get("State")))
    fail_ok = may_fail(opts, steps, report, bounds)
    offers = qq_offers(report)
    # What QQ says of each offer that can be taken: it was received.
    for i, st in enumerate(steps):
        if st["do"] != "chat.offer" or i in fail_ok or i not in offers:
            continue
        cid, o = offers[i]
        if o["outcome"] != "received":
            problems.append("offer %r in chat %s (at %d) can be taken, but ended %s in QQ" % (
                st["name"], cid, st["at"], o["outcome"]))
    # Failed rows only where an offer of that name may fail.
    may = {}
    for i, st in enumerate(steps):
        if st["do"] in ("chat.offer", "chat.resume") and i in fail_ok:
            k = (st["chat"], key(st["name"]))
            may[k] = may.get(k, 0) + 1
    failed = {}
    for r in rows:
        if r.get("Succed") == 2:
            failed.setdefault((chat_of.get(r["Handle"]), key(r.get("Name", ""))), []).append(r["ID"])
    for (cid, name), ids in failed.items():
        if len(ids) > may.get((cid, name), 0):
            problems.append("rows %s of %r in chat %s ended failed, but only %d offer(s) of that name there may fail" % (
                ids, name, cid, may.get((cid, name), 0)))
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


def meant_messages(log1):
    """What one copy's log channel 1 says it meant to send and dropped:
    chat handle -> [(number, units)] each."""
    meant, dropped = {}, {}
    for line in log1:
        m = MEANT.match(line)
        if m:
            meant.setdefault(int(m.group(2)), []).append((int(m.group(1)), int(m.group(3))))
        m = DROPPED.match(line)
        if m:
            dropped.setdefault(int(m.group(2)), []).append((int(m.group(1)), int(m.group(3))))
    return meant, dropped


def arrived_as_meant(got, segments, settled, closed, unknown=None, cut=()):
    """Whether the units of the arrived messages are each copy's meant ones in
    turn: a killed copy's messages up to where it was killed (a prefix: one
    it was typing is finished by the next copy, one still waiting is gone
    with it), then the last copy's, all of them once the desktop settled. A
    window that closed while a message was typed got the beginning of it.
    `unknown[i]`: how many messages copy i sent before its log window was
    opened (their chats are not known): up to that many may come first in
    its turn. `cut`: the arrived messages that a killed copy left half-typed
    in a box that cannot be read; each may be shorter than the message it
    stands for, and ends that copy's turn."""
    unknown = unknown or [0] * len(segments)

    def match(g, i):
        return any(match_known(g + k, i) for k in range(0, min(unknown[i], len(got) - g) + 1))

    def match_known(g, i):
        if i == len(segments) - 1:
            seg = segments[i]
            if closed:
                return not got[g:] or (got[g:-1] == seg[:len(got) - g - 1] and len(got) - g <= len(seg)
                                       and got[-1] <= seg[len(got) - g - 1])
            if not settled:
                return got[g:] == seg[:len(got) - g]
            return got[g:] == seg
        seg = segments[i]

        def taken(k):
            if got[g:g + k] == seg[:k]:
                return True
            last = g + k - 1
            return (k > 0 and last in cut and got[g:last] == seg[:k - 1] and got[last] <= seg[k - 1])
        return any(taken(k) and match(g + k, i + 1) for k in range(min(len(seg), len(got) - g), -1, -1))
    return match(0, 0)


def announced_names(message, sig):
    """The offers a start message announces (its names, one per line, before
    the signature line)."""
    body = message.split("\r\n")
    if body and body[-1] in (sig, ""):
        body = body[:-1]
    if len(body) < 3 or body[0] != START_LINES[0] or not body[2].startswith(START_NAMES):
        return []
    names = [body[2][len(START_NAMES):]] + body[3:]
    return [n.strip() for n in names if n.strip()]


def left_unread(report, cid):
    """What killed copies left in the chat's input box, where the box cannot
    be read: the next copy cannot tell how far the message came and sends
    the box as it stands, a message of its own."""
    return {k["inputs"][cid] for k in report.get("kills", []) if k.get("inputs", {}).get(cid)}


def check_replies(report, opts, settled, receives=None, unread=()):
    """Each message the program meant to send arrives whole, in order and
    once, in one piece or in parts that follow each other, or it is dropped
    whole with its diagnostics line; no message goes out glued to another;
    no message is given up otherwise. The program names every message it
    means to send (and every one it drops) in log channel 1 of each copy (a
    killed copy's in the report's `kills`); a program that does not is held
    only to the shape of what arrived. No offer is announced twice: a chat's
    start messages name each name at most as often as the chat offered it or
    QQ offered it again as a resume (`receives`: chat id -> Counter of names,
    each interrupted or resumed offer counted once more). In a chat whose box
    cannot be read (`unread`), a message a killed copy left half-typed goes
    out as it stood at the kill, alone, in place of that copy's message."""
    problems = []
    sig = opts.get("signature", "")
    logs = [k.get("log", {}).get("1", []) for k in report.get("kills", [])]
    logs.append(report.get("log", {}).get("1", []))
    copies = [meant_messages(log1) for log1 in logs]
    # A copy started again after a kill may send messages before its log
    # window is opened: their numbers are missing before its first one.
    unknown = []
    for meant, _ in copies:
        numbers = [number for sent in meant.values() for number, _ in sent]
        unknown.append(min(numbers) - 1 if numbers else 0)
    for log1 in logs:
        for line in log1:
            if line.startswith("  SendChatMsg() not sent:"):
                problems.append("a message was given up: %r" % line)
    told = any(meant for meant, _ in copies)
    for cid, c in report.get("chats", {}).items():
        messages = assemble(c.get("sent", []))
        if not sig:
            # Without a signature a message ends with a line break, which QQ
            # may take as "send" with the whole text before it.
            messages = [m if m.endswith("\r\n") else m + "\r\n" for m in messages]
        closed = c.get("state") == "closed"
        left = left_unread(report, cid) if cid in unread else set()
        cut = {i for i, m in enumerate(c.get("sent", [])) if m in left}
        for i, m in enumerate(messages):
            if closed and i == len(messages) - 1:
                continue  # a window that closed while a message was typed gets no more of it
            if i in cut and len(messages) == len(c.get("sent", [])):
                continue
            fault = whole_message_problem(m, sig)
            if fault:
                problems.append("chat %s: message %d %s: %r" % (cid, i + 1, fault, m))
        offered = collections.Counter(o["name"].strip() for o in c.get("offers", []))
        offered.update((receives or {}).get(cid, collections.Counter()))
        announced = collections.Counter(n for m in messages for n in announced_names(m, sig))
        for name, n in sorted(announced.items()):
            if n > offered[name]:
                problems.append("chat %s: %r announced %d times, offered %d" % (cid, name, n, offered[name]))
        if not told:
            continue
        segments, gone_all = [], []
        for (meant, dropped), early in zip(copies, unknown):
            gone = dropped.get(c["handle"], [])
            for d in gone:
                if d not in meant.get(c["handle"], []) and d[0] > early:
                    problems.append("chat %s: message #%d of %d units dropped that was never meant" % ((cid,) + d))
            segments.append([n for number, n in meant.get(c["handle"], []) if (number, n) not in gone])
            gone_all += [n for _, n in gone]
        got = [units(m) for m in messages]
        if len(messages) != len(c.get("sent", [])):
            cut = set()
        if not arrived_as_meant(got, segments, settled, closed, unknown, cut):
            problems.append("chat %s: messages of %s units arrived where %s were meant (dropped: %s)" % (
                cid, got, " then ".join(str(seg) for seg in segments), gone_all))
    return problems


# The extension box's built-in list. The box is no stored setting: a copy
# started again after a kill filters with this list, whatever the user had
# typed into the box of the copy before.
BUILT_IN_EXTS = "rar,zip,jpg,png,jpeg,bmp,cdr,psd,tif,ai,txt,xls,xlsx,docx,doc,rtf,ppt".split(",")


def check_clicks(report):
    """The program never means to stop a transfer: no click of its lands on a
    "取消" (a busy QQ takes a click late, where its list then stands)."""
    problems = []
    for cid, chat in sorted(report.get("chats", {}).items()):
        for click in chat.get("clicks", []):
            if click.get("did", "").startswith("取消"):
                problems.append("a click in chat %s (posted at %d, taken at %d) landed on %s" % (
                    cid, click.get("posted_at", 0), click.get("taken_at", 0), click["did"]))
    return problems


def check(scenario, report):
    opts = scenario.get("soak", {})
    if opts.get("allow_ext") and report.get("kills"):
        # An offer is sure to be taken only where every copy's filter takes it.
        opts = dict(opts, allow_ext=[e for e in opts["allow_ext"] if e.lower() in BUILT_IN_EXTS])
    bounds = report.get("bounds")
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
    # Nothing under a device name: Windows would have written no file there.
    for f in files:
        if norm(f) not in known and device_name(f):
            problems.append("file under a device name: " + f)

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
        hidden = never_shown(report)
        for index, st in enumerate(steps):
            cid = st.get("chat")
            if st["do"] != "chat.offer" or cid in odd_chats or chat_account.get(cid) in quit_accounts:
                continue
            if index in hidden:
                continue
            if cid not in chat_account or names[cid].count(st["name"].strip().lower()) > 1:
                continue
            if any(c in st["name"] for c in '"<>|*?'):
                continue
            if not accepted(opts, st["name"]) or not usable(st["name"]):
                continue
            if st.get("bytes", 1024) not in sizes:
                problems.append("offer %r in chat %s (at %d) never arrived" % (st["name"], cid, st["at"]))

    if bounds is None:
        problems.append("the report does not give the program's bounds")
    else:
        problems += check_liveness(scenario, report, opts, bounds)
        problems += check_outcomes(scenario, report, opts, bounds, settled)
    problems += check_messages(report, opts, settled)
    problems += check_kills(scenario, report, opts, settled)
    problems += check_clicks(report)
    # A transfer interrupted and resumed is offered (and announced) again; an
    # offer listed when the records were cleared may be announced once more
    # (nothing remembers it once the task starts again).
    receives = {}
    clears = [st["at"] for st in steps if st["do"] == "ui.clear_records"]
    for st in steps:
        more = 0
        if (st["do"] == "chat.offer" and st.get("result") == "interrupt") or st["do"] == "chat.resume":
            more += 1
        if st["do"] == "chat.offer":
            more += sum(1 for at in clears if at > st["at"])
        if more:
            receives.setdefault(st["chat"], collections.Counter())[st["name"].strip()] += more
    unread = {st["chat"] for st in steps if st["do"] == "chat.open" and st.get("box_readable") is False}
    problems += check_replies(report, opts, settled, receives, unread)

    log = report.get("log", {})
    # A walk that fails as a whole ends its request without the end line.
    problems += log_pairs(since_log_opened(log.get("0", []), "WaitRevFile:Start", notes), "WaitRevFile:Start",
                          ["WaitRevFile:END", "  SniffFile:GetChildTree Error:"], 0)
    problems += log_pairs(since_log_opened(log.get("1", []), "SaveFile Start", notes), "SaveFile Start",
                          ["SaveFile END", "SaveFile Error"], 1)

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

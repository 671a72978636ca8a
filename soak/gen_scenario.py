#!/usr/bin/env python3
"""Writes a random scenario for fetchora-sim from a seed.

    gen_scenario.py SEED [--out FILE]

The same seed always gives the same file. Every option the seed derives is
kept in the scenario's "soak" object (the runner ignores it) so that a failing
run can be read without this script; the checker reads it too.
"""
import argparse
import json
import random
import sys

BASE = "D:\\Soak\\"
SETTINGS_FILE = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini"
# The extension box is no stored setting: a task started at launch takes
# what the box shows at first.
DEFAULT_ALLOWED = "rar,zip,jpg,png,jpeg,bmp,cdr,psd,tif,ai,txt,xls,xlsx,docx,doc,rtf,ppt"
QQ_EXE = "C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe"

FOLDER_STYLES = [
    "<日期>", "<日期>\\<昵称>", "<日期>\\<昵称>\\<QQ>", "<日期>\\<QQ>", "<日期>\\<QQ>\\<昵称>",
    "<昵称>", "<昵称>\\<日期>", "<昵称>\\<日期>\\<QQ>", "<昵称>\\<QQ>", "<昵称>\\<QQ>\\<日期>",
    "<QQ>", "<QQ>\\<昵称>", "<QQ>\\<昵称>\\<日期>", "<QQ>\\<日期>", "<QQ>\\<日期>\\<昵称>",
]
FILE_RULES = ["<文件名>", "<昵称>-<文件名>", "<日期>-<文件名>", "<日期>-<昵称>-<文件名>", "<昵称>-<日期>-<文件名>"]

CHINESE = "报告合同照片资料设计图纸文件夹新建备份最终版本客户项目说明书"
WORDS = ["report", "photo", "data", "final", "v2", "scan", "IMG_2041", "notes", "合同", "设计稿"]
EXTS = [".txt", ".jpg", ".docx", ".zip", ".pdf", ".xls", ".rar", ".png", ".7z", ".mp4"]
NICKS = ["Alice", "张三", "李 四", "Bob's shop", "王小明", " 客服 ", "A*B?C", "设计部:小刘", "Ünïcode", "x"]


def file_name(rng, kind):
    """A name as a contact might send it, odd ones included."""
    shape = rng.choice(["plain", "chinese", "blanks", "apostrophe", "quotes", "dots", "noext", "long", "mixed"])
    stem = rng.choice(WORDS)
    if shape == "chinese":
        stem = "".join(rng.choice(CHINESE) for _ in range(rng.randint(2, 8)))
    elif shape == "blanks":
        stem = rng.choice([" ", "  "]) + stem + " " + rng.choice(WORDS) + rng.choice(["", " "])
    elif shape == "apostrophe":
        stem = stem + "'s " + rng.choice(WORDS)
    elif shape == "quotes":
        stem = '"' + stem + '" ' + rng.choice(["copy", "副本"])
    elif shape == "dots":
        stem = ".".join(rng.choice(WORDS) for _ in range(rng.randint(2, 4))) + ".."
    elif shape == "long":
        # Long, yet within what the simulated drives can hold: the host's
        # file system counts bytes (255), and a Chinese character is three.
        stem = "".join(rng.choice(CHINESE + "abcdefgh ") for _ in range(rng.randint(50, 78)))
    elif shape == "mixed":
        stem = rng.choice(WORDS) + " (" + str(rng.randint(1, 9)) + ") " + rng.choice(CHINESE) + "&%#"
    if kind == "folder" or shape == "noext":
        return stem
    return stem + rng.choice(EXTS)


# How long after a launch the user first finds the main window ready.
RELAUNCH_READY_MS = 1000
# How long the program lets a chat message wait for the keyboard.
REPLY_WAIT_LIMIT_MS = 120_000

# The latest a late dialog may come after the click, QQ's lag included.
LATE_DIALOG_LIMIT_MS = 9_000

# Extensions the extension filter may allow, and names it must refuse or
# that try to leave the storage folder or name a device.
FILTER_EXTS = ["txt", "jpg", "docx", "zip", "pdf", "png", "rar", "xls"]
REFUSED_EXTS = [".exe", ".bat", ".mp4", ".7z", ".scr"]
HOSTILE_NAMES = ["..\\..\\..\\Windows\\evil.exe", "..\\..\\..\\Windows\\evil.{ext}", "CON", "CON.{ext}",
                 "nul.{ext}", "LPT1.{ext}", "report.{ext}.", "notes.{ext}...", "..\\up.{ext}", "C:\\Windows\\win.{ext}"]

# Each added dimension draws from a random stream of its own, so that the
# rest of an older seed's scenario stays as it was.
STREAMS = {"long_list": 11, "ext_filter": 13, "popups": 17, "resent": 19, "twins_late": 23, "very_late": 29,
           "closed_mid_retry": 31, "busy_batches": 37, "between_transfers": 47,
           "called_back": 53}


class Gen:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.seed = seed
        self.steps = []
        self.accounts = []  # running accounts
        self.all_accounts = []
        self.chats = {}  # id -> {"account", "open", "minimised", "names"}
        self.next_chat = 1
        self.task_on = False
        self.notes = []
        self.extra_settle = 0  # what the added dimensions need of the quiet tail
        self.disk_sync_ms = 0

    def at(self, t, do, **kw):
        step = {"at": int(t), "do": do}
        step.update(kw)
        self.steps.append(step)

    def rect(self):
        # QQ keeps a chat window larger than 597 x 521 while it is not minimised.
        r = self.rng
        left, top = r.randint(0, 900), r.randint(0, 500)
        return [left, top, left + r.randint(598, 1000), top + r.randint(522, 760)]

    def new_account(self):
        acc = str(self.rng.randint(10000, 999999999))
        while acc in self.all_accounts:
            acc = str(self.rng.randint(10000, 999999999))
        self.all_accounts.append(acc)
        return acc

    def open_chats(self):
        return [c for c, v in self.chats.items() if v["open"]]

    # --- events of the busy phase ---------------------------------------
    def ev_chat_open(self, t):
        if not self.accounts:
            return
        r = self.rng
        cid = "c%d" % self.next_chat
        self.next_chat += 1
        acc = r.choice(self.accounts)
        kw = {"chat": cid, "account": acc, "title": r.choice(NICKS) + ("" if r.random() < 0.7 else str(self.next_chat)),
              "rect": self.rect()}
        if r.random() < 0.1:
            kw["minimised"] = True
        tree = r.choices(["standard", "empty", "none"], [90, 5, 5])[0]
        if tree != "standard":
            kw["tree"] = tree
        if r.random() < 0.3:
            kw["history"] = r.randint(0, 60)
        if r.random() < 0.05:
            kw["vanish_after"] = r.randint(3, 400)
        self.chats[cid] = {"account": acc, "open": True, "minimised": kw.get("minimised", False), "names": []}
        self.at(t, "chat.open", **kw)

    def offer(self, t, cid):
        r = self.rng
        kind = "folder" if r.random() < 0.15 else "file"
        names = self.chats[cid]["names"]
        name = r.choice(names) if names and r.random() < 0.08 else file_name(r, kind)
        names.append(name)
        kw = {"chat": cid, "name": name, "kind": kind, "bytes": r.randint(0, 5_000_000),
              "transfer_ms": r.choice([100, 800, 2000, 5000, 12000, 20000]),
              "result": r.choices(["ok", "fail", "interrupt"], [70, 15, 15])[0]}
        dialog = r.choices(["normal", "none", "late", "other_owner", "ignores_close"], [76, 5, 9, 5, 5])[0]
        if dialog != "normal":
            kw["dialog"] = dialog
        if dialog == "late":
            kw["dialog_ms"] = r.choice([400, 1500, 4000, 9000])
        if r.random() < 0.2:
            kw["dialog_title"] = "另存新檔"
        self.at(t, "chat.offer", **kw)

    def ev_offer(self, t):
        chats = list(self.chats) if self.rng.random() < 0.05 else self.open_chats()
        if chats:
            self.offer(t, self.rng.choice(chats))

    def ev_burst(self, t):
        chats = self.open_chats()
        if chats:
            cid = self.rng.choice(chats)
            for i in range(self.rng.randint(5, 7)):
                self.offer(t + i * 10, cid)

    def ev_window(self, t):
        chats = self.open_chats()
        if not chats:
            return
        cid = self.rng.choice(chats)
        c = self.chats[cid]
        what = self.rng.choice(["resize", "minimise", "restore", "close"])
        if what == "resize":
            self.at(t, "chat.resize", chat=cid, rect=self.rect())
        elif what == "minimise":
            c["minimised"] = True
            self.at(t, "chat.minimise", chat=cid)
        elif what == "restore":
            c["minimised"] = False
            self.at(t, "chat.restore", chat=cid)
        elif self.rng.random() < 0.5:  # closing is rarer than the rest
            c["open"] = False
            self.at(t, "chat.close", chat=cid)

    def ev_resume(self, t):
        chats = self.open_chats()
        if chats:
            cid = self.rng.choice(chats)
            names = self.chats[cid]["names"]
            name = self.rng.choice(names) if names and self.rng.random() < 0.6 else file_name(self.rng, "file")
            self.at(t, "chat.resume", chat=cid, name=name)

    def ev_db(self, t):
        # Another program holds the record database for a while; one lock in
        # three of the longest outlasts the program's 5 s wait for the file
        # (taken from the time, so that the random stream of older seeds
        # stays as it was).
        ms = self.rng.choice([300, 1000, 2500, 4000])
        if ms == 4000 and int(t) % 3 == 0:
            ms = 12000
        self.at(t, "db.lock", ms=ms)

    def ev_qq(self, t):
        r = self.rng
        what = r.choice(["start", "start", "popup", "other", "quit"])
        if what == "start" and len(self.all_accounts) < 4:
            acc = self.new_account()
            self.accounts.append(acc)
            self.at(t, "qq.start", account=acc)
        elif what == "popup" and self.accounts:
            self.at(t, "qq.popup", account=r.choice(self.accounts))
        elif what == "other":
            cls, exe = r.choice([("Notepad", "C:\\Windows\\notepad.exe"),
                                 ("TXGuiFoundation", "C:\\Tools\\fake\\QQ.exe")])
            self.at(t, "window.open", id="w%d" % t, **{"class": cls}, title=r.choice(NICKS),
                    rect=self.rect(), exe=exe)
        elif what == "quit" and len(self.accounts) > 1:
            acc = r.choice(self.accounts)
            self.accounts.remove(acc)
            for c in self.chats.values():
                if c["account"] == acc:
                    c["open"] = False
            self.at(t, "qq.quit", account=acc)

    def ev_user(self, t):
        r = self.rng
        what = r.choice(["restart", "restart", "clear", "input", "launch", "minimize", "showhide"])
        if what == "restart" and self.task_on:
            self.at(t, "ui.click", control="BtnPlan")
            self.at(t + r.randint(50, 950), "ui.click", control="BtnPlan")
            self.notes.append("restart")
        elif what == "clear":
            self.at(t, "ui.clear_records")
            self.notes.append("clear")
        elif what == "input":
            self.at(t, "user.input")
        elif what == "launch":
            self.at(t, "launch")
        elif what == "minimize":
            self.at(t, "ui.minimize")
        elif what == "showhide":
            self.at(t, "ui.tray", item="显示/隐藏")

    def broken_first(self, opts):
        """Offers that cannot be saved ahead of good ones in the same chat: no
        dialog, a dialog of another owner, one that ignores closing, a late
        one. Drawn from a random stream of their own, so that the rest of an
        older seed's scenario stays as it was."""
        r = random.Random(self.seed * 7919 + 17)
        opened = {s["chat"]: s["at"] for s in self.steps if s["do"] == "chat.open"}
        chats = [c for c in self.open_chats() if c in opened]
        for _ in range(r.choice([0, 1, 1, 2])):
            if not chats:
                return
            cid = r.choice(chats)
            t = r.randint(opened[cid] + 100, max(opened[cid] + 100, opts["busy_ms"]))
            fault = r.choice(["none", "other_owner", "ignores_close", "late"])
            kw = {"chat": cid, "name": "broken-%d-%s.zip" % (t, fault), "kind": r.choice(["file", "file", "folder"]),
                  "bytes": r.randint(0, 5_000_000), "transfer_ms": r.choice([100, 800, 2000]), "result": "ok",
                  "dialog": fault}
            if fault == "late":
                kw["dialog_ms"] = r.choice([4000, 9000])
            self.at(t, "chat.offer", **kw)
            for i in range(r.randint(1, 3)):
                kind = "folder" if r.random() < 0.15 else "file"
                name = "good-%d-%d%s" % (t, i, "" if kind == "folder" else r.choice(EXTS))
                self.chats[cid]["names"].append(name)
                self.at(t + 10 * (i + 1), "chat.offer", chat=cid, name=name, kind=kind,
                        bytes=r.randint(0, 5_000_000), transfer_ms=r.choice([100, 800, 2000, 5000]), result="ok")
            self.notes.append("broken_first")

    def busy_clients(self):
        """Chats of a busy QQ, which takes the program's clicks late, where its
        transfer list then stands. From a random stream of their own."""
        r = random.Random(self.seed * 104729 + 3)
        lag = {}
        for st in self.steps:
            if st["do"] == "chat.open" and r.random() < 0.15:
                st["click_lag"] = lag[st["chat"]] = r.choice([150, 400, 1000])
                if "busy_client" not in self.notes:
                    self.notes.append("busy_client")
        # The program holds a chat 10 s for a dialog that comes late (a folder
        # dialog shows no name to tell whose it is): QQ's lag and the dialog's
        # own delay stay within that hold.
        for st in self.steps:
            if st["do"] == "chat.offer" and st.get("dialog") == "late" and st["chat"] in lag:
                st["dialog_ms"] = min(st["dialog_ms"], LATE_DIALOG_LIMIT_MS - lag[st["chat"]])

    def lost_keys(self):
        """Chats where the desktop lets go of Shift or Alt just as QQ reads it
        (a person's own key; under Wine a window that takes the focus). From a
        random stream of their own."""
        r = random.Random(self.seed * 104729 + 5)
        for st in self.steps:
            if st["do"] == "chat.open" and r.random() < 0.15:
                if r.random() < 0.7:
                    st["shift_lost_at_enter"] = r.choice([1, 2, 3, 5])
                else:
                    st["alt_lost_at_send"] = r.choice([1, 2])
                if "lost_key" not in self.notes:
                    self.notes.append("lost_key")

    # --- added dimensions, each from a stream of its own -----------------
    def stream(self, name):
        return random.Random(self.seed * 104729 + STREAMS[name])

    def steady_account(self):
        """An account that runs to the end, and since when."""
        quit_ = {s["account"] for s in self.steps if s["do"] == "qq.quit"}
        started = {s["account"]: s["at"] for s in self.steps if s["do"] == "qq.start"}
        for acc in self.all_accounts:
            if acc not in quit_:
                return acc, started.get(acc, 0)
        return None, 0

    def own_chat(self, r, t, height=None, **extra):
        """A chat window of a steady account opened for one dimension; its id."""
        acc, _ = self.steady_account()
        cid = "c%d" % self.next_chat
        self.next_chat += 1
        left, top = r.randint(0, 900), r.randint(0, 300)
        rect = [left, top, left + r.randint(598, 1000), top + (height or r.randint(522, 760))]
        self.chats[cid] = {"account": acc, "open": True, "minimised": False, "names": []}
        self.at(t, "chat.open", chat=cid, account=acc, title=r.choice(NICKS) + str(self.next_chat), rect=rect, **extra)
        return cid

    def own_offer(self, r, t, cid, name, **kw):
        step = {"chat": cid, "name": name, "kind": "file", "bytes": r.randint(1, 5_000_000),
                "transfer_ms": r.choice([100, 800, 2000, 5000]), "result": "ok"}
        step.update(kw)
        self.chats[cid]["names"].append(name)
        self.at(t, "chat.offer", **step)

    def dim_time(self, r, since, room=20_000):
        busy = self.opts["busy_ms"]
        return r.randint(since + 1500, max(since + 1500, busy - room))

    def long_list(self):
        """More offers than the list shows, with long transfers running above
        them: those below can be neither seen nor clicked until the list
        moves up."""
        r = self.stream("long_list")
        if r.random() >= 0.2:
            return
        acc, since = self.steady_account()
        t = self.dim_time(r, since)
        height = r.randint(560, 660)
        cid = self.own_chat(r, t, height)
        shown = (height - 50 - 44 - 90) // 48 + 1  # items wholly inside the list
        longest = 0
        for i in range(shown):
            ms = r.randint(30_000, 70_000)
            longest = max(longest, ms)
            name = "long-%d%s" % (i, r.choice(EXTS))
            if i == shown - 1 and r.random() < 0.5:
                name += "."  # a name that needs cleaning: the chat is saved one by one
            self.own_offer(r, t + 500 + 10 * i, cid, name, transfer_ms=ms)
        for i in range(r.randint(1, 3)):
            self.own_offer(r, t + r.randint(1000, 9000), cid, "below-%d%s" % (i, r.choice(EXTS)))
        self.extra_settle = max(self.extra_settle, longest)
        self.notes.append("long_list")

    def ext_filter(self):
        """The extension filter, with refused and hostile names beside five or
        more accepted ones in one chat."""
        r = self.stream("ext_filter")
        if r.random() >= 0.25:
            return
        allow = r.sample(FILTER_EXTS, r.randint(4, 7))
        if self.opts["auto_start"]:
            allow = [e for e in DEFAULT_ALLOWED.split(",") if e in FILTER_EXTS]
            self.opts["allow_ext"] = DEFAULT_ALLOWED.split(",")
        else:
            # Typed into the box before the user starts the task.
            self.opts["allow_ext"] = allow
            self.at(250, "ui.set", control="EdtEnableExt",
                    value=",".join(e.upper() if r.random() < 0.2 else e for e in allow))
        acc, since = self.steady_account()
        t = self.dim_time(r, since)
        cid = self.own_chat(r, t)
        names = ["%s-%d.%s" % (r.choice(WORDS), i, r.choice(allow)) for i in range(r.randint(5, 7))]
        names += ["%s-%d%s" % (r.choice(WORDS), i, r.choice(REFUSED_EXTS)) for i in range(r.randint(1, 3))]
        names += [h.format(ext=r.choice(allow)) for h in r.sample(HOSTILE_NAMES, r.randint(1, 3))]
        r.shuffle(names)
        for i, name in enumerate(names):
            self.own_offer(r, t + 500 + 10 * i, cid, name)
        self.notes.append("ext_filter")

    def popups(self):
        """QQ's pop-ups while chats' dialogs open: some stand for an offer of a
        chat (their "另存为" is its), some bring a dialog of their own late."""
        r = self.stream("popups")
        if r.random() >= 0.25:
            return
        steady = {a for a in self.all_accounts if a not in {s["account"] for s in self.steps if s["do"] == "qq.quit"}}
        opened = {s["chat"]: s for s in self.steps if s["do"] == "chat.open"}
        offers = [s for s in self.steps if s["do"] == "chat.offer" and s["chat"] in opened
                  and opened[s["chat"]]["account"] in steady and opened[s["chat"]].get("tree", "standard") == "standard"]
        if not offers:
            return
        for _ in range(r.randint(1, 3)):
            st = r.choice(offers)
            t = st["at"] + r.choice([100, 400, 1000, 2500])
            acc = opened[st["chat"]]["account"]
            if r.random() < 0.5:
                self.at(t, "qq.popup", account=acc, sender="", name=st["name"], chat=st["chat"])
            else:
                self.at(t, "qq.popup", account=acc, sender=r.choice(NICKS), name=file_name(r, "file"),
                        dialog_ms=r.choice([0, 1500, 4000, 8000]))
        self.notes.append("popups")

    def resent(self):
        """A name sent again in the same chat after it failed: the new offer
        works."""
        r = self.stream("resent")
        if r.random() >= 0.2:
            return
        acc, since = self.steady_account()
        t = self.dim_time(r, since, 60_000)
        cid = self.own_chat(r, t)
        name = file_name(r, "file")
        if r.random() < 0.6:
            self.own_offer(r, t + 500, cid, name, dialog="none")
        else:
            self.own_offer(r, t + 500, cid, name, result="fail")
        if r.random() < 0.5:
            self.own_offer(r, t + 600, cid, "other-%d%s" % (t, r.choice(EXTS)))
        again = t + r.randint(15_000, 45_000)
        self.own_offer(r, again, cid, name)
        if r.random() < 0.3:
            self.own_offer(r, again + r.randint(5_000, 20_000), cid, name)
        self.notes.append("resent")

    def twins_late(self):
        """Two offers of one name in one chat, the first with a dialog that
        comes late (within the program's hold)."""
        r = self.stream("twins_late")
        if r.random() >= 0.15:
            return
        acc, since = self.steady_account()
        t = self.dim_time(r, since)
        cid = self.own_chat(r, t)
        name = file_name(r, r.choice(["file", "file", "folder"]))
        kind = "file" if "." in name else "folder"
        self.own_offer(r, t + 500, cid, name, kind=kind, dialog="late", dialog_ms=r.randint(1500, 9000))
        self.own_offer(r, t + 500 + r.choice([10, 500, 2000, 6000]), cid, name, kind=kind)
        if r.random() < 0.5:
            self.own_offer(r, t + 700, cid, "after-twins-%d%s" % (t, r.choice(EXTS)))
        self.notes.append("twins_late")

    def very_late(self):
        """A dialog that comes long after its click (up to 35 s), ahead of
        ordinary offers of the same chat."""
        r = self.stream("very_late")
        if r.random() >= 0.15:
            return
        acc, since = self.steady_account()
        t = self.dim_time(r, since)
        cid = self.own_chat(r, t)
        self.own_offer(r, t + 500, cid, "slow-%d%s" % (t, r.choice(EXTS)), dialog="late",
                       dialog_ms=r.randint(12_000, 35_000))
        for i in range(r.randint(1, 3)):
            self.own_offer(r, t + 500 + r.randint(10, 3000), cid, "plain-%d-%d%s" % (t, i, r.choice(EXTS)))
        self.extra_settle = max(self.extra_settle, 35_000)
        self.notes.append("very_late")

    def closed_mid_retry(self):
        """A chat closed while the program still retries an offer of it."""
        r = self.stream("closed_mid_retry")
        if r.random() >= 0.15:
            return
        acc, since = self.steady_account()
        t = self.dim_time(r, since)
        cid = self.own_chat(r, t)
        self.own_offer(r, t + 500, cid, "stuck-%d%s" % (t, r.choice(EXTS)), dialog=r.choice(["none", "late"]),
                       dialog_ms=r.randint(4000, 20000))
        for i in range(r.randint(0, 2)):
            self.own_offer(r, t + 510 + i * 10, cid, "with-stuck-%d-%d%s" % (t, i, r.choice(EXTS)))
        self.at(t + r.randint(3000, 20000), "chat.close", chat=cid)
        self.chats[cid]["open"] = False
        self.notes.append("closed_mid_retry")

    def busy_batches(self):
        """A busy QQ (clicks taken up to 2.5 s late) with batches of five or
        more offers, some of them interrupted and resumed."""
        r = self.stream("busy_batches")
        if r.random() >= 0.15:
            return
        acc, since = self.steady_account()
        t = self.dim_time(r, since, 40_000)
        cid = self.own_chat(r, t, click_lag=r.choice([1200, 1800, 2500]))
        for batch in range(r.choice([1, 1, 2])):
            start = t + 500 + batch * r.randint(15_000, 30_000)
            n = r.randint(5, 7)
            interrupted = set(r.sample(range(n), r.randint(0, 2)))
            for i in range(n):
                self.own_offer(r, start + 10 * i, cid, "busy-%d-%d%s" % (batch, i, r.choice(EXTS)),
                               result="interrupt" if i in interrupted else "ok")
        if r.random() < 0.3:
            self.at(t + r.randint(2000, 10000), "chat.resume", chat=cid, name="resumed-%d%s" % (t, r.choice(EXTS)))
        self.extra_settle = max(self.extra_settle, 30_000)
        self.notes.append("busy_batches")
    def between_transfers(self):
        """A busy QQ with an offer between two running transfers, the one above
        ending about when that offer can be clicked: its interrupted transfer
        waits to be resumed, or its own dialog came late. A click there that
        QQ takes after the list moved up lands on the "取消" below."""
        r = self.stream("between_transfers")
        if r.random() >= 0.15:
            return
        acc, since = self.steady_account()
        t = self.dim_time(r, since, 40_000)
        cid = self.own_chat(r, t, click_lag=r.choice([400, 1000, 1800, 2500]))
        mid_ms = r.randint(2000, 8000)
        self.own_offer(r, t + 500, cid, "above-%d%s" % (t, r.choice(EXTS)),
                       transfer_ms=mid_ms + r.randint(1000, 9000))
        if r.random() < 0.6:
            self.own_offer(r, t + 510, cid, "between-%d%s" % (t, r.choice(EXTS)), transfer_ms=mid_ms,
                           result="interrupt")
        else:
            self.own_offer(r, t + 510, cid, "between-%d%s" % (t, r.choice(EXTS)), dialog="late",
                           dialog_ms=r.randint(3000, 8000))
        self.own_offer(r, t + 520, cid, "below-%d%s" % (t, r.choice(EXTS)), transfer_ms=r.randint(40_000, 80_000))
        self.extra_settle = max(self.extra_settle, 80_000)
        self.notes.append("between_transfers")

    def called_back(self):
        """A sender calls back an offer the program has not taken (its dialog
        never comes), and now and then sends the name again; or, with the task
        stopped and started again around it, calls back an offer that was given
        up and sends the name again."""
        r = self.stream("called_back")
        if r.random() >= 0.2:
            return
        acc, since = self.steady_account()
        t = self.dim_time(r, since, 90_000)
        cid = self.own_chat(r, t)
        name = file_name(r, "file")
        self.own_offer(r, t + 500, cid, name, dialog="none")
        if r.random() < 0.5:
            self.own_offer(r, t + 510, cid, "stays-%d%s" % (t, r.choice(EXTS)))
        if r.random() < 0.5 or not self.task_on:
            back = t + r.randint(3_000, 30_000)
            self.at(back, "chat.withdraw", chat=cid, name=name)
        else:
            # Past the give-up (its attempts take some 20 to 60 s), the task stops.
            back = t + r.randint(65_000, 80_000)
            if any(s["do"] == "ui.click" and s.get("control") == "BtnPlan" and abs(s["at"] - back) < 5_000
                   for s in self.steps):
                return
            self.at(back - 100, "ui.click", control="BtnPlan")
            self.at(back, "chat.withdraw", chat=cid, name=name)
            self.at(back + 300, "chat.offer", **self._offer_step(r, cid, name))
            self.at(back + 800, "ui.click", control="BtnPlan")
            self.notes.append("called_back")
            return
        if r.random() < 0.5:
            self.own_offer(r, back + r.randint(0, 3000), cid, name)
        self.notes.append("called_back")

    def _offer_step(self, r, cid, name):
        self.chats[cid]["names"].append(name)
        return {"chat": cid, "name": name, "kind": "file", "bytes": r.randint(1, 5_000_000),
                "transfer_ms": r.choice([100, 800, 2000, 5000]), "result": "ok"}

    def kills(self, opts):
        """The program killed at a random moment of a receive (registering,
        typing, a dialog open, between the dialog and the row's update, the
        watcher deciding) and started again after a random pause. Each sync of
        the database then takes the disk's time, so that a kill may land inside
        a commit. From a random stream of their own."""
        r = random.Random(self.seed * 104729 + 41)
        if r.random() >= 0.3:
            return
        offers = [s for s in self.steps if s["do"] == "chat.offer" and s["at"] < opts["busy_ms"] - 8000]
        if not offers:
            return
        self.disk_sync_ms = r.choice([1, 2, 5])
        dead = []
        for _ in range(r.choice([1, 1, 2])):
            kill = r.choice(offers)["at"] + r.randint(0, 8000)
            back = kill + r.randint(200, 5000)
            # The new copy's start waits for a database another program holds.
            for st in self.steps:
                if st["do"] == "db.lock" and st["at"] <= back <= st["at"] + st["ms"]:
                    back = st["at"] + st["ms"] + 1
            # (after that wait, so that no kill falls into another's relaunch)
            if any(kill <= b + 2000 and a <= back + 2000 for a, b in dead):
                continue
            dead.append((kill, back))
            kw = {"unsynced": "some_lost", "seed": kill} if r.random() < 0.2 else {}
            self.at(kill, "program.kill", **kw)
            self.at(back, "launch")
            # (its start, the database open included, takes its time)
            self.at(back + RELAUNCH_READY_MS, "ui.open_log", code="8830417")
            if not opts["auto_start"]:
                self.at(back + RELAUNCH_READY_MS + 200, "ui.click", control="BtnPlan")
            self.notes.append("kill")
        # Nobody touches the main window while no copy runs, nor starts a
        # second copy then (it would be the first).
        ours = {id(s) for s in self.steps if s["do"] in ("launch", "ui.open_log", "ui.click") and any(
            s["at"] in (b, b + RELAUNCH_READY_MS, b + RELAUNCH_READY_MS + 200) for _, b in dead)}

        def dead_at(t):
            return any(a <= t <= b + RELAUNCH_READY_MS + 200 for a, b in dead)

        drop = {id(s) for s in self.steps if id(s) not in ours and dead_at(s["at"]) and (
            s["do"].startswith("ui.") or s["do"] == "launch")}
        # A stop and start of the user's that a kill cut in two would leave the
        # task stopped: both clicks go.
        clicks = [s for s in self.steps if s["do"] == "ui.click" and s.get("control") == "BtnPlan"
                  and id(s) not in ours and s["at"] > 300]
        for c1 in clicks:
            for c2 in clicks:
                if c1 is not c2 and 0 < c2["at"] - c1["at"] < 1000 and (id(c1) in drop or id(c2) in drop
                                                                     or dead_at(c2["at"] + 1000)):
                    drop |= {id(c1), id(c2)}
        self.steps = [s for s in self.steps if id(s) not in drop]
    def keyboard_away(self, opts):
        """Times when typed keys do not reach the desktop, and chats whose input
        box cannot be read (as QQ's own): a locked workstation, shorter or
        longer than the program lets a message wait; a modifier that shows
        late or never for a while. From a random stream of their own. Returns
        when the keys are all back."""
        r = random.Random(self.seed * 104729 + 43)
        back = 0
        if r.random() < 0.25:
            for st in self.steps:
                if st["do"] == "chat.open" and r.random() < 0.5:
                    st["box_readable"] = False
            self.notes.append("box_unreadable")
        busy = opts["busy_ms"]
        locks = []
        for _ in range(r.choice([0, 0, 1, 1, 2])):
            long_lock = r.random() < 0.35
            ms = r.randint(REPLY_WAIT_LIMIT_MS + 10_000, REPLY_WAIT_LIMIT_MS + 60_000) if long_lock \
                else r.randint(2_000, 60_000)
            locks.append((r.randint(1_500, busy), ms, long_lock))
        for t, ms, long_lock in sorted(locks):
            t = max(t, back + 1_000)  # one lock after the other
            self.at(t, "desktop.lock")
            self.at(t + ms, "desktop.unlock")
            back = t + ms
            self.notes.append("locked_long" if long_lock else "locked")
        for _ in range(r.choice([0, 0, 0, 1])):
            key = r.choice(["shift", "alt"])
            t = r.randint(1_500, busy)
            ms = r.randint(5_000, REPLY_WAIT_LIMIT_MS + 40_000)
            if r.random() < 0.4:
                self.at(t, "input.key_lag", key=key, never=True)
                self.notes.append("key_never")
            else:
                self.at(t, "input.key_lag", key=key, ms=r.choice([40, 300, 800, 1600, 2500]))
                self.notes.append("key_lag")
            self.at(t + ms, "input.key_lag", key=key, ms=0)
            back = max(back, t + ms)
        return back

    # --- the whole scenario ---------------------------------------------
    def build(self):
        r = self.rng
        opts = {
            "seed": self.seed,
            "base": BASE,
            "start": r.choice(["2015-11-20 09:00:00", "2015-11-20 23:58:30", "2016-02-29 14:00:00"]),
            "folder_style": r.choice(FOLDER_STYLES),
            "file_rule": r.choice(FILE_RULES),
            "after_receive": r.choice([0, 0, 1, 2]),
            "start_msg": r.random() < 0.7,
            "end_msg": r.random() < 0.5,
            "fail_msg": r.random() < 0.5,
            "listen_index": r.choice([0, 1, 2, 3, 4]),
            "auto_start": r.random() < 0.2,
            "user_actions": r.random() < 0.4,
            "busy_ms": r.choice([30_000, 60_000, 120_000, 180_000]),
            "events": r.randint(8, 40),
            "close": r.choice(["none", "none", "ui.close", "ui.tray", "session.end"]),
            "answer": r.choice(["yes", "no"]),
        }
        self.opts = opts
        ini = ("[SETTING]\r\nGlobalPath=%s\r\nGlobalStyle=%s\r\nGlobalFile=%s\r\nCkFinishFile=%d\r\n"
               "CkStart=%d\r\nckEnd=%d\r\nckFail=%d\r\nEdtCkFileTime=%d\r\nckAutoStart=%d\r\n") % (
            BASE, opts["folder_style"], opts["file_rule"], opts["after_receive"], opts["start_msg"],
            opts["end_msg"], opts["fail_msg"], opts["listen_index"], opts["auto_start"])
        # A signature line ends every message (its own stream: the scenarios
        # made before it stay as they were).
        opts["signature"] = random.Random(self.seed * 104729 + 7).choice(["", "Morvane工作室"])
        if opts["signature"]:
            ini += "GlobalUser=%s\r\n" % opts["signature"]

        first = self.new_account()
        self.accounts.append(first)
        self.at(0, "launch")
        self.at(200, "ui.open_log", code="8830417")
        self.task_on = True
        if not opts["auto_start"]:
            self.at(300, "ui.click", control="BtnPlan")

        kinds = ["chat_open", "offer", "burst", "window", "resume", "qq", "db"] + (["user"] if opts["user_actions"] else [])
        weights = [18, 40, 4, 18, 5, 5, 3] + ([10] if opts["user_actions"] else [])
        self.ev_chat_open(1000)
        times = sorted(r.randint(1200, opts["busy_ms"]) for _ in range(opts["events"]))
        for t in times:
            getattr(self, "ev_" + r.choices(kinds, weights)[0])(t)

        self.broken_first(opts)
        self.busy_clients()
        self.lost_keys()
        for dim in STREAMS:
            getattr(self, dim)()
        if opts.get("allow_ext"):
            ini += "ckEnableExt=1\r\n"
        self.kills(opts)
        keys_back = self.keyboard_away(opts)

        # A task started while the database is held stays stopped and the user
        # is shown the error (that is the rule): long locks keep off the user's
        # stop and start.
        starts = [s["at"] for s in self.steps if s["do"] == "ui.click" and s.get("control") == "BtnPlan"]
        for s in self.steps:
            if s["do"] == "db.lock" and s["ms"] > 5000 and any(s["at"] <= a <= s["at"] + s["ms"] + 1000 for a in starts):
                s["ms"] = 4000

        # Quiet tail: every open chat in view again, then nothing for long
        # enough that every transfer, late dialog and watcher cycle is over.
        t = max(opts["busy_ms"], keys_back) + 2000
        for cid in self.open_chats():  # the program may have minimised some itself
            self.at(t, "chat.restore", chat=cid)
        offers = sum(1 for s in self.steps if s["do"] == "chat.offer")
        settle = t + 90_000 + 3_000 * offers + self.extra_settle
        opts["settled_at"] = settle
        end = settle
        if opts["close"] != "none":
            if opts["close"] == "ui.tray":
                self.at(settle, "ui.tray", item="退出")
            else:
                self.at(settle, opts["close"])
            end = settle + 30_000
        opts["notes"] = sorted(set(self.notes))
        self.steps.sort(key=lambda s: s["at"])
        scenario = {
            "soak": opts,
            "start": opts["start"],
            "speed": 0,
            "until": end,
            "files": {SETTINGS_FILE: ini},
            "answers": [{"contains": "确定要关闭软件", "answer": opts["answer"]}],
            "qq": [{"account": first, "exe": QQ_EXE}],
            "steps": self.steps,
        }
        if self.disk_sync_ms:
            scenario["disk_sync_ms"] = self.disk_sync_ms
        return scenario


def generate(seed):
    return Gen(seed).build()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("seed", type=int)
    ap.add_argument("--out")
    a = ap.parse_args()
    text = json.dumps(generate(a.seed), ensure_ascii=False, indent=1) + "\n"
    if a.out:
        with open(a.out, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()

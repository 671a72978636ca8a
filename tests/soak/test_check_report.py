#!/usr/bin/env python3
"""The soak checker catches each kind of fault it is there for, and passes a
clean run: a report is built by hand, then spoiled one way at a time."""
import copy
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "soak"))
import check_report  # noqa: E402
import gen_scenario  # noqa: E402

SCENARIO = {
    "soak": {"base": "D:\\Soak\\", "settled_at": 1000, "notes": [], "close": "none", "answer": "yes"},
    "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini": ""},
    "qq": [{"account": "1", "exe": "C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe"}],
    "steps": [{"at": 1, "do": "chat.open", "chat": "c1", "account": "1"},
              {"at": 5, "do": "chat.offer", "chat": "c1", "name": "a.txt", "bytes": 5},
              {"at": 1, "do": "chat.open", "chat": "c2", "account": "1"},
              {"at": 6, "do": "chat.offer", "chat": "c2", "name": "gone.txt", "bytes": 9, "result": "fail"}],
}
# As the runner reads them from the program's code.
BOUNDS = {"attempts": 3, "attempt_span_ms": 10000, "late_dialog_hold_ms": 10000, "dialog_wait_ms": 3000,
          "save_all_wait_ms": 2000, "fill_wait_ms": 3000, "record_again_ms": 60000, "target_wait_ms": 3000,
          "watcher_pause_ms": 1000, "max_path_units": 259, "max_folder_units": 247,
          "listen_seconds": [3, 5, 6, 8, 10, 30, 60, 100]}
REPORT = {
    "ended_at": 2000,
    "program": {"running": True, "task_running": True, "exit_code": None},
    "files": [{"path": "C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe"},
              {"path": "D:\\Soak\\Alice\\a.txt", "bytes": 5},
              {"path": "D:\\Soak\\Alice\\pics\\content.bin"}],
    "records": [
        {"ID": 1, "State": 1, "Succed": 1, "Handle": 7, "Name": "a.txt", "File": "D:\\Soak\\Alice\\A.TXT"},
        {"ID": 2, "State": 1, "Succed": 1, "Handle": 7, "File": "D:\\Soak\\Alice\\pics.."},
        {"ID": 3, "State": 1, "Succed": 2, "Handle": 8, "Name": "gone.txt", "File": "D:\\Soak\\Bob\\gone.txt"},
    ],
    "chats": {"c1": {"handle": 7, "state": "open",
                     "offers": [{"id": 1, "name": "a.txt", "step": 1, "at": 5, "shown_at": 5, "outcome": "received"}]},
              "c2": {"handle": 8, "state": "open",
                     "offers": [{"id": 1, "name": "gone.txt", "step": 3, "at": 6, "shown_at": 6, "outcome": "failed"}]}},
    "bounds": BOUNDS,
    "log": {"0": ["WaitRevFile:Start  Alice", "WaitRevFile:END"],
            "1": ["SaveFile Start", "SaveFile Error", "SaveFile Start", "SaveFile END"]},
    "errors": [],
}


def spoiled(change):
    r = copy.deepcopy(REPORT)
    change(r)
    return check_report.check(SCENARIO, r)


class CheckReport(unittest.TestCase):
    def test_clean_run_passes(self):
        self.assertEqual(check_report.check(SCENARIO, REPORT), [])

    def test_each_fault_is_named(self):
        cases = {
            "received but nothing": lambda r: r["records"].append(
                {"ID": 4, "State": 1, "Succed": 1, "Handle": 7, "File": "D:\\Soak\\Alice\\b.txt"}),
            "outside the base": lambda r: r["files"].append({"path": "C:\\Users\\me\\Desktop\\a.txt"}),
            "file without a row": lambda r: r["files"].append({"path": "D:\\Soak\\Alice\\c.txt"}),
            "never ended received": lambda r: r["records"][0].update(Succed=2),
            "still waits": lambda r: r["records"][0].update(State=2, Succed=0),
            "one target": lambda r: r["records"].append(
                {"ID": 5, "State": 1, "Succed": 1, "Handle": 8, "File": "D:\\Soak\\Alice\\a.txt"}),
            "holds 6 bytes": lambda r: r["files"][1].update(bytes=6),
            "never arrived": lambda r: r["files"].pop(1),
            "runner error": lambda r: r["errors"].append("steps[3] (chat.offer): no chat"),
            "is not closed": lambda r: r["log"]["0"].insert(1, "WaitRevFile:Start  Bob"),
            "without \"SaveFile Start\"": lambda r: r["log"]["1"].append("SaveFile END"),
            "under a device name": lambda r: r["files"].append({"path": "D:\\Soak\\Alice\\nul.txt"}),
            "never ended: State 0": lambda r: r["records"].append(
                {"ID": 6, "State": 0, "Succed": 0, "Handle": 7, "Name": "a.txt", "File": ""}),
            "can be taken, but ended failed in QQ": lambda r: r["chats"]["c1"]["offers"][0].update(outcome="failed"),
            "only 0 offer(s) of that name there may fail": lambda r: r["records"][0].update(Succed=2),
            "no reason of the closed list": lambda r: r["log"]["1"].append(
                "  SaveFile:a.txt||接收失败:没有理由"),
            "does not give the program's bounds": lambda r: r.pop("bounds"),
        }
        for expected, change in cases.items():
            with self.subTest(expected):
                problems = spoiled(change)
                self.assertTrue(any(expected in p for p in problems), problems)

    def test_a_chat_closed_under_a_transfer_may_leave_it_failed(self):
        self.assertEqual(spoiled(lambda r: (r["records"][0].update(Succed=2),
                                            r["chats"]["c1"].update(state="closed"))), [])

    def test_an_ordinary_offer_arrives_within_its_bound(self):
        # Listen interval 6 s, a 2 s transfer: 3 * 6 + 10 + 2 = 30 s; a lock
        # of the database meanwhile adds its length.
        scenario = copy.deepcopy(SCENARIO)
        scenario["steps"] = scenario["steps"][:2]  # a.txt alone
        scenario["soak"]["listen_index"] = 2
        scenario["steps"][1]["transfer_ms"] = 2000
        lock = {"at": 100, "do": "db.lock", "ms": 4000}
        # An offer below the visible list counts from when it showed.
        cases = [(30_005, [], False, 5), (30_006, [], True, 5), (34_005, [lock], False, 5), (34_006, [lock], True, 5),
                 (None, [], True, 5), (50_005, [], False, 20_005), (50_006, [], True, 20_005)]
        for arrived, extra, late, shown in cases:
            with self.subTest(arrived=arrived, lock=bool(extra), shown=shown):
                sc = copy.deepcopy(scenario)
                sc["steps"] += extra
                r = copy.deepcopy(REPORT)
                r["chats"]["c1"]["offers"][0]["shown_at"] = shown
                r["ended_at"] = 100_000
                r["chats"]["c1"]["received"] = [] if arrived is None else [{"name": "a.txt", "at": arrived}]
                problems = [p for p in check_report.check(sc, r) if "a.txt" in p and "chat c1" in p]
                self.assertEqual(bool(problems), late, problems)

    def test_a_failed_row_needs_an_offer_of_its_name_that_may_fail(self):
        # One offer of "b.txt" in chat c1 besides a.txt, and one failed row of
        # it: flagged unless the offer is one that may fail.
        opts_filter = {"allow_ext": ["txt", "jpg"]}
        cases = [
            ({}, {}, True),
            ({"dialog": "none"}, {}, False),
            ({"dialog": "other_owner"}, {}, False),
            ({"dialog": "late", "dialog_ms": 9000}, {}, True),  # within the hold
            ({"dialog": "late", "dialog_ms": 12000}, {}, False),
            ({"result": "fail"}, {}, False),
            ({"result": "interrupt"}, {}, True),  # resumed, it arrives
            ({"name": "b.exe"}, opts_filter, False),  # refused by the filter
            ({"name": "B.JPG"}, opts_filter, True),
            ({"name": "CON.txt"}, {}, False),
            ({"name": "..\\..\\Windows\\b.txt"}, {}, False),
            ({"name": "b.txt."}, {}, False),
        ]
        for change, opts, flagged in cases:
            with self.subTest(change=change, opts=opts):
                sc = copy.deepcopy(SCENARIO)
                sc["soak"].update(opts)
                offer = {"at": 7, "do": "chat.offer", "chat": "c1", "name": "b.txt", "bytes": 3}
                offer.update(change)
                sc["steps"].append(offer)
                r = copy.deepcopy(REPORT)
                r["records"].append({"ID": 9, "State": 1, "Succed": 2, "Handle": 7, "Name": offer["name"], "File": ""})
                r["chats"]["c1"]["offers"].append({"id": 2, "name": offer["name"], "step": 4, "at": 7, "shown_at": 7,
                                                   "outcome": "listed"})
                problems = [p for p in check_report.check(sc, r) if "rows [9]" in p]
                self.assertEqual(bool(problems), flagged, problems)

    def test_a_name_sent_again_after_a_failure_must_arrive(self):
        # The first "b.txt" had no dialog and was given up; the second works.
        sc = copy.deepcopy(SCENARIO)
        sc["steps"] += [{"at": 7, "do": "chat.offer", "chat": "c1", "name": "b.txt", "dialog": "none"},
                        {"at": 9, "do": "chat.offer", "chat": "c1", "name": "b.txt"}]
        for second, rows_failed, flagged in [("received", 1, []), ("listed", 1, ["ended listed in QQ"]),
                                             ("received", 2, ["rows [9, 10]"])]:
            with self.subTest(second=second, rows_failed=rows_failed):
                r = copy.deepcopy(REPORT)
                r["chats"]["c1"]["offers"] += [
                    {"id": 2, "name": "b.txt", "step": 4, "at": 7, "shown_at": 7, "outcome": "listed"},
                    {"id": 3, "name": "b.txt", "step": 5, "at": 9, "shown_at": 9, "outcome": second}]
                for i in range(rows_failed):
                    r["records"].append({"ID": 9 + i, "State": 1, "Succed": 2, "Handle": 7, "Name": "b.txt"})
                r["log"]["1"].append("  SaveFile:b.txt||接收失败:未出现保存对话框")
                problems = check_report.check(sc, r)
                for text in flagged:
                    self.assertTrue(any(text in p for p in problems), problems)
                if not flagged:
                    self.assertEqual(problems, [])

    def test_an_offer_its_list_never_showed_may_wait_for_ever(self):
        # "b.txt" lies below offers that never leave the list: it stays listed
        # with its row recorded; nothing could click it.
        sc = copy.deepcopy(SCENARIO)
        sc["steps"].append({"at": 7, "do": "chat.offer", "chat": "c1", "name": "b.txt"})
        for shown, flagged in [(None, False), (7, True)]:
            with self.subTest(shown=shown):
                r = copy.deepcopy(REPORT)
                r["ended_at"] = 100_000
                r["chats"]["c1"]["offers"].append({"id": 2, "name": "b.txt", "step": 4, "at": 7, "shown_at": shown,
                                                   "outcome": "listed"})
                r["records"].append({"ID": 9, "State": 0, "Succed": 0, "Handle": 7, "Name": "b.txt", "File": ""})
                problems = [p for p in check_report.check(sc, r) if "b.txt" in p]
                self.assertEqual(bool(problems), flagged, problems)
                if flagged:
                    for text in ("never ended: State 0", "ended listed in QQ", "never arrived"):
                        self.assertTrue(any(text in p for p in problems), (text, problems))

    def test_names_and_the_filter(self):
        opts = {"allow_ext": ["txt", "JPG"]}
        for name, taken in [("a.txt", True), ("a.TXT ", True), ("a.jpg", True), ("a.exe", False), ("a", False),
                            ("a.txt.", False)]:
            self.assertEqual(check_report.accepted(opts, name), taken, name)
        self.assertTrue(check_report.accepted({}, "a"))
        for path, device in [("D:\\Soak\\CON", True), ("D:\\Soak\\x\\lpt1.jpg", True), ("D:\\Soak\\con1.txt", False),
                             ("D:\\Soak\\Console.txt", False), ("D:\\NUL \\a.txt", True)]:
            self.assertEqual(check_report.device_name(path), device, path)
    def test_after_a_kill_each_offer_ends_with_one_decided_row(self):
        scenario = copy.deepcopy(SCENARIO)
        scenario["soak"]["notes"] = ["kill"]
        scenario["steps"] += [{"at": 6, "do": "program.kill"}, {"at": 50, "do": "launch"},
                              {"at": 7, "do": "chat.offer", "chat": "c1", "name": "f.txt", "bytes": 7, "result": "fail"}]
        failed = {"ID": 6, "State": 1, "Succed": 2, "Handle": 7, "Name": "f.txt", "File": "D:\\Soak\\Alice\\f.txt"}
        cases = {
            "": lambda r: r["records"].append(dict(failed)),
            "ends with 0 rows": lambda r: None,
            "ends with 2 rows": lambda r: r["records"].extend([dict(failed), dict(failed, ID=7)]),
            "ends undecided": lambda r: r["records"].append(dict(failed, State=2, Succed=0)),
            "for no reason": lambda r: (r["records"].append(dict(failed)), r["records"][0].update(Succed=2)),
        }
        for expected, change in cases.items():
            with self.subTest(expected or "clean"):
                r = copy.deepcopy(REPORT)
                change(r)
                problems = [p for p in check_report.check(scenario, r) if "offer" in p]
                if expected:
                    self.assertTrue(any(expected in p for p in problems), problems)
                else:
                    self.assertEqual(problems, [])

    def test_after_a_kill_only_the_built_in_extension_list_is_sure_to_take_an_offer(self):
        scenario = copy.deepcopy(SCENARIO)
        scenario["soak"]["allow_ext"] = ["pdf", "txt"]
        scenario["steps"].append({"at": 7, "do": "chat.offer", "chat": "c1", "name": "b.pdf", "bytes": 8})
        for kills, expected in [([], True), ([{"at": 8, "inputs": {}, "log": {}}], False)]:
            with self.subTest(kills=bool(kills)):
                r = copy.deepcopy(REPORT)
                r["kills"] = kills
                r["chats"]["c1"]["offers"].append({"id": 2, "name": "b.pdf", "step": 4, "at": 7, "shown_at": 7,
                                                   "outcome": "listed"})
                problems = [p for p in check_report.check(scenario, r) if "b.pdf" in p]
                self.assertEqual(bool(problems), expected, problems)

    def test_a_message_left_half_typed_in_a_box_that_cannot_be_read_goes_out_as_it_stood(self):
        start = "\r\n".join(check_report.START_LINES + [check_report.START_NAMES + "a.txt", "签名"])
        finished = "成功接收（1）文件(文件夹):\r\na.txt\r\n签名"
        half = start[:30]

        def run(readable, sent, inputs):
            scenario = copy.deepcopy(SCENARIO)
            scenario["soak"].update(notes=["kill"], signature="签名")
            scenario["steps"][0]["box_readable"] = readable
            r = copy.deepcopy(REPORT)
            r["kills"] = [{"at": 4, "inputs": inputs,
                           "log": {"1": ["  SendChatMsg() #1 for chat 7, %d units" % check_report.units(start)]}}]
            r["log"]["1"] = r["log"]["1"] + ["  SendChatMsg() #2 for chat 7, %d units" % check_report.units(finished)]
            r["chats"]["c1"]["sent"] = sent
            return [p for p in check_report.check(scenario, r) if "chat c1" in p]
        self.assertEqual(run(False, [half, finished], {"c1": half}), [])
        for readable, sent, inputs in [(True, [half, finished], {"c1": half}),  # a readable box is finished
                                       (False, [half, finished], {}),  # nothing was left there
                                       (False, [half + finished], {"c1": half})]:  # glued
            with self.subTest(readable=readable, sent=sent):
                self.assertNotEqual(run(readable, sent, inputs), [])

    def test_kills_leave_the_rest_of_an_older_seed_as_it_was(self):
        # Without the dimension (its own random stream), every seed is what it was;
        # with it, only the user's steps while no copy runs go.
        original = gen_scenario.Gen.kills
        try:
            gen_scenario.Gen.kills = lambda self, opts: None
            before = {seed: gen_scenario.generate(seed) for seed in range(1, 40)}
        finally:
            gen_scenario.Gen.kills = original
        for seed, old in before.items():
            new = gen_scenario.generate(seed)
            if "kill" not in new["soak"]["notes"]:
                self.assertEqual(new, old)
                continue
            # (a long lock that a dropped click of the user's had shortened keeps its length)
            def world(steps):
                return [dict(s, ms=0) if s["do"] == "db.lock" else s for s in steps
                        if not (s["do"].startswith("ui.") or s["do"] == "launch")]
            self.assertTrue(all(s in world(new["steps"]) for s in world(old["steps"])), seed)
            self.assertIn("disk_sync_ms", new)

    def test_the_same_seed_gives_the_same_scenario(self):
        self.assertEqual(gen_scenario.generate(7), gen_scenario.generate(7))
        self.assertNotEqual(gen_scenario.generate(7), gen_scenario.generate(8))


if __name__ == "__main__":
    unittest.main()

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
              {"at": 5, "do": "chat.offer", "chat": "c1", "name": "a.txt", "bytes": 5}],
}
REPORT = {
    "ended_at": 2000,
    "program": {"running": True, "task_running": True, "exit_code": None},
    "files": [{"path": "C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe"},
              {"path": "D:\\Soak\\Alice\\a.txt", "bytes": 5},
              {"path": "D:\\Soak\\Alice\\pics\\content.bin"}],
    "records": [
        {"ID": 1, "State": 1, "Succed": 1, "Handle": 7, "Name": "a.txt", "File": "D:\\Soak\\Alice\\A.TXT"},
        {"ID": 2, "State": 1, "Succed": 1, "Handle": 7, "File": "D:\\Soak\\Alice\\pics.."},
        {"ID": 3, "State": 1, "Succed": 2, "Handle": 7, "File": "D:\\Soak\\Alice\\gone.txt"},
    ],
    "chats": {"c1": {"handle": 7, "state": "open"}},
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
        scenario["soak"]["listen_index"] = 2
        scenario["steps"][1]["transfer_ms"] = 2000
        lock = {"at": 100, "do": "db.lock", "ms": 4000}
        cases = [(30_005, [], False), (30_006, [], True), (34_005, [lock], False), (34_006, [lock], True), (None, [], True)]
        for arrived, extra, late in cases:
            with self.subTest(arrived=arrived, lock=bool(extra)):
                sc = copy.deepcopy(scenario)
                sc["steps"] += extra
                r = copy.deepcopy(REPORT)
                r["ended_at"] = 100_000
                r["chats"]["c1"]["received"] = [] if arrived is None else [{"name": "a.txt", "at": arrived}]
                problems = [p for p in check_report.check(sc, r) if "a.txt" in p and "chat c1" in p]
                self.assertEqual(bool(problems), late, problems)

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

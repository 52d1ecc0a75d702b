#!/usr/bin/python3
"""Drives the harness's own conformance tests through `tests` and
`run_tests`, over its loopback script server.

    drive_conformance.py <harness> report|resume

The harness registers needs-lottie (needs an unsupported capability),
never-ends (a body that never ends, limited to 2.5 s) and
shows-the-greeting (a gui test with two page shots)."""

import base64
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_harness import PNG_MAGIC, Harness, check, run_modes  # noqa: E402

NAMES = ["needs-lottie", "never-ends", "shows-the-greeting"]


def session(program, body):
    harness = Harness(program)
    client = harness.connect()
    try:
        body(client)
    finally:
        client.close()
        harness.close()


def finished_report(answer):
    check(answer["ok"], "run_tests: %s" % answer.get("error"))
    report = answer["data"]
    check(sorted(report) == ["caps", "shots", "tests"], "report keys %s" % sorted(report))
    return report


def check_full_report(report, policy="always"):
    """The whole run under shots policy `always` or `on-failure`."""
    page_shots = ["first", "second"] if policy == "always" else []
    tests = {t["name"]: t for t in report["tests"]}
    check([t["name"] for t in report["tests"]] == NAMES, "run order %s" % list(tests))

    skipped = tests["needs-lottie"]
    check((skipped["verdict"], skipped.get("reason"), skipped["ms"]) ==
          ("skip", "Cap::Lottie is Unsupported on this toolkit", 0), "skip record %s" % skipped)
    check("message" not in skipped, "a skip carries no message")

    timed_out = tests["never-ends"]
    check((timed_out["verdict"], timed_out.get("message"), timed_out["kind"]) ==
          ("fail", "timed out after 2.5 s", "headless"), "time-out record %s" % timed_out)
    check(2500 <= timed_out["ms"] < 10000, "time-out took %s ms" % timed_out["ms"])
    check(timed_out["shots"] == ["failed"], "a failure takes the shot 'failed': %s" % timed_out["shots"])

    passed = tests["shows-the-greeting"]
    check(sorted(passed) == ["kind", "ms", "name", "proves", "shots", "verdict"], "pass keys %s" % sorted(passed))
    check((passed["verdict"], passed["kind"], passed["shots"]) == ("pass", "gui", page_shots),
          "pass record %s" % passed)

    shots = [(s["test"], s["name"]) for s in report["shots"]]
    check(shots == [("never-ends", "failed")] + [("shows-the-greeting", name) for name in page_shots],
          "shots %s" % shots)
    for shot in report["shots"]:
        check(base64.b64decode(shot["png_base64"], validate=True).startswith(PNG_MAGIC), "shot is a PNG")

    caps = report["caps"]
    check(len(caps) == 109 and set(caps.values()) <= {"N", "E", "-"}, "caps %s" % caps)
    check(caps["Lottie"] == "-" and caps["Snapshot"] == "N", "caps Lottie/Snapshot %s/%s" %
          (caps["Lottie"], caps["Snapshot"]))
    check(list(caps) == sorted(caps), "caps in name order")


def report(program):
    def body(client):
        catalogue = client.request({"op": "tests"})
        check(catalogue["ok"], "tests: %s" % catalogue)
        check(catalogue["data"][0] == {"kind": "gui", "name": "needs-lottie", "proves": [],
                                       "requires": ["Snapshot", "Lottie"]}, "catalogue %s" % catalogue["data"])
        check([t["name"] for t in catalogue["data"]] == NAMES, "catalogue names")

        check_full_report(finished_report(client.request(
            {"op": "run_tests", "shots": "always", "timeout_secs": 20})))

        # The report was taken: the next request starts a run of its own.
        again = finished_report(client.request(
            {"op": "run_tests", "filter": ["shows-*"], "shots": "never", "timeout_secs": 20}))
        check([(t["name"], t["shots"]) for t in again["tests"]] == [("shows-the-greeting", [])],
              "second run %s" % again["tests"])
        check(again["shots"] == [], "no shots under policy never")
    session(program, body)


def resume(program):
    def body(client):
        running = client.request({"op": "run_tests", "shots": "on-failure", "timeout_secs": 1})
        check((running["ok"], running.get("error"), running["retryable"]) == (False, "tests running", True),
              "a short request ends while the run goes on: %s" % running)
        # A later request with other fields collects the same run.
        check_full_report(finished_report(client.request(
            {"op": "run_tests", "filter": ["nothing"], "shots": "always", "timeout_secs": 20})), "on-failure")
    session(program, body)


if __name__ == "__main__":
    run_modes({"report": report, "resume": resume})

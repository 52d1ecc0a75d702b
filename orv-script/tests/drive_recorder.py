#!/usr/bin/python3
"""Records a session of orv-script-harness (ORV_RECORD) driven over its
script server, reads the script back with an independent YAML reader,
replays it on a fresh harness and compares what both end up showing; then
checks the action log alone and a closed standard output.

    drive_recorder.py <harness>"""

import os
import subprocess
import sys
import tempfile
import time

import yaml

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_harness import TOKEN, Harness, check, connect, free_port  # noqa: E402

RECORDING = "orv record \u25b8 "
LOGGING = "orvscript \u25b8 "
SECRET = "hunter2-never-shown"


def wait_for(harness, predicate, what):
    check(harness.wait_until(predicate, 5), "waited in vain for %s; printed %s" % (what, harness.lines))


def action_lines(harness, prefix):
    return [line for line in harness.lines if line.startswith(prefix)]


def shown_state(harness):
    """The harness's "state" lines: what its elements show, and the route."""
    start = len(harness.lines)
    harness.process.stdin.write("state\n")
    harness.process.stdin.flush()
    wait_for(harness, lambda: any(line.startswith("state route ") for line in harness.lines[start:]), "the state")
    return [line for line in harness.lines[start:] if line.startswith("state ")]


def record_and_replay(program, folder):
    script = os.path.join(folder, "flow.yaml")
    recorded = Harness(program, {"ORV_RECORD": script})
    client = recorded.connect()
    for step in ({"op": "input", "id": "field", "text": "a"}, {"op": "input", "id": "field", "text": "ab"},
                 {"op": "tap", "id": "go"}, {"op": "navigate", "route": "late"}):
        client.step(step)
    expected_lines = [RECORDING + "navigate \u2192 home",  # the start route, published at the first pump
                      RECORDING + 'input field = "a"  "Trip name"', RECORDING + 'input field = "ab"  "Trip name"',
                      RECORDING + 'tap go  "Go now"', RECORDING + 'navigate \u2192 late  "Late arrivals"']
    wait_for(recorded, lambda: len(action_lines(recorded, RECORDING)) >= len(expected_lines), "the action lines")
    check(action_lines(recorded, RECORDING) == expected_lines, "action lines: %s" % action_lines(recorded, RECORDING))
    state = shown_state(recorded)

    with open(script, encoding="utf-8") as f:
        text = f.read()
    for line in ("    id: field # \"Trip name\"\n", "    id: go # \"Go now\"\n",
                 "    route: late # \"Late arrivals\"\n"):
        check(line in text, "no %r in the script:\n%s" % (line, text))
    flow = yaml.safe_load(text)["flow"]
    check(flow == [{"navigate": {"route": "home"}}, {"input": {"id": "field", "text": "ab"}},
                   {"tap": {"id": "go", "if_present": False, "modifiers": [], "repeat": 1}},
                   {"navigate": {"route": "late"}}], "the recorded flow: %s" % flow)
    check(os.stat(script).st_mode & 0o777 == 0o600, "the script is readable by others")

    # A secure field's text reaches neither the script nor standard output.
    client.step({"op": "input", "id": "password", "text": SECRET})
    wait_for(recorded, lambda: any("password" in line for line in action_lines(recorded, RECORDING)), "the line")
    check(action_lines(recorded, RECORDING)[-1] == RECORDING + 'input password = "<redacted>"  "Password"',
          "secure line: %s" % action_lines(recorded, RECORDING)[-1])
    with open(script, encoding="utf-8") as f:
        text = f.read()
    check(yaml.safe_load(text)["flow"][-1] == {"input": {"id": "password", "text": "<redacted>"}},
          "the secure step:\n%s" % text)
    client.close()
    recorded.close()
    check(SECRET not in text and not any(SECRET in line for line in recorded.lines), "the secret was shown")
    check(sorted(os.listdir(folder)) == ["flow.yaml"], "left beside the script: %s" % os.listdir(folder))

    # Replayed on a fresh harness, the flow reaches what the recording showed.
    replay = Harness(program)
    client = replay.connect()
    for entry in yaml.safe_load(text)["flow"]:
        ((op, members),) = entry.items()
        client.step(dict(members or {}, op=op))
    check(shown_state(replay) == state, "replayed: %s, recorded: %s" % (shown_state(replay), state))
    client.close()
    replay.close()


def log_only(program, folder):
    logged = Harness(program, {"ORV_LOG_ACTIONS": "1"})
    client = logged.connect()
    client.step({"op": "tap", "id": "go"})
    # The start route's line comes before the tap's: wait for both.
    wait_for(logged, lambda: len(action_lines(logged, LOGGING)) >= 2, "the action lines")
    time.sleep(0.05)  # anything extra would show by now
    check(action_lines(logged, LOGGING) == [LOGGING + "navigate \u2192 home", LOGGING + 'tap go  "Go now"'],
          "logged: %s" % logged.lines)
    check(not action_lines(logged, RECORDING), "a recording line without a recording")
    client.close()
    logged.close()
    check(os.listdir(folder) == [], "the log alone wrote %s" % os.listdir(folder))


def closed_standard_output(program):
    """The reader of standard output goes away; the application carries on."""
    port = free_port()
    env = {"ORVSCRIPT_PORT": str(port), "ORVSCRIPT_TOKEN": TOKEN, "ORV_LOG_ACTIONS": "1", "PATH": "/usr/bin:/bin"}
    process = subprocess.Popen([program, "60"], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    for line in process.stdout:
        if line.strip() == "ready":
            break
    process.stdout.close()
    client = connect(port)
    for _ in range(3):
        client.step({"op": "tap", "id": "go"})
    client.step({"op": "id_mounted"})
    client.close()
    process.stdin.close()
    check(process.wait(10) == 0, "the harness ended with %s" % process.returncode)


if __name__ == "__main__":
    program = os.path.abspath(sys.argv[1])
    try:
        with tempfile.TemporaryDirectory() as folder:
            record_and_replay(program, folder)
        with tempfile.TemporaryDirectory() as folder:
            os.chdir(folder)
            log_only(program, folder)
        closed_standard_output(program)
    except AssertionError as failure:
        print("FAILED:", failure)
        sys.exit(1)
    print("passed")

#!/usr/bin/python3
"""Several clients at once send the harness random sessions of steps, well
formed and not: wrong types, numbers out of range, negative and huge time-outs,
unknown fields, ids that need quoting. Every answer is checked word for word
against what the engine must say; at the end every tap has reached the button
once, the server still answers and the harness ends cleanly.

    drive_random.py <harness> [seed]

The server serves one connection at a time, so each session runs whole;
what a session leaves in the text field the next one overwrites first."""

import json
import random
import sys
import threading
import time

from drive_harness import Harness, check, connect, run_modes

IDS = ["nobody", "caf\u00e9", "\U0001F600", "q\"uote", "back\\slash", "tab\there", "x" * 300, "trip::row:7"]
TEXTS = ["", "Rome", "caf\u00e9 \u25b8", "q\"t", "\u2068Ann\u2069"]
FAILED = {"ok": False, "retryable": False, "screenshot_unsupported": False}


def literal(text):
    """The quoted form the engine's messages use, for the texts above."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t") + '"'


def bare(text):
    return text.replace("\u2068", "").replace("\u2069", "")


def session(port, rng, taps, faults, name):
    sock = connect(port).sock  # once the server listens
    sock.settimeout(60)  # served after the sessions before it
    buffer = b""

    def ask(step):
        nonlocal buffer
        sock.sendall(json.dumps({"token": "harness-token-0123456789", "step": step}).encode() + b"\n")
        while b"\n" not in buffer:
            chunk = sock.recv(65536)
            if not chunk:
                raise AssertionError("%s: the server closed the connection after %s" % (name, step))
            buffer += chunk
        line, buffer = buffer.split(b"\n", 1)
        return json.loads(line)

    def expect(step, holds, what):
        answer = ask(step)
        if not holds(answer):
            faults.append("%s: %s answered %s, expected %s" % (name, json.dumps(step)[:120], answer, what))

    def ok_with(family, kind):
        return lambda a: a["ok"] and a.get("id_evidence") == [{"family": family, "class": kind}]

    field = rng.choice(TEXTS)
    expect({"op": "input", "id": "field", "text": field}, ok_with("field", "interaction"), "ok")
    for _ in range(20):
        choice = rng.randrange(9)
        if choice == 0:
            ident = rng.choice(IDS)
            expect({"op": "assert_missing", "id": ident}, lambda a: a["ok"] and "id_evidence" not in a, "ok")
        elif choice == 1:
            ident = rng.choice(IDS)
            message = "no element " + literal(ident)
            expect({"op": "wait_for", "id": ident, "timeout_secs": 0.15},
                   lambda a: a.get("error") == message and a["retryable"] and not a["ok"], message)
        elif choice == 2:
            repeat = rng.choice([None, 0, 1, 3])
            step = {"op": "tap", "id": "go"}
            if repeat is not None:
                step["repeat"] = repeat
            expect(step, ok_with("go", "interaction"), "ok")
            taps.append(max(1, repeat or 1))
        elif choice == 3:
            expect({"op": "tap", "id": "go", "repeat": rng.choice([1001, 4294967295])},
                   lambda a: a == dict(FAILED, error="tap: repeat above 1000", fast_animations=False),
                   "tap: repeat above 1000")
        elif choice == 4:
            # Refused by the reader, the connection kept.
            step = rng.choice([
                {"op": "tap", "id": "go", "repeat": 4294967296},
                {"op": "tap", "id": "go", "repeat": -1},
                {"op": "tap", "id": ["go"]},
                {"op": "wait_for", "id": "go", "timeout_secs": "1"},
                {"op": "select", "id": "picker", "index": 9223372036854775808},
                {"op": "drag", "id": "go", "from": {"x": 0}, "to": [1, 1]},
                {"op": "no_such_step"},
                {"id": "go"},
            ])
            expect(step, lambda a: a.keys() == FAILED.keys() | {"error"} and a["error"].startswith("bad request: ")
                   and not a["ok"] and not a["retryable"], "bad request")
        elif choice == 5:
            field = rng.choice(TEXTS)
            expect({"op": "input", "id": "field", "text": field, "unknown": [1, {"x": None}]},
                   ok_with("field", "interaction"), "ok")
        elif choice == 6:
            text = rng.choice(TEXTS)
            if bare(text) == bare(field):
                expect({"op": "assert_text", "id": "field", "text": text, "timeout_secs": 1e308},
                       ok_with("field", "assertion"), "ok")
            else:
                message = "%s: expected %s, found %s" % (literal("field"), literal(bare(text)), literal(bare(field)))
                expect({"op": "assert_text", "id": "field", "text": text, "timeout_secs": 0.15},
                       lambda a: a.get("error") == message and a["retryable"], message)
        elif choice == 7:
            expect({"op": "wait_for", "id": "go", "timeout_secs": rng.choice([-3, 0, -1e308])},
                   ok_with("go", "observed"), "ok")
        else:
            expect({"op": "select", "id": "picker", "index": rng.choice([-1, 3, -9223372036854775808])},
                   lambda a: not a["ok"] and not a["retryable"] and "is out of range for 3 options" in a["error"],
                   "out of range")
    sock.close()


def clients(program):
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    harness = Harness(program)
    taps, faults, errors = [], [], []

    def run(index):
        try:
            session(harness.port, random.Random(seed * 100 + index), taps, faults, "client %d" % index)
        except Exception as error:  # a hang or a closed connection
            errors.append("client %d: %r" % (index, error))

    started = time.monotonic()
    threads = [threading.Thread(target=run, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(50)
    check(not any(t.is_alive() for t in threads), "a session never ended (seed %d)" % seed)
    check(not errors, "seed %d: %s" % (seed, errors))
    check(not faults, "seed %d:\n%s" % (seed, "\n".join(faults)))
    clicks = lambda: sum(line == "probe go Click" for line in harness.lines)
    check(harness.wait_until(lambda: clicks() == sum(taps)),
          "%d taps, %d clicks reached the button (seed %d)" % (sum(taps), clicks(), seed))
    client = harness.connect()
    check(client.request({"op": "id_mounted"})["ok"], "the server after the sessions")
    client.close()
    harness.close()
    print("sessions took %.1f s" % (time.monotonic() - started))


if __name__ == "__main__":
    sys.argv.insert(2, "clients")
    run_modes({"clients": clients})

#!/usr/bin/python3
"""Drives orv-script-harness over its loopback script server, as a script
client would: one JSON request per line, one response line each.

    drive_harness.py <harness> session|soak|stall|quit

Every mode starts its own harness on a free 127.0.0.1 port and ends it by
closing its stdin; any failed check exits non-zero with the reason."""

import base64
import json
import os
import socket
import struct
import subprocess
import sys
import threading
import time

TOKEN = "harness-token-0123456789"
HOST = "127.0.0.1"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


# Sockets bound (with SO_REUSEADDR, never listening) to the ports handed out,
# for the life of the driver: no other bind takes those ports, yet the script
# server, binding with SO_REUSEADDR too, can listen on them. A port merely
# released could go to a server of a test running beside this one first.
_reserved = []


def free_port():
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((HOST, 0))
    _reserved.append(s)
    return s.getsockname()[1]


def connect(port, token=TOKEN):
    """A client on the script server at `port`, once it listens (10 s at most)."""
    deadline = time.monotonic() + 10
    while True:
        try:
            return Client(socket.create_connection((HOST, port), timeout=20), token)
        except OSError:
            check(time.monotonic() < deadline, "the script server never listened")
            time.sleep(0.05)


PNG_MAGIC = b"\x89PNG\r\n\x1a\n"


def png_of(answer):
    """The PNG a screenshot answer carries, with its width and height."""
    png = base64.b64decode(answer["png_base64"], validate=True)
    check(png.startswith(PNG_MAGIC), "the screenshot is not a PNG")
    width, height = struct.unpack(">II", png[16:24])
    return png, width, height


def run_modes(modes):
    """Runs the mode named by the second argument on the program named by the
    first; a failed check prints its reason and exits non-zero."""
    try:
        modes[sys.argv[2]](sys.argv[1])
    except AssertionError as failure:
        print("FAILED:", failure)
        Harness.print_outputs()
        sys.exit(1)
    except Exception:
        # A fault on the far side mostly shows here as a closed socket or an
        # answer that does not parse: what the harness printed tells why.
        Harness.print_outputs()
        raise
    print("passed")


class Harness:
    # Every harness started, whose output a failed check prints: a fault on
    # the far side (a sanitizer's report, say) shows only there.
    started = []

    def __init__(self, program, extra_env=None):
        self.port = free_port()
        env = {"ORVSCRIPT_PORT": str(self.port), "ORVSCRIPT_TOKEN": TOKEN, "PATH": "/usr/bin:/bin"}
        env.update(extra_env or {})
        self.process = subprocess.Popen([program, "60"], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = []
        self.ready = threading.Event()
        Harness.started.append(self)
        threading.Thread(target=self._collect, daemon=True).start()
        check(self.ready.wait(10), "the harness never said ready")

    @staticmethod
    def print_outputs():
        for harness in Harness.started:
            print("--- the harness printed:")
            for line in harness.lines[-60:]:
                print(line)

    def _collect(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))
            if line.strip() == "ready":
                self.ready.set()

    def connect(self):
        return connect(self.port)

    def wait_until(self, holds, secs=10):
        """Whether `holds()` came true within `secs`. The harness's output is
        read on a thread of its own, so a line may arrive after what it caused:
        checks of `lines` wait for it here."""
        deadline = time.monotonic() + secs
        while not holds():
            if time.monotonic() >= deadline:
                return False
            time.sleep(0.01)
        return True

    def wait_for_line(self, line, secs=10):
        """Whether the harness printed `line` within `secs`."""
        return self.wait_until(lambda: line in self.lines, secs)

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("the harness did not end after stdin closed")
        check(self.process.returncode == 0, "the harness ended with %s" % self.process.returncode)


class Client:
    def __init__(self, sock, token=TOKEN):
        self.sock = sock
        self.token = token
        self.buffer = b""

    def send_line(self, text):
        self.sock.sendall(text.encode() + b"\n")

    def request(self, step):
        self.send_line(json.dumps({"token": self.token, "step": step}))
        return self.read_json()

    def step(self, step):
        """Runs a step that must succeed; answers its answer."""
        answer = self.request(step)
        check(answer["ok"], "%s answered %s" % (step, answer))
        return answer

    def close_main_window(self):
        """Closes the main window, which ends the program: the process may be
        gone before the answer is written, so a connection that closes without
        one is no failure (the caller checks how the program ended)."""
        self.send_line(json.dumps({"token": self.token, "step": {"op": "close_window"}}))
        try:
            line = self.read_line()
        except ConnectionResetError:
            return
        if line is not None:
            answer = json.loads(line)
            check(answer["ok"], "close_window answered %s" % answer)

    def read_line(self):
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def read_json(self):
        line = self.read_line()
        check(line is not None, "the connection closed before an answer")
        return json.loads(line)

    def closed_by_server(self):
        self.sock.settimeout(5)
        try:
            return self.sock.recv(1) == b""
        except ConnectionResetError:
            return True

    def close(self):
        self.sock.close()


def session(program):
    harness = Harness(program)
    client = harness.connect()
    sequence = 0  # every request the runner takes gets the next number

    client.send_line("")
    answer = client.read_json()
    check(answer["ok"] is False and answer["error"].startswith("bad request: ")
          and answer["error"].endswith(" at line 1 column 0"), "empty line: %s" % answer)

    # The label comes 300 ms after the navigate began: however late the
    # navigate's answer reaches us, the wait_for's answer cannot come sooner.
    navigated = time.monotonic()
    check(client.request({"op": "navigate", "route": "late"})["ok"], "navigate late")
    sequence += 1
    started = time.monotonic()
    answer = client.request({"op": "wait_for", "id": "late"})
    waited = time.monotonic() - started
    since_navigate = time.monotonic() - navigated
    sequence += 1
    check(answer["ok"], "wait_for late: %s" % answer)
    check(since_navigate >= 0.29, "wait_for found an element added 300 ms late after %.2f s" % since_navigate)
    check(waited < 3, "wait_for took %.2f s for an element added 300 ms late" % waited)
    check(answer["id_evidence"] == [{"family": "late", "class": "observed"}], "evidence: %s" % answer)

    answer = client.request({"op": "assert_route", "route": "late"})
    sequence += 1
    check(answer["ok"], "assert_route after navigate: %s" % answer)

    # A definite failure is answered at once, never retried to the deadline.
    started = time.monotonic()
    answer = client.request({"op": "pointer", "kind": "pen"})
    waited = time.monotonic() - started
    sequence += 1
    check(answer["ok"] is False and answer["retryable"] is False, "pointer pen: %s" % answer)
    check(waited < 2, "a definite failure was answered after %.2f s" % waited)

    answer = client.request({"op": "screenshot", "name": "first", "in_process": True})
    check(answer["ok"] and answer["capture_revision"] == sequence,
          "screenshot revision %s, expected %d" % (answer.get("capture_revision"), sequence))
    sequence += 1
    _, width, height = png_of(answer)
    check((width, height) == (64, 48), "PNG is %dx%d" % (width, height))

    watched = time.monotonic()
    client.send_line(json.dumps({"token": TOKEN, "step": {"op": "memory_watch", "interval_ms": 250}}))
    first = client.read_json()
    check("memory_sample" in first and first["memory_sample"]["metric"] == "working_set",
          "first line after memory_watch: %s" % first)
    check(client.read_json() == {"ok": True, "retryable": False, "screenshot_unsupported": False},
          "memory_watch answer")
    # Two samples of the interval's own, read as they come (a loaded machine
    # may send them late), and no sooner than the interval allows.
    for _ in range(2):
        sample = client.read_json()
        check("memory_sample" in sample, "a line of the watch: %s" % sample)
    watching = time.monotonic() - watched
    check(watching >= 0.49, "two samples at 250 ms within %.2f s" % watching)
    client.send_line(json.dumps({"token": TOKEN, "step": {"op": "memory_watch", "interval_ms": 0}}))
    samples = 0
    while True:
        answer = client.read_json()
        if "memory_sample" not in answer:
            break
        samples += 1
    check(answer == {"ok": True, "retryable": False, "screenshot_unsupported": False}, "stop answer: %s" % answer)
    check(samples >= 1, "no last sample when the watch stopped")

    answer = client.request({"op": "id_mounted"})
    check(answer["ok"] and answer["data"] == [
        "field", "go", "greeting", "late", "list", "list-row-0", "list-row-0-title", "list-row-1",
        "list-row-1-title", "list-row-2", "list-row-2-title", "password", "picker", "web", "zone", "zone-label"],
        "id_mounted: %s" % answer)

    client.send_line(json.dumps({"token": "not-the-token-at-all", "step": {"op": "id_mounted"}}))
    check(client.read_line() == '{"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false}',
          "bad token answer")
    check(client.closed_by_server(), "the connection stayed open after a bad token")
    client.close()

    # The token is checked before the step is read: a stranger learns
    # nothing of what the server would make of its step.
    client = harness.connect()
    client.send_line(json.dumps({"token": "not-the-token-at-all", "step": {"op": "fly"}}))
    check(client.read_line() == '{"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false}',
          "bad token answer before reading the step")
    client.close()

    client = harness.connect()
    check(client.request({"op": "id_catalog"})["ok"], "a new client after a bad token")
    catalogue = client.request({"op": "tests"})
    check(catalogue["ok"] and len(catalogue["data"]) == 3, "the harness's tests listed: %s" % catalogue)
    client.close()
    harness.close()


def soak(program):
    harness = Harness(program)
    client = harness.connect()
    malformed = ["{", "nope", '{"token":1}', "[]", '{"token":"%s","step":' % TOKEN, "\x01", '"just text"',
                 '[1,2,3]', '{"step":{"op":"id_mounted"}}', '{"token":"%s","step":{"op":"fly"}}' % TOKEN]
    for _ in range(20):
        batch = [malformed[i % len(malformed)] for i in range(500)]
        client.sock.sendall(("\n".join(batch) + "\n").encode())
        for _ in batch:
            answer = client.read_json()
            check(answer["ok"] is False and answer["error"].startswith("bad request: "), "soak: %s" % answer)
    check(client.request({"op": "id_mounted"})["ok"], "a good request after 10,000 bad ones")

    client.send_line("[" * 200000)
    answer = client.read_json()
    check("recursion limit exceeded" in answer["error"], "deep nesting: %s" % answer)
    client.close()

    big = harness.connect()
    try:
        big.sock.sendall(b"x" * (2 << 20) + b"\n")
        answer = big.read_line()
        check(answer is None or "line too long" in answer, "2 MiB line: %s" % answer)
    except (BrokenPipeError, ConnectionResetError):
        pass  # the server stopped reading at the cap and closed
    big.close()

    for i in range(100):
        dropped = socket.create_connection((HOST, harness.port))
        if i % 2:
            dropped.sendall(b'{"token":"%s"' % TOKEN.encode())
        dropped.close()

    # One client at a time: a second one's request waits until the first,
    # served on meanwhile, has gone.
    first = harness.connect()
    check(first.request({"op": "id_mounted"})["ok"], "the first client")
    second = harness.connect()
    second.send_line(json.dumps({"token": TOKEN, "step": {"op": "id_mounted"}}))
    check(first.request({"op": "id_mounted"})["ok"], "the first client while a second waits")
    first.close()
    check(second.read_json()["ok"], "the second client once the first had gone")
    second.close()

    # A step that outlives its client: its answer has nowhere to go, and the
    # next client is served once the step has run its course.
    gone = harness.connect()
    gone.send_line(json.dumps({"token": TOKEN, "step": {"op": "wait_for", "id": "never", "timeout_secs": 1}}))
    gone.close()
    client = harness.connect()
    answer = client.request({"op": "id_mounted"})
    check(answer["ok"], "the request after a client that left mid-step: %s" % answer)
    client.close()

    silent = harness.connect()
    started = time.monotonic()
    client = harness.connect()
    answer = client.request({"op": "id_mounted"})
    waited = time.monotonic() - started
    check(answer["ok"], "the request after a silent client: %s" % answer)
    check(waited < 8, "the silent client held the server for %.1f s" % waited)
    check(silent.closed_by_server(), "the silent client was never dropped")
    silent.close()
    client.close()
    harness.close()


def stall(program):
    harness = Harness(program, {"ORV_SCRIPT_MAIN_TIMEOUT_SECS": "2"})
    client = harness.connect()
    check(client.request({"op": "navigate", "route": "stall"})["ok"], "navigate stall")
    # The UI thread sleeps for 10 s from "stalling" on; a loaded machine may
    # start it late, so the next step waits for it rather than for a time.
    check(harness.wait_for_line("stalling"), "the UI thread never stalled")
    started = time.monotonic()
    answer = client.request({"op": "navigate", "route": "home"})
    waited = time.monotonic() - started
    check(answer == {"ok": False, "error": "main thread did not respond within 5s — raise "
                     "ORV_SCRIPT_MAIN_TIMEOUT_SECS if this machine is just slow", "retryable": False,
                     "screenshot_unsupported": False, "main_thread_stalled": True}, "stalled answer: %s" % answer)
    check(4.5 <= waited < 9.5, "the stalled answer came after %.1f s" % waited)
    # Ask again once the UI thread is free: the cancelled navigate never ran.
    check(harness.wait_for_line("stall over", 15), "the UI thread never woke")
    answer = client.request({"op": "assert_route", "route": "stall"})
    check(answer["ok"], "the cancelled step ran after all: %s" % answer)
    client.close()
    harness.close()


def quit_mid_step(program):
    """The program ends while a client is in the middle of a step that would
    hold its connection for 20 s, with a memory watch writing beside it: the
    end waits for neither, and the client sees its connection end."""
    harness = Harness(program)
    client = harness.connect()
    client.send_line(json.dumps({"token": TOKEN, "step": {"op": "memory_watch", "interval_ms": 100}}))
    check("memory_sample" in client.read_json(), "the watch's first sample")
    check(client.read_json()["ok"], "memory_watch answer")
    # Sent together: once the first is answered the server holds the second,
    # read with it, and takes it up at once.
    client.sock.sendall((json.dumps({"token": TOKEN, "step": {"op": "id_mounted"}}) + "\n" +
                         json.dumps({"token": TOKEN, "step": {"op": "wait_for", "id": "never", "timeout_secs": 20}})
                         + "\n").encode())
    while True:
        answer = client.read_json()
        if "memory_sample" not in answer:
            break
    check(answer["ok"] and "go" in answer["data"], "id_mounted: %s" % answer)
    harness.close()
    try:
        while client.read_line() is not None:
            pass
    except ConnectionResetError:
        pass
    except socket.timeout:
        raise AssertionError("the connection outlived the program")
    client.close()


if __name__ == "__main__":
    run_modes({"session": session, "soak": soak, "stall": stall, "quit": quit_mid_step})

#!/usr/bin/python3
"""Drives orv-script-harness's input steps over its script server and
checks what the harness's probes print, line for line.

    drive_input_steps.py <harness>"""

import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_harness import Harness, check  # noqa: E402


class Session:
    def __init__(self, program):
        self.harness = Harness(program)
        self.client = self.harness.connect()

    def expect_printed(self, step, prefix, expected):
        """Runs one step, then checks the harness printed exactly `expected`
        among its lines starting with `prefix` (stdout is read on another
        thread, so the lines may trail the answer a little)."""
        start = len(self.harness.lines)
        answer = self.client.request(step)
        check(answer["ok"], "%s: %s" % (step, answer))
        seen = lambda: [line for line in self.harness.lines[start:] if line.startswith(prefix)]
        self.harness.wait_until(lambda: len(seen()) >= len(expected), 5)
        time.sleep(0.05)  # anything extra would show by now
        check(seen() == expected, "%s printed %s, expected %s" % (step, seen(), expected))
        return seen()

    def fails(self, step, error, retryable):
        answer = self.client.request(step)
        check(answer["ok"] is False and answer["error"] == error and answer["retryable"] is retryable,
              "%s answered %s, expected %r retryable=%s" % (step, answer, error, retryable))

    def close(self):
        self.client.close()
        self.harness.close()


def pointer_and_gestures(s):
    s.expect_printed({"op": "tap", "id": "go", "repeat": 3}, "probe go ",
                     ["probe go Click", "probe go Tap(60, 16)"] * 3)
    s.expect_printed({"op": "drag", "id": "go", "from": [0, 0], "to": [100, 50], "steps": 4}, "probe go ",
                     ["probe go Drag(0, 0; 0, 0; 0)", "probe go Drag(25, 12.5; 25, 12.5; 1)",
                      "probe go Drag(50, 25; 50, 25; 1)", "probe go Drag(75, 37.5; 75, 37.5; 1)",
                      "probe go Drag(100, 50; 100, 50; 1)", "probe go Drag(100, 50; 100, 50; 2)"])
    s.expect_printed({"op": "pinch", "id": "go", "scale": 2}, "probe go ",
                     ["probe go Pinch(%s; 60, 16; %d)" % scale_phase
                      for scale_phase in [("1", 0), ("1.25", 1), ("1.5", 1), ("1.75", 1), ("2", 1), ("2", 2)]])

    s.fails({"op": "tap", "id": "go", "repeat": 1001}, "tap: repeat above 1000", False)
    s.fails({"op": "drag", "id": "go", "from": [0, 0], "to": [1, 1], "steps": 10001}, "drag: steps above 10000", False)
    s.fails({"op": "scroll_to", "id": "go", "edge": "Top"},
            'scroll_to: unknown edge "Top" (top|bottom|leading|trailing)', False)


def drop(s):
    path = "/tmp/orv drop/100% #1.txt"
    lines = s.expect_printed({"op": "drop", "id": "zone-label", "files": [path, "/tmp/b"]}, "drop zone ",
                             ["drop zone 80.000000 10.000000 file:///tmp/orv%20drop/100%25%20%231.txt file:///tmp/b"])
    fields = lines[0].split(" ")
    check(float(fields[2]) == 80 and float(fields[3]) == 10, "at the label's centre: %s" % lines[0])
    check([urllib.parse.unquote(urllib.parse.urlparse(uri).path) for uri in fields[4:]] == [path, "/tmp/b"],
          "paths arrive intact: %s" % lines[0])
    s.fails({"op": "drop", "id": "go", "files": ["/x"]}, '"go" has no drop target', True)


def keys_text_values(s):
    # Ctrl makes "a" a shortcut: no text, modifiers 2 (primary).
    s.expect_printed({"op": "key", "id": "field", "key": "a", "modifiers": ["ctrl"]}, "probe field ",
                     ["probe field Key(none; %d; 0; 2)" % (ord("a") << 32)])
    s.expect_printed({"op": "input", "id": "field", "text": "unused", "key": "trip-summary",
                      "args": {"name": "Ann", "count": 3}}, "probe field ",
                     ['probe field TextChanged("\u2068Ann\u2069 has \u20683\u2069 trips")'])
    s.fails({"op": "select", "id": "picker", "index": 3}, 'select "picker": index 3 is out of range for 3 options',
            False)
    s.expect_printed({"op": "select", "id": "picker", "index": 2}, "probe picker ", ["probe picker Selected(2)"])


def rows_menus_toolbar(s):
    s.fails({"op": "reorder", "id": "list", "from": 0, "to": 5}, 'reorder "list" 0->5: row index out of bounds', False)
    s.expect_printed({"op": "reorder", "id": "list", "from": 0, "to": 2}, "list moved", ["list moved 0 2"])
    s.fails({"op": "menu", "item": "Find"},
            'menu: "Find" is ambiguous \u2014 disambiguate with path: ["Edit", "View"]', False)
    s.expect_printed({"op": "menu", "item": "Find", "path": ["View"]}, "menu ", ["menu view find"])
    # The label in the list's middle row has no menu of its own: its row's is used.
    s.expect_printed({"op": "context_menu", "id": "list-row-1-title", "item": "Open"}, "row menu",
                     ["row menu open"])
    s.fails({"op": "context_menu", "id": "list-row-0-title", "item": "Open"},
            'context_menu "list-row-0-title": the element has no menu', True)
    s.fails({"op": "toolbar", "item": "seg", "index": 3}, 'toolbar: "seg" has 3 segments, asked for 3', False)
    s.expect_printed({"op": "toolbar", "item": "seg", "index": 1}, "toolbar ", ["toolbar seg event 3"])
    s.expect_printed({"op": "toolbar", "item": "tb-toggle", "on": True}, "toolbar ", ["toolbar tb-toggle event 2"])


def web_eval(s):
    started = time.monotonic()
    answer = s.client.request({"op": "web_eval", "id": "web", "script": "finish()", "text": "done"})
    waited = time.monotonic() - started
    check(answer["ok"], "web_eval: %s" % answer)
    check(0.25 <= waited < 3, "the late answer took %.2f s" % waited)
    # The harness's output is read on a thread of its own: wait for the line.
    check(s.harness.wait_for_line("web engine runs finish()"), "the script was never sent")
    s.fails({"op": "web_eval", "id": "go", "script": "1"},
            'web_eval "go": not a web view (or no webview piece registered an evaluator)', False)
    # Counted after a later step, by whose answer a second send would mostly
    # have printed (the output is read on a thread of its own, which may lag).
    check(s.harness.lines.count("web engine runs finish()") == 1, "the script was sent once")


if __name__ == "__main__":
    session = Session(sys.argv[1])
    try:
        for part in (pointer_and_gestures, drop, keys_text_values, rows_menus_toolbar, web_eval):
            part(session)
        session.close()
    except AssertionError as failure:
        print("FAILED:", failure)
        sys.exit(1)
    print("passed")

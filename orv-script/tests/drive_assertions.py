#!/usr/bin/python3
"""Drives orv-script-harness through the assertion, focus, size-class and
presentation steps, over its loopback script server.

    drive_assertions.py <harness> pixels|texts|native|size|prompt

Each mode starts its own harness with the switches it needs (see the
harness's assertion_screen.hpp); any failed check exits non-zero."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drive_harness import Harness, check, run_modes  # noqa: E402

SCREEN = {"ORV_HARNESS_ASSERTIONS": "1"}


def expect(client, step, ok, error=None, data=None, retryable=None):
    answer = client.request(step)
    check(answer["ok"] == ok, "%s: %s" % (step, answer))
    check(answer.get("error") == error, "%s: error %r" % (step["op"], answer.get("error")))
    check(answer.get("data") == data, "%s: data %r" % (step["op"], answer.get("data")))
    if retryable is not None:
        check(answer["retryable"] == retryable, "%s: retryable %s" % (step["op"], answer["retryable"]))
    return answer


def session(program, env, body):
    harness = Harness(program, env)
    client = harness.connect()
    try:
        body(client, harness)
    finally:
        client.close()
        harness.close()


def pixels(program):
    def body(client, _):
        expect(client, {"op": "sample_pixel", "id": "swatch", "x": 0.5, "y": 0.5, "color": "#ff0000"}, True)
        started = time.monotonic()
        expect(client, {"op": "sample_pixel", "id": "swatch", "x": 0.5, "y": 0.5, "color": "#000000",
                        "tolerance": 200}, False, '"swatch" at (0.5, 0.5): #fa0000 ≠ #000000', retryable=True)
        check(time.monotonic() - started > 4, "a pixel mismatch is retried until the deadline")
        expect(client, {"op": "sample_pixel", "id": "swatch", "x": 0.5, "y": 0.5, "color": "ff0000"}, False,
               'sample_pixel: "ff0000" is not #rrggbb', retryable=False)
    session(program, SCREEN, body)

    def unsupported(client, _):
        expect(client, {"op": "sample_pixel", "id": "nowhere", "x": 0.5, "y": 0.5, "color": "#123456"}, True,
               data={"unread": ["pixel"]})
    session(program, dict(SCREEN, ORV_HARNESS_NO_SNAPSHOTS="1"), unsupported)


def texts(program):
    def body(client, _):
        expect(client, {"op": "assert_text", "id": "greeting", "text": "Hello"}, True)
        expect(client, {"op": "assert_text", "id": "greeting", "text": "Hi", "timeout_secs": 0.5}, False,
               '"greeting": expected "Hi", found "Hello"', retryable=True)
        expect(client, {"op": "assert_frame", "id": "wide", "width": 200}, False,
               '"wide": Orv width 201.5 ≠ 200', retryable=True)
        expect(client, {"op": "assert_frame", "id": "wide", "width": 201}, True, data={"unread": ["frame"]})
        expect(client, {"op": "assert_visible", "id": "swatch"}, True)
        expect(client, {"op": "assert_missing", "id": "nowhere"}, True)
    session(program, SCREEN, body)


def native(program):
    def body(client, _):
        expect(client, {"op": "assert_native", "id": "switch", "checked": True}, True)
        expect(client, {"op": "a11y_audit", "id": "go"}, False, 'a11y_audit: go: native identifier None ≠ "go"',
               retryable=False)
        expect(client, {"op": "a11y_audit", "id": "switch"}, True)
        # This toolkit never reports focus: after ten checks the step says
        # so instead of claiming focus arrived.
        started = time.monotonic()
        expect(client, {"op": "focus", "id": "switch"}, True, data={"unread": ["focused"]})
        check(time.monotonic() - started > 0.9, "the focus step waited for ten checks")
        expect(client, {"op": "assert_focused", "id": "switch", "focused": False}, True)
    session(program, SCREEN, body)

    def withheld(client, _):
        expect(client, {"op": "assert_native", "id": "switch", "checked": True}, True,
               data={"unread": ["checked"]})
    session(program, dict(SCREEN, ORV_HARNESS_WITHHOLD="checked"), withheld)


def size(program):
    def body(client, _):
        expect(client, {"op": "assert_text", "id": "size", "text": "Medium Medium"}, True)
        expect(client, {"op": "size_class", "width": "compact"}, True)
        expect(client, {"op": "assert_text", "id": "size", "text": "Compact Expanded"}, True)
        expect(client, {"op": "size_class", "width": "xl"}, False,
               'size_class: unknown width "xl" (auto|compact|medium|expanded|large|extra-large)', retryable=False)
        expect(client, {"op": "size_class", "width": "auto"}, True)
        expect(client, {"op": "assert_text", "id": "size", "text": "Medium Medium"}, True)
        expect(client, {"op": "resize", "width": 1024, "height": 768}, False,
               "resize to 1024x768 wants width Expanded, window reports Some(SizeClass { width: Medium, height: "
               "Medium }) (a width within a few points of a breakpoint can fall the other side of it once "
               "safe-area insets come out — aim for mid-bucket)", retryable=True)
        expect(client, {"op": "size_class", "width": "large"}, True)
        expect(client, {"op": "resize", "width": 700, "height": 600}, True)
        expect(client, {"op": "assert_text", "id": "size", "text": "Medium Medium"}, True)
    session(program, dict(SCREEN, ORV_HARNESS_WINDOW="800x600"), body)

    # Sizes that are no window: the default size, or the largest side.
    for text, classes in (("nanxnan", "Compact Medium"), ("-5x600", "Compact Medium"),
                          ("1e9x1e9", "ExtraLarge Expanded")):
        def odd(client, _, classes=classes):
            expect(client, {"op": "assert_text", "id": "size", "text": classes}, True)
            expect(client, {"op": "sample_pixel", "id": "swatch", "x": 0.5, "y": 0.5, "color": "#ff0000"}, True)
        session(program, dict(SCREEN, ORV_HARNESS_WINDOW=text), odd)


def prompt(program):
    def body(client, harness):
        expect(client, {"op": "assert_presented", "title": "Trip name"}, True)
        expect(client, {"op": "respond", "text": "Lisbon"}, True)
        expect(client, {"op": "assert_not_presented"}, True)
        # The answer wakes the application's task, which runs on a later turn.
        check(harness.wait_for_line("prompt answered: text Lisbon"), "the application got the answer: %s" % harness.lines)
    session(program, {"ORV_HARNESS_PROMPT": "1", "ORV_TEST_DIALOGS": "scripted"}, body)


if __name__ == "__main__":
    run_modes({"pixels": pixels, "texts": texts, "native": native, "size": size, "prompt": prompt})

#!/usr/bin/python3
"""Records a session of Orv Travel (ORV_RECORD) driven over its script
server, headless, reads the recorded script back with an independent YAML
reader, replays it on a fresh start and compares where both runs end: the
window's picture and the automation tree (the mounted element ids, and the
text each element shows).

    record_travel.py <orv-travel> <fonts.conf> <folder>

The session plans a trip: it picks a city, names the trip (typed a letter
at a time), sets the stay, the class and the trip type, scrolls, saves, and
waits for the saved trip, then shows it in Japanese. Any failed check exits non-zero with the reason;
the pictures of both runs are left in <folder>."""

import json
import os
import re
import subprocess
import sys

import yaml

# The script client the automation server's own tests use.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "orv-script", "tests"))
from drive_harness import check, connect, free_port, png_of  # noqa: E402
from runtime_folder import runtime_folder  # noqa: E402

TOKEN = "travel-record-token-0123456789"
# Typed as the trip's name: quotes, a backslash, a comment sign, a colon and
# letters beyond ASCII, which the script must keep as they are.
NAME = "Spring in Paris: \"été\" \\ #1 東京"
# A text no element shows: asserting it answers with the text shown.
PROBE = "\u2400 never shown \u2400"
JAPANESE = 3  # the language picker's entries: en-US, fr, de, ja, zh-CN, ko, ar


class Run:
    """Orv Travel started headless on its own folders, with a script client."""

    def __init__(self, program, fonts, folder, name, extra_env=None):
        self.folder = os.path.join(folder, name)
        os.makedirs(self.folder, exist_ok=True)
        port = free_port()
        app_id = "org.orv.travel.record-test-%d-%s" % (os.getpid(), name)
        # The single-instance socket and lock go with the run, not to the shared folder.
        self.runtime = runtime_folder(app_id)
        env = {"PATH": "/usr/bin:/bin", "ORVSCRIPT_PORT": str(port), "ORVSCRIPT_TOKEN": TOKEN,
               "ORV_DISPLAY_DRIVER": "headless", "FONTCONFIG_FILE": fonts, "ORV_LOCALE": "en", "ORV_LOG": "warn",
               "ORV_DATA_DIR": self.folder, "ORV_PREFS_DIR": self.folder, "ORV_CACHE_DIR": self.folder,
               "ORV_APP_ID": app_id,
               "XDG_RUNTIME_DIR": self.runtime.name}
        env.update({key: value for key, value in os.environ.items()
                    if key in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS")})
        env.update(extra_env or {})
        self.process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True)
        self.client = connect(port, TOKEN)

    def step(self, step):
        return self.client.step(step)

    def state(self, picture):
        """What the window ends on: its picture (also written to `picture`)
        and, for each element id on show, the text the element shows. (The
        ids ever mounted include those of elements gone since, such as a
        map's readiness sign, whose coming depends on how long a screen was
        shown.)"""
        self.step({"op": "wait_idle"})
        png, _, _ = png_of(self.step({"op": "screenshot", "name": os.path.basename(picture)}))
        with open(picture, "wb") as out:
            out.write(png)
        tree = {}
        for element in self.step({"op": "id_mounted"})["data"]:
            answer = self.client.request({"op": "assert_text", "id": element, "text": PROBE, "timeout_secs": 0.05})
            check(not answer["ok"], "%s shows the probe text" % element)
            if not answer["error"].startswith("no element "):
                tree[element] = re.sub(r"^.*?, found ", "", answer["error"])
        return png, tree

    def close(self):
        self.client.close_main_window()
        try:
            out, _ = self.process.communicate(timeout=10)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.communicate()
            self.runtime.cleanup()
        check(self.process.returncode == 0, "the program ended with %s:\n%s" % (self.process.returncode, out))


def session(run):
    """A user planning and saving a trip to New York."""
    run.step({"op": "wait_for", "id": "home_screen"})
    run.step({"op": "scroll_to", "id": "home_screen", "edge": "bottom"})
    run.step({"op": "scroll_to", "id": "home_screen", "edge": "top"})
    run.step({"op": "select", "id": "nav_menu", "index": 1})  # Paris, from the sidebar
    run.step({"op": "wait_for", "id": "trip_title"})
    run.step({"op": "wait_idle"})
    run.step({"op": "navigate", "route": "city-2"})
    run.step({"op": "wait_for", "id": "trip_name"})
    for typed in ("S", "Sp", "Spring in Par", NAME):
        run.step({"op": "input", "id": "trip_name", "text": typed})
    run.step({"op": "tap", "id": "stepper_increment:travelers_stepper"})
    run.step({"op": "set_value", "id": "stay_slider", "value": 9})
    run.step({"op": "select", "id": "ticket_picker", "index": 2})
    run.step({"op": "toggle", "id": "round_trip_toggle", "value": False})
    run.step({"op": "tap", "id": "save_trip"})
    run.step({"op": "wait_for", "id": "saved_name"})
    run.step({"op": "assert_route", "route": "trip"})
    # Then in Japanese.
    run.step({"op": "navigate", "route": "settings"})
    run.step({"op": "select", "id": "language_picker", "index": JAPANESE})
    run.step({"op": "navigate", "route": "trip"})
    run.step({"op": "assert_text", "id": "saved_trip_type", "text": "片道"})


def main(program, fonts, folder):
    os.makedirs(folder, exist_ok=True)
    script = os.path.join(folder, "flow.yaml")
    if os.path.exists(script):
        os.remove(script)

    recorded = Run(program, fonts, folder, "recorded", {"ORV_RECORD": script})
    session(recorded)
    recorded_png, recorded_tree = recorded.state(os.path.join(folder, "recorded.png"))
    with open(script, encoding="utf-8") as f:
        text = f.read()
    recorded.close()

    check(recorded_tree.get("saved_name") == json.dumps(NAME, ensure_ascii=False) and
          recorded_tree.get("saved_travelers") == '"旅行者: 3人"', "the saved trip: %s" % recorded_tree)
    flow = yaml.safe_load(text)["flow"]
    # The save navigates to the saved trip: the tap stays, before that route.
    saves = [i for i, entry in enumerate(flow) if entry.get("tap", {}).get("id") == "save_trip"]
    check(len(saves) == 1 and flow[saves[0] + 1] == {"navigate": {"route": "settings"}}, "the save:\n%s" % text)

    replay = Run(program, fonts, folder, "replayed")
    replay.step({"op": "wait_for", "id": "home_screen"})
    for entry in flow:
        ((op, members),) = entry.items()
        replay.step(dict(members or {}, op=op))
    replayed_png, replayed_tree = replay.state(os.path.join(folder, "replayed.png"))
    replay.close()

    check(replayed_tree == recorded_tree, "the replay ends on another tree:\n%s\nrecorded:\n%s\nthe script:\n%s"
          % (replayed_tree, recorded_tree, text))
    check(replayed_png == recorded_png, "the replay ends on another picture (both in %s); the script:\n%s"
          % (folder, text))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    try:
        main(*sys.argv[1:])
    except (AssertionError, OSError, ValueError, KeyError, subprocess.TimeoutExpired) as error:
        sys.exit("record_travel: %s" % error)

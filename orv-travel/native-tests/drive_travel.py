#!/usr/bin/python3
"""Drives Orv Travel over its loopback script server, as a script client
would: one JSON request per line, one response line each.

    drive_travel.py <orv-travel> <fonts.conf> <folder>

Starts the program headless on a free 127.0.0.1 port, checks its element-ID
catalogue (70 families, no locations), saves a trip to Tokyo for a count of
travellers typed into its field, checks the saved texts in English,
switches the language to Japanese and
checks them again, writes a screenshot to <folder>/saved_trip.png, then
closes the window and expects a clean exit. Any failed check exits non-zero
with the reason."""

import os
import subprocess
import sys

# The script client the automation server's own tests use.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "orv-script", "tests"))
from drive_harness import check, connect, free_port, png_of  # noqa: E402
from runtime_folder import instance_socket, runtime_folder  # noqa: E402

TOKEN = "travel-token-0123456789abcdef"
JAPANESE = 3  # the language picker's entries: en-US, fr, de, ja, zh-CN, ko, ar


def saved_texts_are(client, texts):
    for element, text in texts.items():
        client.step({"op": "assert_text", "id": element, "text": text, "timeout_secs": 5})


def main(program, fonts, folder):
    app_id = "org.orv.travel.script-test-%d" % os.getpid()
    with runtime_folder(app_id) as runtime:
        drive(program, fonts, folder, app_id, runtime)


def drive(program, fonts, folder, app_id, runtime):
    os.makedirs(folder, exist_ok=True)
    port = free_port()
    env = {"PATH": "/usr/bin:/bin", "ORVSCRIPT_PORT": str(port), "ORVSCRIPT_TOKEN": TOKEN,
           "ORV_DISPLAY_DRIVER": "headless", "FONTCONFIG_FILE": fonts, "ORV_LOCALE": "en", "ORV_LOG": "info",
           "ORV_DATA_DIR": os.path.abspath(folder), "ORV_APP_ID": app_id,
           # The single-instance socket and lock go with the run, not to the shared folder.
           "XDG_RUNTIME_DIR": runtime}
    # The sanitizers' settings of this run reach the program too.
    env.update({name: value for name, value in os.environ.items()
                if name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS")})
    process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        client = connect(port, TOKEN)
        check(os.path.exists(instance_socket(runtime, app_id)), "no instance socket in the run's own folder")
        declarations = client.step({"op": "id_catalog"})["data"]["declarations"]
        check(len(declarations) == 70 and not any(d["locations"] for d in declarations),
              "the element-ID catalogue: %s" % declarations)
        client.step({"op": "navigate", "route": "city-1"})
        client.step({"op": "wait_for", "id": "save_trip"})
        # A count typed into the travellers field, as a recorded script
        # replays it, is the count the tap on save saves.
        client.step({"op": "input", "id": "travelers_stepper", "text": "6"})
        client.step({"op": "tap", "id": "save_trip"})
        client.step({"op": "assert_route", "route": "trip"})
        saved_texts_are(client, {"saved_city": "Tokyo", "saved_trip_type": "Round-trip",
                                 "saved_travelers": "Travelers: 6"})
        wrong = client.request({"op": "assert_text", "id": "saved_city", "text": "Paris", "timeout_secs": 0.2})
        check(not wrong["ok"], "a wrong city passed: %s" % wrong)

        client.step({"op": "navigate", "route": "settings"})
        client.step({"op": "select", "id": "language_picker", "index": JAPANESE})
        client.step({"op": "navigate", "route": "trip"})
        saved_texts_are(client, {"saved_city": "東京", "saved_trip_type": "往復"})

        png, width, height = png_of(client.step({"op": "screenshot", "name": "saved_trip"}))
        check((width, height) == (1040, 860), "the screenshot is %dx%d" % (width, height))
        with open(os.path.join(folder, "saved_trip.png"), "wb") as out:
            out.write(png)

        client.close_main_window()
        out, _ = process.communicate(timeout=10)
    finally:
        if process.poll() is None:
            process.kill()
            process.communicate()
    check(process.returncode == 0, "the program ended with %s:\n%s" % (process.returncode, out))
    check(out.count("Clean exit for Orv Travel") == 1, "not one termination summary:\n%s" % out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    try:
        main(*sys.argv[1:])
    except (AssertionError, OSError, ValueError, KeyError, subprocess.TimeoutExpired) as error:
        sys.exit("drive_travel: %s" % error)

"""The private runtime folder (XDG_RUNTIME_DIR) of a program a driver
starts: its single-instance socket and lock go there, and go with the
folder, instead of staying behind in the user's shared one. The socket's
path must fit a Unix socket address, or the program passes the folder over
for the shared one: under a temporary directory too deep for that, the
folder is made under /tmp instead."""

import os
import tempfile

ADDRESS_BYTES = 107  # of a socket's path, as an address holds it
PREFIX = "orv-run-"
RANDOM_LETTERS = 8  # that tempfile adds to the prefix


def instance_socket(folder, app_id):
    """Where the program listens in `folder` for an id of plain letters,
    digits, dots, dashes and underscores (a longer or other id has a name of
    at most its length)."""
    return os.path.join(folder, "orv.instance." + app_id)


def runtime_folder(app_id):
    parent = tempfile.gettempdir()
    longest = instance_socket(os.path.join(parent, PREFIX + "x" * RANDOM_LETTERS), app_id)
    if len(os.fsencode(longest)) > ADDRESS_BYTES:
        parent = "/tmp"
    return tempfile.TemporaryDirectory(prefix=PREFIX, dir=parent)

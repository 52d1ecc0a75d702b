#!/usr/bin/python3
"""Dependencies point down: no library includes a header of, or links, a
library in a layer above its own. Test seams (orv-testing, a library's
testing/ and test-support/ folders) may use anything, and nothing else may
use them. Names every include and link that reaches up.

    check_layers.py <source root> <library links file>

The links file holds one "<folder> <folder>" line per link between two
libraries, as the build configures them.
"""

import os
import re
import sys
from pathlib import Path

# From the bottom up; a folder may use its own layer and those below.
LAYERS = [
    "orv-base",
    "platform/fluent platform/http platform/json platform/os platform/ui platform/url",
    "orv-reactive",
    "orv-spec orv-geometry",
    "orv-localization orv-localization-ui orv-part-preferences orv-process orv-async orv-platform-windows",
    "orv-core",
    "orv-toolkit-xaml-sys",
    "orv-toolkit-winui",
    "orv-pieces",
    "orv-part-http",
    "orv-piece-map orv-piece-map-canvas",
    "orv-script orv-script-protocol",
    "orv-travel",
]
RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer.split()}
SEAM = "test seam"
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)


def layer_folder(path):
    """The layered folder a path inside the tree belongs to, SEAM for test
    seams, None for what stands outside the layers (tools, tests)."""
    parts = Path(path).parts
    if parts[0] == "orv-testing" or "testing" in parts[1:] or "test-support" in parts[1:]:
        return SEAM
    top = "/".join(parts[:2]) if parts[0] == "platform" else parts[0]
    return top if top in RANK else None


def reaches_up(user, used):
    if user in (None, SEAM) or used is None or user == used:
        return False
    return used == SEAM or RANK[used] > RANK[user]


def library_folders(root):
    """Every folder with include/ or src/ that stands in the layers or is a
    test seam, skipping build folders and hidden ones."""
    found = set()
    for folder, subfolders, _ in os.walk(root):
        here = Path(folder)
        if here == root:
            subfolders[:] = [s for s in subfolders if not s.startswith(("build", "."))]
        for sub in ("include", "src"):
            if sub in subfolders and layer_folder(here.relative_to(root) / sub) is not None:
                found.add(here)
    return sorted(found)


def main(root, links_file):
    root = Path(root)
    libraries = library_folders(root)
    include_dirs = [library / "include" for library in libraries if (library / "include").is_dir()]
    if not include_dirs:
        print(f"no include folders under {root}", file=sys.stderr)
        return 2

    owners = {}

    def owner(included):
        if included not in owners:
            # None: a system header or a file beside the includer.
            owners[included] = next((layer_folder(d.relative_to(root)) for d in include_dirs
                                     if (d / included).is_file()), None)
        return owners[included]

    faults = []
    for library in libraries:
        for sub in ("include", "src"):
            for file in sorted((library / sub).rglob("*")):
                if file.suffix not in (".hpp", ".h", ".cpp", ".c", ".def"):
                    continue
                relative = file.relative_to(root)
                user = layer_folder(relative)
                for included in INCLUDE.findall(file.read_text(errors="replace")):
                    used = owner(included)
                    if reaches_up(user, used):
                        faults.append(f"{relative} includes {included} of {used}, above {user}")

    for line in Path(links_file).read_text().splitlines():
        if not line.strip():
            continue
        user_label, used_label = line.split()
        user, used = layer_folder(user_label), layer_folder(used_label)
        if reaches_up(user, used):
            faults.append(f"library {user_label} links {used_label} of {used}, above {user}")

    for fault in sorted(set(faults)):
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print("usage: check_layers.py <source root> <library links file>", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))

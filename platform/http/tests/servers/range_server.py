"""A loopback file server that answers Range requests, for reading archives
over HTTP in tests.

Serves the files of --root on 127.0.0.1 at a free port and prints
"PORT <n>" once listening. "Range: bytes=a-b" (or "bytes=a-") is answered
with 206 and that slice, an unsatisfiable range with 416, a missing file or
one outside the root with 404; with --ignore-range every GET gets the whole
file with 200, as servers without range support do. With --log, each
request adds one line "<method> <path> <range or -> <status>" to that file,
before the answer goes out: a client that has its answer finds it logged.
"""
import argparse
import http.server
import os
import re
import sys
import threading

RANGE = re.compile(r"bytes=(\d+)-(\d*)")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def note(self, status):
        if self.server.log_path:
            with self.server.log_lock, open(self.server.log_path, "a") as log:
                log.write(f"{self.command} {self.path} {self.headers.get('Range') or '-'} {status}\n")

    def answer(self, status, body=b"", extra=()):
        self.note(status)
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        root = self.server.root
        path = os.path.realpath(os.path.join(root, self.path.split("?", 1)[0].lstrip("/")))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return self.answer(404)
        with open(path, "rb") as f:
            data = f.read()
        wanted = self.headers.get("Range")
        if wanted is None or self.server.ignore_range:
            return self.answer(200, data)
        match = RANGE.fullmatch(wanted.strip())
        unsatisfiable = [("Content-Range", f"bytes */{len(data)}")]
        if not match or int(match.group(1)) >= len(data):
            return self.answer(416, b"", unsatisfiable)
        first = int(match.group(1))
        last = min(int(match.group(2)) if match.group(2) else len(data) - 1, len(data) - 1)
        if last < first:
            return self.answer(416, b"", unsatisfiable)
        self.answer(206, data[first:last + 1], [("Content-Range", f"bytes {first}-{last}/{len(data)}")])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--ignore-range", action="store_true")
    parser.add_argument("--log")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = os.path.realpath(args.root)
    server.ignore_range = args.ignore_range
    server.log_path = args.log
    server.log_lock = threading.Lock()
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

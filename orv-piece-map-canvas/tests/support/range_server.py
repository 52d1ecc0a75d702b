#!/usr/bin/env python3
"""A static file server on 127.0.0.1 for the map's loopback test.

Serves DIRECTORY at http://127.0.0.1:PORT/ with single byte ranges
("Range: bytes=a-b" or "bytes=a-") answered 206 with Content-Range, whole
files 200 and misses 404; with --ignore-range every file is sent whole.
Prints the port on the first line of standard output, then appends one
line per request ("GET /path bytes=a-b 206") to the --log file.
"""

import argparse
import http.server
import os
import re
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("--log", required=True)
    parser.add_argument("--ignore-range", action="store_true")
    args = parser.parse_args()
    root = os.path.realpath(args.directory)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def record(self, status):
            with open(args.log, "a") as log:
                log.write(f"GET {self.path} {self.headers.get('Range', '-')} {status}\n")

        def send(self, status, body=b"", headers=()):
            self.record(status)
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = os.path.realpath(os.path.join(root, self.path.split("?")[0].lstrip("/")))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                return self.send(404)
            with open(path, "rb") as f:
                data = f.read()
            asked = self.headers.get("Range")
            match = re.fullmatch(r"bytes=(\d+)-(\d*)", asked or "")
            if asked is None or args.ignore_range:
                return self.send(200, data)
            if not match or int(match.group(1)) >= len(data):
                return self.send(416, b"", [("Content-Range", f"bytes */{len(data)}")])
            first = int(match.group(1))
            last = min(int(match.group(2)) if match.group(2) else len(data) - 1, len(data) - 1)
            if last < first:
                return self.send(416, b"", [("Content-Range", f"bytes */{len(data)}")])
            self.send(206, data[first:last + 1], [("Content-Range", f"bytes {first}-{last}/{len(data)}")])

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

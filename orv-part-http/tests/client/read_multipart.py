"""Reads a multipart/form-data body back with the standard email parser.

Usage: read_multipart.py BODY_FILE CONTENT_TYPE
Prints the parser's defect count, then one line per part: the name, the
file name, the content type and the content, each hex-encoded ("-" when
absent), separated by spaces.
"""
import sys
from email import policy
from email.parser import BytesParser


def hexed(value):
    if value is None:
        return "-"
    if isinstance(value, str):
        value = value.encode("utf-8", "surrogateescape")
    return value.hex() or "="


with open(sys.argv[1], "rb") as body:
    data = body.read()
message = BytesParser(policy=policy.HTTP).parsebytes(
    b"Content-Type: " + sys.argv[2].encode() + b"\r\n\r\n" + data)
if not message.is_multipart():
    print("not multipart")
    sys.exit(1)
parts = list(message.iter_parts())
print(len(message.defects) + sum(len(part.defects) for part in parts))
for part in parts:
    print(hexed(part.get_param("name", header="content-disposition")),
          hexed(part.get_param("filename", header="content-disposition")),
          hexed(part.get("content-type")),
          hexed(part.get_payload(decode=True)))

"""A loopback WebSocket server for the platform transport's tests.

Binds 127.0.0.1 on a free port and prints "PORT <n>" once listening; with
--cert and --key it speaks TLS, and with --client-ca it also demands a
client certificate signed by that authority. It offers the subprotocol "b". Each text
message is answered:
  "fragments"    the text "Grüße 🌍" in three fragments
  "close-empty"  a close frame without a status
  "close-4000"   a close with status 4000 and reason "done"
  "close-of:PATH"
                 the status of the close frame the client sent on the
                 connection it opened at PATH, as text, once that connection
                 has ended ("None" when it sent none); until then "open"
  "user-agent"   the User-Agent of the upgrade request, or "none"
  "huge"         a binary message one byte longer than 64 MiB
  "raw:NAME"     the frames RAW[NAME], sent as they are
  "close-junk"   a close with status 4000 and reason "done", then in the same
                 write a frame with a reserved bit set
  anything else  echoed (binary messages too)
"""
import asyncio

import websockets
from websockets.frames import Close

from tls_arguments import server_tls_context

RAW = {
    # "🌍!" in three fragments that split the globe, a ping between two.
    "text-split": bytes([0x01, 0x02, 0xF0, 0x9F, 0x89, 0x01, 0x70, 0x00, 0x01, 0x8C, 0x80, 0x02, 0x8D, 0x21]),
    # Frames that break the protocol, each of which a client must answer by
    # failing the connection.
    "reserved-bit": bytes([0xC1, 0x01, 0x41]),
    "length-top-bit": bytes([0x82, 0x7F, 0x80, 0, 0, 0, 0, 0, 0, 0]),
    "masked": bytes([0x81, 0x81, 1, 2, 3, 4, 0x41 ^ 1]),
    # A message, then in the same write a frame the server masked.
    "text-then-masked": bytes([0x81, 0x02]) + b"hi" + bytes([0x81, 0x81, 1, 2, 3, 4, 0x41 ^ 1]),
    "long-ping": bytes([0x89, 0x7E, 0x00, 0x7E]) + bytes(126),
    "fragmented-ping": bytes([0x09, 0x00]),
    "unknown-opcode": bytes([0x83, 0x00]),
    "stray-continuation": bytes([0x80, 0x00]),
    "close-one-byte": bytes([0x88, 0x01, 0x03]),
    # Statuses no close frame may carry.
    "close-999": bytes([0x88, 0x02, 0x03, 0xE7]),
    "close-1004": bytes([0x88, 0x02, 0x03, 0xEC]),
    "close-1006": bytes([0x88, 0x02, 0x03, 0xEE]),
    "close-1015": bytes([0x88, 0x02, 0x03, 0xF7]),
    "close-2000": bytes([0x88, 0x02, 0x07, 0xD0]),
    "close-5000": bytes([0x88, 0x02, 0x13, 0x88]),
    # Text that is no UTF-8.
    "text-invalid": bytes([0x81, 0x02, 0xC3, 0x28]),
    "text-overlong": bytes([0x81, 0x02, 0xC0, 0xAF]),
    "text-surrogate": bytes([0x81, 0x03, 0xED, 0xA0, 0x80]),
    "text-beyond-unicode": bytes([0x81, 0x04, 0xF4, 0x90, 0x80, 0x80]),
    "text-overlong-three": bytes([0x81, 0x03, 0xE0, 0x80, 0xAF]),
    "text-overlong-four": bytes([0x81, 0x04, 0xF0, 0x80, 0x80, 0xAF]),
    "text-past-f4": bytes([0x81, 0x04, 0xF5, 0x80, 0x80, 0x80]),
    "text-cut-short": bytes([0x81, 0x01, 0xC3]),
    "text-split-invalid": bytes([0x01, 0x01, 0xC3, 0x80, 0x01, 0x28]),
    "close-reason-invalid": bytes([0x88, 0x04, 0x03, 0xE8, 0xFF, 0xFE]),
}

# The close status each ended connection's client sent, by the path it
# opened: a test asks about its own connection, which an earlier one that
# ends late cannot answer for.
closes = {}


def record(ws, path):
    closes[path] = ws.close_rcvd.code if ws.close_rcvd is not None else None


async def handler(ws, path):
    asked = False  # a connection that asks is not itself recorded
    try:
        async for message in ws:
            if message == "fragments":
                await ws.send(["Grü", "ße ", "🌍"])
            elif message == "close-empty":
                await ws.write_close_frame(Close(1005, ""), b"")
                await ws.wait_closed()
            elif message == "close-4000":
                await ws.close(4000, "done")
            elif isinstance(message, str) and message.startswith("raw:"):
                ws.transport.write(RAW[message[len("raw:"):]])
                await ws.wait_closed()
            elif message == "close-junk":
                ws.transport.write(bytes([0x88, 0x06, 0x0F, 0xA0]) + b"done" + bytes([0xC1, 0x01, 0x41]))
                await ws.wait_closed()
            elif message == "huge":
                await ws.send(bytes((64 << 20) + 1))
            elif message == "user-agent":
                await ws.send(ws.request_headers.get("User-Agent", "none"))
            elif isinstance(message, str) and message.startswith("close-of:"):
                asked = True
                opened = message[len("close-of:"):]
                await ws.send(str(closes[opened]) if opened in closes else "open")
            else:
                await ws.send(message)
    except websockets.ConnectionClosed:
        pass
    finally:
        if not asked:
            record(ws, path)


async def main():
    context = server_tls_context()
    server = await websockets.serve(handler, "127.0.0.1", 0, ssl=context, subprotocols=["b"], max_size=None)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    await asyncio.Future()


if __name__ == "__main__":
    asyncio.run(main())

"""A loopback HTTP/1.1 server for the platform transport's tests.

Binds 127.0.0.1 on a free port and prints "PORT <n>" once listening. With
--cert and --key it speaks TLS; with --client-ca it also asks for a client
certificate signed by that authority and refuses a handshake without one.

Routes:
  GET  /bytes/N          N bytes (i % 251), with Content-Length
  HEAD /bytes/N          the same head, no body
  GET  /short            Content-Length 10, then 4 bytes and the connection closes
  GET  /short-gzip       the same, declared as gzip
  GET  /chunked-short    a chunked body that never ends properly
  GET  /framed/NAME      the scripted reply NAME of FRAMED, then the connection closes
  GET  /status/N         status N, empty body
  GET  /redirect         302 to /bytes/5
  GET  /redirect-to/URL  302 to URL
  GET  /redirect-chain/N 302 with the body "moved" to /redirect-chain/N-1, the last to /bytes/5
  GET  /padded-redirect-chain/N  the same, each head padded to about 60 KB
  ANY  /redirect-with/N  status N with the body "moved" to /echo
  GET  /endless-redirect 302 to /bytes/5 with a chunked body that never ends, a byte every 50 ms
  ANY  /echo             X-Method: the request's method; the body: its Content-Type,
                         Content-Length and Transfer-Encoding lines, an empty line, its body
  GET  /headers          the request line's method, then the request's headers, one
                         "name: value" line each
  GET  /stall            nothing at all for ten seconds
  GET  /stall-body       Content-Length 10 and 4 bytes, then nothing for ten seconds
  GET  /huge-head        a head of 2 MiB
  GET  /endless-trailers a chunked body whose trailer fields never end
  POST|PUT /upload       "length=N sha256=HEX framing=sized|chunked"
  POST /refuse-upload    413 before reading the body, then the connection closes
  POST /answer-early     401 before reading the body, which it then reads to its end
  POST /answer-early/N   the same with a body of N bytes (i % 251)
"""
import hashlib
import socket
import socketserver
import ssl
import sys
import time

import h11

from tls_arguments import server_tls_context


# Replies whose head frames the body oddly, sent as they are.
FRAMED = {
    "lengths-differ": b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 10\r\n\r\nabcdefghij",
    "lengths-differ-listed": b"HTTP/1.1 200 OK\r\nContent-Length: 4, 10\r\n\r\nabcdefghij",
    # Values the connection could read its own way ("4abc" as 4) but the head's reader cannot.
    "length-unreadable": b"HTTP/1.1 200 OK\r\nContent-Length: 4abc\r\n\r\nabcdefghij",
    "length-overflowing": b"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nabcdefghij",
    "length-unreadable-listed": b"HTTP/1.1 200 OK\r\nContent-Length: 4, x\r\n\r\nabcdefghij",
    "lengths-repeated": b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\ncontent-length: 4\r\n\r\nabcd",
    "lengths-repeated-listed": b"HTTP/1.1 200 OK\r\nContent-Length: 4, 4\r\n\r\nabcd",
    "no-content-lengths-differ": b"HTTP/1.1 204 No Content\r\nContent-Length: 4\r\nContent-Length: 10\r\n\r\n",
    "chunked-lengths-differ":
        b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\nContent-Length: 99\r\n\r\n"
        b"a\r\n0123456789\r\n0\r\n\r\n",
    "chunked-with-shorter-length":
        b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\na\r\n0123456789\r\n0\r\n\r\n",
    "chunked-with-longer-length":
        b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n0\r\n\r\n",
    # A redirect whose body ends short of its length.
    "redirect-cut-short": b"HTTP/1.1 302 Found\r\nLocation: /bytes/5\r\nContent-Length: 10\r\n\r\nmov",
    # Not modified: no redirect, though it names a Location.
    "not-modified-with-location": b"HTTP/1.1 304 Not Modified\r\nLocation: /bytes/5\r\n\r\n",
    # Fields the connection would read apart from the head's reader.
    "space-before-colon": b"HTTP/1.1 200 OK\r\nContent-Length : 10\r\n\r\nabcd",
    "space-before-colon-chunked":
        b"HTTP/1.1 200 OK\r\nTransfer-Encoding\t: chunked\r\n\r\na\r\n0123456789\r\n0\r\n\r\n",
    "space-before-colon-other": b"HTTP/1.1 200 OK\r\nX-Note : n\r\nContent-Length: 2\r\n\r\nok",
    "folded-length": b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n 0\r\n\r\nabcd",
    "folded-coding": b"HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\n chunked\r\n\r\na\r\n0123456789\r\n0\r\n\r\n",
    # A fold continues the field before it: a framing name inside one frames nothing.
    "length-in-a-fold": b"HTTP/1.1 200 OK\r\nX-Note: a\r\n Content-Length: 3\r\n\r\n0123456789",
    "coding-in-a-fold-cut-short":
        b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\nX-Note: a\r\n Transfer-Encoding: chunked\r\n\r\nabcd",
    "chunk-extensions":
        b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na;x=1;y=\"q\"\r\n0123456789\r\n0;z\r\n\r\n",
    "chunk-size-overflowing":
        b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000a\r\n0123456789\r\n0\r\n\r\n",
    # Interim answers before the real one, their fields no part of it.
    "interim":
        b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\nContent-Length: 4\r\n"
        b"Content-Length: 7\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
    # More than one space before the status code, which a reader may take as one.
    "spaced-status": b"HTTP/1.1  203 Non-Authoritative\r\nContent-Length: 2\r\n\r\nok",
    "spaced-interim":
        b"HTTP/1.1   100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nX-Final: f\r\nContent-Length: 2\r\n\r\nok",
    # A status line whose protocol name is not in capitals, which no field line begins like.
    "lowercase-status": b"http/1.1 203 Non-Authoritative\r\nContent-Length: 2\r\n\r\nok",
    "lowercase-interim": b"Http/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
    # A switch of protocols the request never asked for, and bytes of the other protocol.
    "unasked-switch":
        b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n\x00\x00\x12\x04\x00",
    # Heads past what the connection reads: interim ones without end, and one of many fields.
    "interim-flood":
        b"HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" * 10000 + b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
    "many-fields":
        b"HTTP/1.1 200 OK\r\n" + b"X-Filler: %s\r\n" % (b"f" * 1000) * 400 + b"Content-Length: 2\r\n\r\nok",
    "trailers":
        b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-Head: h\r\n\r\na\r\n0123456789\r\n"
        b"0\r\nX-Trail: t\r\nContent-Length: 99\r\n\r\n",
    # A trailer field whose name reads like a status line.
    "trailer-like-status":
        b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-Head: h\r\n\r\na\r\n0123456789\r\n"
        b"0\r\nHTTP/1.1 404: gone\r\nX-Trail: t\r\n\r\n",
    # Field lines the connection cannot split into a name and a value.
    "field-without-colon": b"HTTP/1.1 200 OK\r\nno colon\r\nContent-Length: 2\r\n\r\nok",
    # A CR that ends no line, which the connection leaves inside its line.
    "bare-cr-field": b"HTTP/1.1 200 OK\r\nX-Note: a\rX-Other: b\r\nContent-Length: 2\r\n\r\nok",
    "bare-cr-status": b"HTTP/1.1 200 O\rK\r\nContent-Length: 2\r\n\r\nok",
    "bare-cr-interim": b"HTTP/1.1 103 Early\r\nLink: </a>\r\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
    # A NUL in a field value, which no field may hold and a C text would cut.
    "nul-field": b"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\x00; b=2\r\nContent-Length: 2\r\n\r\nok",
    "nul-interim": b"HTTP/1.1 103 Early\r\nLink: </a>\x00\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
    "fold-before-any-field": b"HTTP/1.1 200 OK\r\n folded\r\nContent-Length: 2\r\n\r\nok",
    "redirect-setting-cookie":
        b"HTTP/1.1 302 Found\r\nLocation: /headers\r\nSet-Cookie: hop=1; Path=/\r\nContent-Length: 0\r\n\r\n",
    "fold-with-colon-before-any-field": b"HTTP/1.1 200 OK\r\n\tX-Folded: 1\r\nContent-Length: 2\r\n\r\nok",
    "trailer-without-colon":
        b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n0\r\nno colon\r\n\r\n",
    "folded":
        b"HTTP/1.1 200 OK\r\nX-Folded: one\r\n  two\r\n \r\n\tthree: 3 \r\nX-Plain: p\r\nContent-Length: 2\r\n\r\nok",
}


def pattern(n):
    return bytes(i % 251 for i in range(n))


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        conn = h11.Connection(h11.SERVER)
        try:
            while True:
                request = self.next(conn, sock)
                if request is None or not isinstance(request, h11.Request):
                    return
                if request.target == b"/refuse-upload":
                    # Answers before reading the body, as a server refusing it does.
                    sock.sendall(b"HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                    return
                if request.target == b"/answer-early" or request.target.startswith(b"/answer-early/"):
                    # Answers before reading the body, then takes what still comes, as
                    # a server that lingers before closing does.
                    size = request.target[len(b"/answer-early/"):]
                    answer = bytes(i % 251 for i in range(int(size))) if size else b"sign in"
                    sock.sendall(b"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                 b"Content-Length: %d\r\n\r\n" % len(answer) + answer)
                    sock.settimeout(10)
                    while sock.recv(65536):
                        pass
                    return
                body = b""
                while True:
                    event = self.next(conn, sock)
                    if event is None:
                        return
                    if isinstance(event, h11.Data):
                        body += event.data
                    elif isinstance(event, h11.EndOfMessage):
                        break
                if not self.answer(conn, sock, request, body):
                    return
                if conn.our_state is h11.MUST_CLOSE:
                    return
                conn.start_next_cycle()
        except (ConnectionError, ssl.SSLError, h11.ProtocolError, OSError):
            return

    @staticmethod
    def next(conn, sock):
        while True:
            event = conn.next_event()
            if event is h11.NEED_DATA:
                data = sock.recv(65536)
                conn.receive_data(data)
                if not data and conn.their_state is not h11.DONE:
                    return None
                continue
            if isinstance(event, h11.ConnectionClosed):
                return None
            return event

    @staticmethod
    def send(conn, sock, status, headers, body=b""):
        sock.sendall(conn.send(h11.Response(status_code=status, headers=headers)))
        if body:
            sock.sendall(conn.send(h11.Data(data=body)))
        sock.sendall(conn.send(h11.EndOfMessage()))

    def answer(self, conn, sock, request, body):
        method = request.method.decode()
        target = request.target.decode()
        headers = [(n.decode().lower(), v.decode()) for n, v in request.headers]
        if target.startswith("/bytes/"):
            n = int(target[len("/bytes/"):])
            if method == "HEAD":
                sock.sendall(conn.send(h11.Response(status_code=200, headers=[("Content-Length", str(n))])))
                sock.sendall(conn.send(h11.EndOfMessage()))
            else:
                self.send(conn, sock, 200, [("Content-Length", str(n))], pattern(n))
            return True
        if target in ("/short", "/short-gzip", "/short-listed", "/short-twice"):
            head = b"HTTP/1.1 200 OK\r\n" + {
                "/short-listed": b"Content-Length: 10, 10\r\n",
                "/short-twice": b"Content-Length: 4\r\nContent-Length: 10\r\n",
            }.get(target, b"Content-Length: 10\r\n")
            if target == "/short-gzip":
                head += b"Content-Encoding: gzip\r\n"
            sock.sendall(head + b"Connection: close\r\n\r\nabcd")
            return False
        if target in ("/chunked-short", "/chunked-short-with-length"):
            length = b"Content-Length: 4\r\n" if target == "/chunked-short-with-length" else b""
            sock.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n" + length + b"\r\n4\r\nabcd\r\n")
            return False
        if target.startswith("/framed/"):
            sock.sendall(FRAMED[target[len("/framed/"):]])
            return False
        if target in ("/no-status-line", "/bad-version"):
            sock.sendall(b"hello there" if target == "/no-status-line" else b"HTTP/1.1 2000 Odd\r\n\r\nok")
            return False
        if target.startswith("/status/"):
            code = int(target[len("/status/"):])
            extra = [] if code in (204, 304) else [("Content-Length", "0")]
            self.send(conn, sock, code, extra)
            return True
        if target == "/redirect":
            self.send(conn, sock, 302, [("Location", "/bytes/5"), ("Content-Length", "0")])
            return True
        for chain, filler in (("/redirect-chain/", []), ("/padded-redirect-chain/", [("X-Filler", "f" * 1000)] * 60)):
            if target.startswith(chain):
                n = int(target[len(chain):])
                location = f"{chain}{n - 1}" if n > 1 else "/bytes/5"
                self.send(conn, sock, 302, filler + [("Location", location), ("Content-Length", "5")], b"moved")
                return True
        if target.startswith("/redirect-with/"):
            status = int(target[len("/redirect-with/"):])
            self.send(conn, sock, status, [("Location", "/echo"), ("Content-Length", "5")], b"moved")
            return True
        if target == "/echo":
            framing = "".join(f"{n}: {v}\n" for n, v in headers
                              if n in ("content-type", "content-length", "transfer-encoding"))
            text = (framing + "\n").encode() + body
            self.send(conn, sock, 200, [("X-Method", method), ("Content-Length", str(len(text)))],
                      b"" if method == "HEAD" else text)
            return True
        if target.startswith("/redirect-to/"):
            self.send(conn, sock, 302, [("Location", target[len("/redirect-to/"):]), ("Content-Length", "0")])
            return True
        if target == "/huge-head":
            sock.sendall(b"HTTP/1.1 200 OK\r\n" + b"X-Filler: " + b"f" * (2 << 20) + b"\r\nContent-Length: 0\r\n\r\n")
            return False
        if target == "/endless-trailers":
            sock.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n0\r\n")
            while True:
                sock.sendall(b"X-Trailer: " + b"t" * 1000 + b"\r\n")
        if target == "/endless-redirect":
            sock.sendall(b"HTTP/1.1 302 Found\r\nLocation: /bytes/5\r\nTransfer-Encoding: chunked\r\n\r\n")
            while True:
                sock.sendall(b"1\r\nx\r\n")
                time.sleep(0.05)
        if target == "/stall":
            time.sleep(10)
            return False
        if target == "/stall-body":
            sock.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd")
            time.sleep(10)
            return False
        if target == "/headers":
            text = (method + "\n" + "".join(f"{n}: {v}\n" for n, v in headers)).encode()
            self.send(conn, sock, 200, [("Content-Length", str(len(text)))], text)
            return True
        if target == "/upload":
            framing = "chunked" if any(n == "transfer-encoding" for n, _ in headers) else "sized"
            text = f"length={len(body)} sha256={hashlib.sha256(body).hexdigest()} framing={framing}".encode()
            self.send(conn, sock, 200, [("Content-Length", str(len(text)))], text)
            return True
        self.send(conn, sock, 404, [("Content-Length", "0")])
        return True


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, context):
        super().__init__(("127.0.0.1", 0), Handler)
        self.context = context

    def get_request(self):
        sock, address = super().get_request()
        if self.context is None:
            return sock, address
        sock.settimeout(10)
        try:
            return self.context.wrap_socket(sock, server_side=True), address
        except (ssl.SSLError, OSError):
            sock.close()
            raise OSError("handshake failed")


def main():
    context = server_tls_context()
    server = Server(context)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

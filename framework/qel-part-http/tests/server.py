#!/usr/bin/env python3
"""The loopback server of the HTTP client's tests: standard library only. Prints the port it
listens on, then serves until its standard input closes (the test ending, however it ends).

Usage: server.py [--tls CERT KEY]
"""
import base64
import gzip
import hashlib
import http.server
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse
import zlib

DIGEST_USER = "Mufasa"
DIGEST_PASSWORD = "Circle of Life"
DIGEST_REALM = "http-auth@example.org"
DIGEST_NONCE = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v"


_zero_bombs = {}


def gzipped_zeros(mebibytes):
    """A gzip stream of that many MiB of zero bytes, made once per size: about 1 KB per MiB."""
    if mebibytes not in _zero_bombs:
        squeezer = zlib.compressobj(9, zlib.DEFLATED, 31)
        block = bytes(1 << 20)
        parts = [squeezer.compress(block) for _ in range(mebibytes)]
        parts.append(squeezer.flush())
        _zero_bombs[mebibytes] = b"".join(parts)
    return _zero_bombs[mebibytes]


def squeeze(data, step):
    """One zlib coding: gzip, zlib (what deflate means) or raw (what some servers send as deflate)."""
    window = {"gzip": 31, "zlib": 15, "raw": -15}[step]
    squeezer = zlib.compressobj(9, zlib.DEFLATED, window)
    return squeezer.compress(data) + squeezer.flush()


def parse_digest(value):
    fields = {}
    rest = value[len("Digest "):]
    while rest:
        rest = rest.lstrip(" ,")
        if not rest:
            break
        name, _, rest = rest.partition("=")
        if rest.startswith('"'):
            out, i = "", 1
            while i < len(rest) and rest[i] != '"':
                if rest[i] == "\\":
                    i += 1
                out += rest[i]
                i += 1
            fields[name.strip()] = out
            rest = rest[i + 1:]
        else:
            token, _, rest = rest.partition(",")
            fields[name.strip()] = token.strip()
    return fields


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes; without this each answer waits on a delayed ACK.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().strip(), 16)
                if size == 0:
                    self.rfile.readline()
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def reply(self, status, payload=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(payload)

    def route(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        path = url.path
        data = self.body() if self.command not in ("GET", "HEAD") or "Content-Length" in self.headers or \
            "Transfer-Encoding" in self.headers else b""
        if path == "/hello":
            self.reply(200, b"hello world", [("Content-Type", "text/plain")])
        elif path == "/echo":
            text = "{} {}\n".format(self.command, self.headers.get("Content-Type", "-")).encode() + data
            self.reply(200, text)
        elif path == "/headers":
            self.reply(200, "".join("{}: {}\n".format(k, v) for k, v in self.headers.items()).encode())
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"first,", b"second,", b"third"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/gzip":
            self.reply(200, gzip.compress(b"squeezed " * 100, mtime=0), [("Content-Encoding", "gzip")])
        elif path == "/gzip-zeros":
            self.reply(200, gzipped_zeros(int(query.get("mib", "1"))), [("Content-Encoding", "gzip")])
        elif path == "/coded":
            # A body under the Content-Encoding `encoding`: the bytes of `hex`, or "squeezed " times
            # `repeat` put through the zlib codings of `apply` in order, less `cut` bytes at the end.
            if "hex" in query:
                payload = bytes.fromhex(query["hex"])
            else:
                payload = b"squeezed " * int(query.get("repeat", "30000"))
                for step in filter(None, query.get("apply", "").split(",")):
                    payload = squeeze(payload, step)
            payload = payload[:len(payload) - int(query.get("cut", "0"))]
            self.reply(200, payload, [("Content-Encoding", query["encoding"])])
        elif path == "/raw-length":
            # A Content-Length as written, then the body until the connection closes.
            self.wfile.write("HTTP/1.1 200 OK\r\nContent-Length: {}\r\nConnection: close\r\n\r\nbody".format(
                query["value"]).encode())
            self.close_connection = True
        elif path == "/redirect":
            self.reply(int(query.get("status", "302")), b"moved", [("Location", query["to"])])
        elif path.startswith("/chain/"):
            left = int(path.rsplit("/", 1)[1])
            if left == 0:
                self.reply(200, b"arrived")
            else:
                self.reply(302, b"", [("Location", "/chain/{}".format(left - 1))])
        elif path == "/loop":
            self.reply(302, b"", [("Location", "/loop")])
        elif path == "/basic":
            expected = "Basic " + base64.b64encode(b"user:secret").decode()
            if self.headers.get("Authorization") == expected:
                self.reply(200, b"welcome")
            else:
                self.reply(401, b"who are you", [("WWW-Authenticate", 'Basic realm="test"')])
        elif path == "/digest":
            self.digest(query.get("algorithm", "SHA-256"))
        elif path == "/set-cookie":
            headers = [("Set-Cookie", value) for key, value in urllib.parse.parse_qsl(url.query) if key == "c"]
            self.reply(200, b"set", headers)
        elif path == "/many-cookies":
            count, size = int(query.get("n", "3000")), int(query.get("size", "1"))
            headers = [("Set-Cookie", "{}{}={}; Path=/".format(query.get("prefix", "n"), i, "v" * size))
                       for i in range(count)]
            self.reply(200, b"set", headers)
        elif path == "/folded":
            # An obsolete folded field: the second line continues X-Note, it is no header of its own.
            self.wfile.write(b"HTTP/1.1 200 OK\r\nX-Note: a\r\n Set-Cookie: folded=1\r\n"
                             b"Content-Length: 2\r\n\r\nok")
        elif path == "/cookies":
            self.reply(200, self.headers.get("Cookie", "").encode())
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"x" * 10)
            self.wfile.flush()
            time.sleep(float(query.get("seconds", "5")))
        elif path == "/close-mid":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"partial")
            self.wfile.flush()
            self.close_connection = True
        elif path == "/big":
            self.reply(200, b"b" * int(query.get("size", "100000")))
        else:
            self.reply(404, b"no such thing")

    def digest(self, algorithm):
        challenge = 'Digest realm="{}", qop="auth", algorithm={}, nonce="{}", opaque="o-p"'.format(
            DIGEST_REALM, algorithm, DIGEST_NONCE)
        value = self.headers.get("Authorization", "")
        if value.startswith("Digest "):
            fields = parse_digest(value)
            hash_name = "sha256" if algorithm.upper() == "SHA-256" else "md5"

            def h(text):
                return hashlib.new(hash_name, text.encode()).hexdigest()
            ha1 = h("{}:{}:{}".format(DIGEST_USER, DIGEST_REALM, DIGEST_PASSWORD))
            ha2 = h("{}:{}".format(self.command, fields.get("uri", "")))
            expected = h("{}:{}:{}:{}:auth:{}".format(ha1, DIGEST_NONCE, fields.get("nc"), fields.get("cnonce"), ha2))
            if fields.get("response") == expected and fields.get("uri") == self.path and fields.get("opaque") == "o-p":
                self.reply(200, b"digest ok")
                return
        self.reply(401, b"digest please", [("WWW-Authenticate", challenge)])

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = route


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # Clients that hang up early (cancelled transfers, time-outs) are part of the tests.
        pass


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()

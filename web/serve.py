#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 and prints the address to open.

Usage: serve.py FOLDER. The port is $PORT (8000 when unset), an integer from 0 to 65535; when it
is taken the next free one is used. PORT=0 lets the system pick one. A bad PORT or folder gets
one line on stderr and status 2.
"""
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile WebAssembly while it downloads only when it comes as application/wasm.
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".html": "text/html",
    }

    def send_head(self):
        # A path the file system cannot take (a NUL byte, say) is the client's mistake: a 400,
        # not a traceback on the server's stderr.
        try:
            return super().send_head()
        except (ValueError, UnicodeError):
            self.send_error(400, "Malformed path")
            return None

    def log_message(self, format, *args):
        pass

    # The page's program runs on a worker thread that shares its memory with the page, and
    # browsers share memory only with a page isolated from other origins.
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # One line for whatever else a client's request breaks; the server goes on.
        error = sys.exc_info()[1]
        print(f"serve.py: request from {client_address[0]} failed: {error!r}", file=sys.stderr)


def fail(message):
    print(f"serve.py: {message}", file=sys.stderr)
    sys.exit(2)


def readport(text):
    # Digits only: int() would also take " 80", "+80", "8_0" and "٨٠".
    if not (text.isascii() and text.isdigit()) or int(text) > 65535:
        fail(f"PORT must be an integer from 0 to 65535, not {text!r}")
    return int(text)


def bind(folder, port):
    handler = functools.partial(Handler, directory=folder)
    candidates = range(port, min(port + 100, 65536)) if port else [0]
    for candidate in candidates:
        try:
            return Server(("127.0.0.1", candidate), handler)
        except OSError:
            continue
    sys.exit(f"No free port from {candidates[0]} to {candidates[-1]}.")


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        fail("usage: serve.py FOLDER")
    server = bind(sys.argv[1], readport(os.environ.get("PORT") or "8000"))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

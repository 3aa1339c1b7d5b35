#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 and prints the address to open.

Usage: serve.py FOLDER. The port is $PORT (8000 when unset); when it is taken the next free
one is used. PORT=0 lets the system pick one.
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

    def log_message(self, format, *args):
        pass

    # The page's program runs on a worker thread that shares its memory with the page, and
    # browsers share memory only with a page isolated from other origins.
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


def bind(folder, port):
    handler = functools.partial(Handler, directory=folder)
    for candidate in range(port, port + 100) if port else [0]:
        try:
            return http.server.ThreadingHTTPServer(("127.0.0.1", candidate), handler)
        except OSError:
            continue
    sys.exit(f"No free port from {port} to {port + 99}.")


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit("usage: serve.py FOLDER")
    server = bind(sys.argv[1], int(os.environ.get("PORT") or 8000))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

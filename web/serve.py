#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 and prints the address to open.

Usage: serve.py FOLDER. The port is $PORT (8000 when unset), an integer from 0 to 65535; when it
is taken the next free one is used. PORT=0 lets the system pick one. A bad PORT or folder, or a
port that needs privileges, gets one line on stderr and status 2; an address that cannot be
printed, one line and status 1. Only regular files inside the folder are served (index.html for
a folder), never a listing.
"""
import errno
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
            if not self.servable(self.translate_path(self.path)):
                self.send_error(404, "File not found")
                return None
            return super().send_head()
        except (ValueError, UnicodeError):
            self.send_error(400, "Malformed path")
            return None

    def servable(self, path):
        # What the request names, or a folder's index.html, must be a regular file inside the
        # folder once every link is followed: a link out of it would serve any file the server
        # can read, and a pipe would hold the request for ever.
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        return os.path.commonpath([root, real]) == root and os.path.isfile(real)

    def list_directory(self, path):
        self.send_error(404, "File not found")
        return None

    def log_message(self, format, *args):
        pass

    # The page needs no headers of its host. These isolate it from other origins, as some hosts
    # do, and it runs the same.
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A client that went away (a closed tab, a reload) is no news. One line for whatever
        # else a client's request breaks; the server goes on.
        error = sys.exc_info()[1]
        if isinstance(error, ConnectionError):
            return
        print(f"serve.py: request from {client_address[0]} failed: {error!r}", file=sys.stderr)


def fail(message, status=2):
    print(f"serve.py: {message}", file=sys.stderr)
    sys.exit(status)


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
        except OSError as error:
            # Only a taken port moves on; any other cause holds for the next ports too.
            if error.errno == errno.EADDRINUSE:
                continue
            fail(f"cannot listen on 127.0.0.1:{candidate}: {os.strerror(error.errno).lower()}")
    sys.exit(f"No free port from {candidates[0]} to {candidates[-1]}.")


def hold_standard_descriptors():
    # A descriptor 0 to 2 closed at start would be taken by the listening socket, and the address
    # meant for standard output would go into the socket. /dev/null holds each closed one,
    # read-only, so that writing to it fails as it would have.
    for fd in range(3):
        try:
            os.fstat(fd)
        except OSError:
            if os.open(os.devnull, os.O_RDONLY) != fd:
                break


def main():
    hold_standard_descriptors()
    if len(sys.argv) != 2:
        fail("usage: serve.py FOLDER")
    folder = sys.argv[1]
    if not os.path.exists(folder):
        fail(f"no folder {folder!r} to serve")
    if not os.path.isdir(folder):
        fail(f"{folder!r} is not a folder")
    server = bind(folder, readport(os.environ.get("PORT", "8000")))
    # Written straight to the descriptor: a failed write is reported here, once, and leaves
    # nothing buffered to fail again when the interpreter ends.
    try:
        os.write(1, f"http://127.0.0.1:{server.server_address[1]}/\n".encode())
    except OSError as error:
        fail(f"cannot print the address on standard output: {error.strerror}", status=1)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The page server's own checks: what it refuses to start with, each in one line and its status;
malformed requests get a 400; only regular files inside the folder are served; a client that went
away is no news.

Usage: serve_test.py (from anywhere); it serves scratch folders of its own.
"""
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE = os.path.join(ROOT, "web", "serve.py")


def serve(folder, port, stdout=subprocess.PIPE, user=None, preexec=None):
    env = dict(os.environ)
    if port is None:
        env.pop("PORT", None)
    else:
        env["PORT"] = port
    command = [sys.executable, SERVE, folder]
    if user is not None:
        # The test's own Python, and the checkout itself (a clone in root's home), may lie where
        # only their owner can reach: the user runs Debian's Python on a copy of the server
        # beside the folder, which the caller makes reachable.
        copy = os.path.join(os.path.dirname(folder), "serve.py")
        shutil.copyfile(SERVE, copy)
        os.chmod(copy, 0o644)
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups",
                   "/usr/bin/python3", copy, folder]
    return subprocess.Popen(command, env=env, stdout=stdout, stderr=subprocess.PIPE, text=True,
                            preexec_fn=preexec)


def finish(run):
    """Standard output and error of a server that should end by itself; one that goes on is
    stopped, and its status is then that of the stop."""
    try:
        return run.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        run.kill()
        return run.communicate()


def unprivileged_port_start():
    try:
        with open("/proc/sys/net/ipv4/ip_unprivileged_port_start") as f:
            return int(f.read())
    except OSError:
        return 1024


class BadPorts(unittest.TestCase):
    def test_one_line_and_status_2(self):
        with tempfile.TemporaryDirectory() as folder:
            for port in ["abc", "70000", "65536", "-1", "9000 9001", " 80", "+80", "8_0", "1e3",
                         "٨٠", "80\n"]:
                with self.subTest(port=port):
                    run = serve(folder, port)
                    out, err = finish(run)
                    self.assertEqual(run.returncode, 2)
                    self.assertEqual(out, "")
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertTrue(err.startswith("serve.py: PORT must be an integer from 0 to "
                                                   "65535, not "), err)


class Refusals(unittest.TestCase):
    """Each way the server cannot start: its status and its one line on stderr."""

    def test_each_case_one_line_and_its_status(self):
        nobody = 65534
        start = unprivileged_port_start()
        with tempfile.TemporaryDirectory() as scratch:
            folder = os.path.join(scratch, "site")
            os.mkdir(folder)
            # Reachable by the unprivileged user too.
            os.chmod(scratch, 0o755)
            afile = os.path.join(scratch, "a file")
            open(afile, "w").close()
            missing = os.path.join(scratch, "no such folder")
            # name, PORT (None: unset), folder, user, standard output, status, the line's start,
            # words the line must hold
            rows = [
                ("empty PORT", "", folder, None, subprocess.PIPE, 2,
                 "serve.py: PORT must be an integer from 0 to 65535, not ''", []),
                ("missing folder", "0", missing, None, subprocess.PIPE, 2, "serve.py: ",
                 [repr(missing), "no folder"]),
                ("a file for the folder", "0", afile, None, subprocess.PIPE, 2, "serve.py: ",
                 [repr(afile), "not a folder"]),
                ("standard output on /dev/full", "0", folder, None, "/dev/full", 1,
                 "serve.py: ", ["standard output"]),
                # Closed, standard output is not the listening socket's to take: the address is
                # not written into the socket.
                ("standard output closed", "0", folder, None, "closed", 1,
                 "serve.py: cannot print the address on standard output: ",
                 ["Bad file descriptor"]),
            ]
            if start > 80:
                # Port 80 needs privileges here; the server runs as nobody, or as the test's own
                # user when that is not root already.
                user = nobody if os.geteuid() == 0 else None
                rows.append(("port 80 as a normal user", "80", folder, user, subprocess.PIPE, 2,
                             "serve.py: ", ["80", "permission denied"]))
            for name, port, where, user, out, status, start_of_line, words in rows:
                with self.subTest(case=name):
                    if out == "/dev/full":
                        with open(out, "w") as full:
                            run = serve(where, port, stdout=full, user=user)
                            printed, err = finish(run)
                    elif out == "closed":
                        run = serve(where, port, stdout=subprocess.DEVNULL, user=user,
                                    preexec=lambda: os.close(1))
                        printed, err = finish(run)
                    else:
                        run = serve(where, port, stdout=out, user=user)
                        printed, err = finish(run)
                    self.assertEqual(run.returncode, status, err)
                    self.assertFalse(printed, printed)
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertTrue(err.startswith(start_of_line), err)
                    for word in words:
                        self.assertIn(word, err)
            if start <= 80:
                self.skipTest(f"ports from {start} up need no privileges here")


class Requests(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "index.html"), "w") as f:
            f.write("<p>page</p>\n")
        self.server = serve(self.folder.name, "0")
        address = self.server.stdout.readline().strip()
        self.port = int(address.rsplit(":", 1)[1].rstrip("/"))

    def tearDown(self):
        self.server.terminate()
        _, err = self.server.communicate(timeout=30)
        self.folder.cleanup()
        # Nothing on the server's stderr: no traceback for any request.
        self.assertEqual(err, "")

    def ask(self, request):
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as s:
            s.sendall(request)
            reply = b""
            while chunk := s.recv(65536):
                reply += chunk
        return reply.split(b"\r\n", 1)[0].decode("latin-1")

    def test_malformed_requests_get_400(self):
        for request in [b"GET /%00 HTTP/1.0\r\n\r\n", b"GET /a%00b.html HTTP/1.0\r\n\r\n",
                        b"HEAD /%00 HTTP/1.0\r\n\r\n", b"GET /\x00 HTTP/1.0\r\n\r\n"]:
            with self.subTest(request=request):
                status = self.ask(request)
                self.assertRegex(status, r"^HTTP/1\.[01] 400 ")

    def test_the_page_still_comes(self):
        self.assertRegex(self.ask(b"GET /index.html HTTP/1.0\r\n\r\n"), r"^HTTP/1\.[01] 200 ")

    def test_only_regular_files_inside_the_folder(self):
        site = self.folder.name
        outside = tempfile.TemporaryDirectory()
        self.addCleanup(outside.cleanup)
        with open(os.path.join(outside.name, "secret.txt"), "w") as f:
            f.write("secret\n")
        with open(os.path.join(outside.name, "index.html"), "w") as f:
            f.write("<p>outside</p>\n")
        os.symlink(os.path.join(outside.name, "secret.txt"), os.path.join(site, "out.txt"))
        os.symlink(outside.name, os.path.join(site, "outdir"))
        os.mkdir(os.path.join(site, "sub"))
        with open(os.path.join(site, "sub", "page.js"), "w") as f:
            f.write("1;\n")
        os.mkdir(os.path.join(site, "sneaky"))
        os.symlink(os.path.join(outside.name, "index.html"),
                   os.path.join(site, "sneaky", "index.html"))
        os.symlink("index.html", os.path.join(site, "same.html"))
        os.mkfifo(os.path.join(site, "pipe"))
        # path, the status it gets
        rows = [
            ("/", 200),
            ("/sub/page.js", 200),
            ("/same.html", 200),
            ("/out.txt", 404),
            ("/outdir/secret.txt", 404),
            ("/outdir/", 404),
            ("/sneaky/", 404),
            ("/sub/", 404),
            ("/pipe", 404),
            ("/../secret.txt", 404),
        ]
        for path, status in rows:
            with self.subTest(path=path):
                line = self.ask(f"GET {path} HTTP/1.0\r\n\r\n".encode())
                self.assertRegex(line, rf"^HTTP/1\.[01] {status} ")

    def test_a_client_that_went_away_is_not_logged(self):
        with open(os.path.join(self.folder.name, "big.bin"), "wb") as f:
            f.write(bytes(32 << 20))
        # name, what the client sends before it resets the connection, whether it reads first
        rows = [
            ("gone in the middle of a request", b"GET /index.ht", False),
            ("gone in the middle of a download", b"GET /big.bin HTTP/1.0\r\n\r\n", True),
            ("gone before a word", b"", False),
        ]
        for name, request, reads in rows:
            with self.subTest(case=name):
                s = socket.create_connection(("127.0.0.1", self.port), timeout=30)
                if request:
                    s.sendall(request)
                if reads:
                    s.recv(4096)
                # A reset rather than a close, as a browser tab that is shut or a crash gives.
                s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                s.close()
        # The server still answers; tearDown checks that it said nothing.
        self.assertRegex(self.ask(b"GET / HTTP/1.0\r\n\r\n"), r"^HTTP/1\.[01] 200 ")


if __name__ == "__main__":
    unittest.main()

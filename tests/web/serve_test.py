#!/usr/bin/env python3
"""The page server's own checks: bad ports are refused in one line, malformed requests get a 400.

Usage: serve_test.py (from anywhere); it serves a scratch folder of its own.
"""
import os
import socket
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE = os.path.join(ROOT, "web", "serve.py")


def serve(folder, port):
    env = dict(os.environ, PORT=port)
    return subprocess.Popen([sys.executable, SERVE, folder], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


class BadPorts(unittest.TestCase):
    def test_one_line_and_status_2(self):
        with tempfile.TemporaryDirectory() as folder:
            for port in ["abc", "70000", "65536", "-1", "9000 9001", " 80", "+80", "8_0", "1e3",
                         "٨٠", "80\n"]:
                with self.subTest(port=port):
                    run = serve(folder, port)
                    out, err = run.communicate(timeout=30)
                    self.assertEqual(run.returncode, 2)
                    self.assertEqual(out, "")
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertTrue(err.startswith("serve.py: PORT must be an integer from 0 to "
                                                   "65535, not "), err)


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


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Self-check of the demo server: python3 -m unittest demo/test_server.py"""

import http.client
import json
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "server.py")
WAIT = 10.0


def start_server(*args):
    proc = subprocess.Popen([sys.executable, SERVER, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    ready, _, _ = select.select([proc.stdout], [], [], WAIT)
    line = proc.stdout.readline().decode() if ready else ""
    return proc, line


def stop_server(proc):
    os.kill(proc.pid, signal.SIGTERM)
    try:
        return proc.wait(WAIT)
    finally:
        proc.stdout.close()
        proc.stderr.close()


class EventStream:
    """A raw text/event-stream reader, as a page's EventSource sees the stream."""

    def __init__(self, port, page=""):
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=WAIT)
        self.conn.request("GET", "/events?page=" + page)
        self.response = self.conn.getresponse()

    def next_event(self):
        """(event name, data) of the next event; comments and the retry field are skipped."""
        name, data = "message", []
        while True:
            line = self.response.readline()
            if not line:
                raise EOFError("event stream closed")
            line = line.decode("utf-8").rstrip("\n")
            if line == "":
                if data:
                    return name, "\n".join(data)
                name = "message"
                continue
            field, _, value = line.partition(":")
            value = value[1:] if value.startswith(" ") else value
            if field == "event":
                name = value
            elif field == "data":
                data.append(value)

    def close(self):
        self.response.close()  # it holds the socket open on its own
        self.conn.close()


class ServerLifecycleTest(unittest.TestCase):
    def test_first_line_port_file_and_clean_exit(self):
        with tempfile.TemporaryDirectory() as tmp:
            port_file = os.path.join(tmp, "port")
            proc, line = start_server("--port-file", port_file)
            try:
                match = re.fullmatch(r"http://127\.0\.0\.1:(\d+)/\n", line)
                self.assertIsNotNone(match, line)
                with open(port_file) as f:
                    self.assertEqual(f.read(), match.group(1))
                self.assertEqual(os.listdir(tmp), ["port"], "temporary port file left behind")
                conn = http.client.HTTPConnection("127.0.0.1", int(match.group(1)), timeout=WAIT)
                conn.request("GET", "/")
                self.assertEqual(conn.getresponse().status, 200)
                conn.close()
            finally:
                code = stop_server(proc)
            self.assertEqual(code, 0)


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.proc, line = start_server()
        match = re.fullmatch(r"http://127\.0\.0\.1:(\d+)/\n", line)
        if not match:
            stop_server(cls.proc)
            raise RuntimeError("server did not start: %r" % line)
        cls.port = int(match.group(1))

    @classmethod
    def tearDownClass(cls):
        stop_server(cls.proc)

    def setUp(self):
        # The streams of the test before may still be open on the server's side (it sees a closed peer
        # at its next poll): counts of delivered events start from none.
        self.wait_for_clients(0)

    def request(self, method, path, body=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=WAIT)
        try:
            conn.request(method, path, body=body)
            response = conn.getresponse()
            return response.status, response.getheader("Content-Type", ""), response.headers, response.read()
        finally:
            conn.close()

    def clients(self, page=None):
        status, _, _, body = self.request("GET", "/api/clients" + ("?page=" + page if page else ""))
        self.assertEqual(status, 200)
        return json.loads(body)["clients"]

    def wait_for_clients(self, count, page=None):
        deadline = time.monotonic() + WAIT
        while self.clients(page) != count:
            if time.monotonic() > deadline:
                self.fail("expected %d clients, have %d" % (count, self.clients(page)))
            time.sleep(0.05)

    def open_stream(self, page=""):
        stream = EventStream(self.port, page)
        self.addCleanup(stream.close)
        self.assertEqual(stream.response.getheader("Content-Type"), "text/event-stream; charset=utf-8")
        return stream

    def test_pages_are_utf8_and_carry_the_push(self):
        for path, needs_buttons in [("/", True), ("/operator/live", True), ("/frames", False),
                                    ("/frames/inner", True), ("/title", False)]:
            with self.subTest(path=path):
                status, kind, _, body = self.request("GET", path)
                self.assertEqual(status, 200)
                self.assertEqual(kind, "text/html; charset=utf-8")
                text = body.decode("utf-8")
                self.assertIn('<meta charset="utf-8">', text)
                self.assertIn('src="/static/app.js"', text)
                self.assertEqual('id="notice-buttons"' in text, needs_buttons)
        for path, kind in [("/static/app.js", "text/javascript; charset=utf-8"),
                           ("/static/style.css", "text/css; charset=utf-8")]:
            with self.subTest(path=path):
                status, got, _, body = self.request("GET", path)
                self.assertEqual((status, got), (200, kind))
                body.decode("utf-8")

    def test_unknown_paths_are_404(self):
        for path in ["/nope", "/operator/live/extra", "/index.html", "/static/missing.js",
                     "/static/../server.py", "/static/%2E%2E/server.py", "/api/console"]:
            with self.subTest(path=path):
                self.assertEqual(self.request("GET", path)[0], 404)
        self.assertEqual(self.request("POST", "/api/nothing", b"x")[0], 404)

    def test_showfile_serves_an_attachment(self):
        status, kind, headers, body = self.request("GET", "/_showfile.php?file=fatura-1042.pdf")
        self.assertEqual((status, kind), (200, "application/pdf"))
        self.assertEqual(headers["Content-Disposition"], 'attachment; filename="fatura-1042.pdf"')
        self.assertTrue(body.startswith(b"%PDF-"))
        status, kind, _, body = self.request("GET", "/_showfile.php?file=bilgi.txt")
        self.assertEqual((status, kind), (200, "text/plain; charset=utf-8"))
        self.assertIn("Türkçe", body.decode("utf-8"))

    def test_showfile_refuses_names_outside_its_folder(self):
        for name in ["../../server.py", "..%2F..%2Fserver.py", "%2E%2E%2F%2E%2E%2Ftest_server.py", "../index.html",
                     "../static/app.js", "/etc/passwd", "..", ".", "", "bilgi.txt%00.pdf"]:
            with self.subTest(name=name):
                status, _, headers, body = self.request("GET", "/_showfile.php?file=" + name)
                self.assertEqual(status, 404)
                self.assertIsNone(headers["Content-Disposition"])
                self.assertNotIn(b"import", body)
        self.assertEqual(self.request("GET", "/_showfile.php")[0], 404)

    def test_clients_follow_connects_and_disconnects(self):
        self.wait_for_clients(0)
        live = self.open_stream("live")
        self.open_stream("frame")
        self.wait_for_clients(2)
        self.assertEqual(self.clients("live"), 1)
        self.assertEqual(self.clients("dashboard"), 0)
        live.close()
        self.wait_for_clients(1)
        self.assertEqual(self.clients("live"), 0)

    def test_console_body_reaches_the_page_exactly(self):
        stream = self.open_stream("live")
        self.wait_for_clients(1)
        bodies = [
            '{"ntype":2,"ntitle":"Yeni Mesaj","nmsg":"Ayşe Yılmaz: Merhaba, siparişim nerede?","nsound":true}',
            "ş ı İ ğ ü ö ç Ş Ğ Ü Ö Ç",
            "iki\nsatır\r\nüç\rdört\n\n",
            "data: sahte\n\nevent: throw\n",
            '"tırnak" \\ ters bölü \u2028 \u0000 \U0001F514',
            '{"ntype":2,"ntitle":"Bozuk","nmsg":"kapanmamış',
            "",
        ]
        for body in bodies:
            with self.subTest(body=body):
                status, _, _, reply = self.request("POST", "/api/console", body.encode("utf-8"))
                self.assertEqual(status, 200)
                self.assertEqual(json.loads(reply), {"delivered": 1})
                name, data = stream.next_event()
                self.assertEqual(name, "console")
                self.assertEqual(json.loads(data), body)

    def test_push_goes_to_the_named_page_only(self):
        frame = self.open_stream("frame")
        top = self.open_stream("frames")
        self.wait_for_clients(2)
        self.assertEqual(json.loads(self.request("POST", "/api/console?page=frame", "çerçeve".encode())[3]),
                         {"delivered": 1})
        self.assertEqual(json.loads(self.request("POST", "/api/console", "herkes".encode())[3]), {"delivered": 2})
        self.assertEqual(frame.next_event(), ("console", '"çerçeve"'))
        self.assertEqual(frame.next_event(), ("console", '"herkes"'))
        self.assertEqual(top.next_event(), ("console", '"herkes"'))

    def test_flood_carries_text_count_and_spread(self):
        stream = self.open_stream("dashboard")
        self.wait_for_clients(1)
        body = '{"ntitle":"Yoğun","nmsg":"bildirim {n}"}'
        status, _, _, reply = self.request("POST", "/api/flood?count=2000&over=10000", body.encode("utf-8"))
        self.assertEqual((status, json.loads(reply)), (200, {"delivered": 1}))
        name, data = stream.next_event()
        self.assertEqual((name, json.loads(data)), ("flood", {"text": body, "count": 2000, "over": 10000}))
        self.assertEqual(json.loads(self.request("POST", "/api/flood?count=3", b"x")[3]), {"delivered": 1})
        self.assertEqual(json.loads(stream.next_event()[1]), {"text": "x", "count": 3, "over": 0})
        for query in ["", "?count=0", "?count=-1", "?count=100001", "?count=5&over=600001", "?count=5&over=x"]:
            with self.subTest(query=query):
                self.assertEqual(self.request("POST", "/api/flood" + query, b"x")[0], 400)

    def test_throw_and_invalid_bodies(self):
        stream = self.open_stream()
        self.wait_for_clients(1)
        self.assertEqual(self.request("POST", "/api/console", b"\xff\xfe")[0], 400)
        status, _, _, reply = self.request("POST", "/api/throw")
        self.assertEqual((status, json.loads(reply)), (200, {"delivered": 1}))
        self.assertEqual(stream.next_event()[0], "throw")

    def test_web_notification_and_navigation_to_another_host_name(self):
        stream = self.open_stream("live")
        self.wait_for_clients(1)
        notification = {"title": "Gülşen Kılıç", "body": "İade formu?", "tag": "sohbet-1", "silent": True}
        status, _, _, reply = self.request("POST", "/api/webnotify", json.dumps(notification).encode("utf-8"))
        self.assertEqual((status, json.loads(reply)), (200, {"delivered": 1}))
        self.assertEqual(stream.next_event(), ("webnotify", json.dumps(notification, ensure_ascii=False)))
        for body in [b"[1]", b"nesne degil", b"\xff"]:
            with self.subTest(body=body):
                self.assertEqual(self.request("POST", "/api/webnotify", body)[0], 400)
        self.assertEqual(self.request("POST", "/api/navigate?host=localhost", b"/operator/live")[0], 200)
        name, data = stream.next_event()
        self.assertEqual(name, "navigate")
        self.assertEqual(json.loads(data), "http://localhost:%d/operator/live" % self.port)
        self.assertEqual(self.request("POST", "/api/navigate?host=example.com", b"/")[0], 400)

    def test_stream_fault_ends_the_streams_and_fails_the_next_requests(self):
        stream = self.open_stream("live")
        self.wait_for_clients(1)
        status, _, _, reply = self.request("POST", "/api/stream-fault?status=500&count=1", b"")
        self.assertEqual((status, json.loads(reply)), (200, {"closed": 1}))
        with self.assertRaises(EOFError):
            stream.next_event()
        self.assertEqual(self.request("GET", "/events")[0], 500)
        self.open_stream()  # served again
        # For some seconds: every request in them fails, the first one after is served.
        self.assertEqual(self.request("POST", "/api/stream-fault?status=503&seconds=1", b"")[0], 200)
        self.assertEqual(self.request("GET", "/events")[0], 503)
        deadline = time.monotonic() + WAIT
        while self.request("HEAD", "/events")[0] != 200:
            self.assertLess(time.monotonic(), deadline, "the outage did not end")
            time.sleep(0.1)
        for query in ["status=404&count=1", "status=500&count=x", "status=500&seconds=9999"]:
            with self.subTest(query=query):
                self.assertEqual(self.request("POST", "/api/stream-fault?" + query, b"")[0], 400)


if __name__ == "__main__":
    unittest.main()

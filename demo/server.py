#!/usr/bin/env python3
"""Demo help-desk web application for Velmora Alarm.

Serves the pages under site/ on 127.0.0.1 and lets a test make every open page write to its
console without a click: the pages listen on /events (server-sent events), and
POST /api/console makes each of them call console.log() with the posted text.

  python3 demo/server.py [--port N] [--port-file PATH] [--verbose]

Pages: / (dashboard), /operator/live, /frames (with /frames/inner in an iframe), /title.
POST /api/console  body (UTF-8) -> console.log(body) on every page; {"delivered": N}
POST /api/flood?count=N&over=MS  body (UTF-8) -> every page logs the body N times, each "{n}" in it
                   numbered from 1, spread evenly over MS milliseconds (0: all at once); {"delivered": N}
POST /api/throw    -> every page throws an uncaught error; {"delivered": N}
POST /api/hang     -> every page's script runs for ever, as a runaway script does; {"delivered": N}
POST /api/navigate -> every page goes to the same-origin path in the body; {"delivered": N}
                   ?host=localhost (or 127.0.0.1): to that path on this host name instead, another origin
POST /api/webnotify body {"title", "body", "tag", "silent"} -> every page asks for the notification
                   permission and shows a web notification (new Notification); {"delivered": N}
POST /api/stream-fault?status=S&count=N  (or &seconds=T) -> the open event streams end, and the next N
                   requests to /events (or those of the next T seconds) are answered with status S (500-599);
                   {"closed": N}. The pages' streams come back by themselves once it is over.
GET  /api/clients  -> {"clients": N}, the pages connected to /events
A ?page=NAME query (dashboard, live, frames, frame, title) limits the three to one kind of page.
GET  /_showfile.php?file=NAME  -> site/files/NAME as an attachment
"""

import argparse
import json
import os
import queue
import select
import signal
import socket
import sys
import threading
import time
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
FILES = os.path.join(SITE, "files")
STATIC = os.path.join(SITE, "static")
PAGES = {
    "/": "index.html",
    "/operator/live": "live.html",
    "/frames": "frames.html",
    "/frames/inner": "frame-inner.html",
    "/title": "title.html",
    "/open": "open.html",
}
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".svg": "image/svg+xml; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    ".pdf": "application/pdf",
}
KEEPALIVE_SECONDS = 15.0
# How often an idle event stream looks whether its page has gone, so /api/clients stays current.
POLL_SECONDS = 0.5
MAX_BODY = 1 << 20
MAX_FLOOD_COUNT = 100000
MAX_FLOOD_MS = 600000


class Hub:
    """The pages connected to /events, each with its own queue of events in arrival order."""

    def __init__(self):
        self._lock = threading.Lock()
        self._clients = {}  # queue -> page name the client gave
        self.stopping = threading.Event()
        self._fault_status = 0
        self._fault_count = 0
        self._fault_until = 0.0  # time.monotonic()

    def start_fault(self, status, count, seconds):
        """Ends the open streams; the next count requests (or those of seconds) get status."""
        with self._lock:
            self._fault_status = status
            self._fault_count = count
            self._fault_until = time.monotonic() + seconds
            targets = list(self._clients)
        for q in targets:
            q.put((None, None))
        return len(targets)

    def take_fault(self):
        """The status that a request to /events gets now; 0 when it is served."""
        with self._lock:
            if self._fault_count > 0:
                self._fault_count -= 1
                return self._fault_status
            if time.monotonic() < self._fault_until:
                return self._fault_status
            return 0

    def add(self, page):
        q = queue.SimpleQueue()
        with self._lock:
            self._clients[q] = page
        return q

    def remove(self, q):
        with self._lock:
            self._clients.pop(q, None)

    def count(self, page=None):
        with self._lock:
            return sum(1 for p in self._clients.values() if page is None or p == page)

    def publish(self, event, data, page=None):
        with self._lock:
            targets = [q for q, p in self._clients.items() if page is None or p == page]
        for q in targets:
            q.put((event, data))
        return len(targets)


def safe_entry(folder, name):
    """Path of `name` only when it is a visible regular file directly inside `folder`."""
    if not name or name.startswith(".") or name not in os.listdir(folder):
        return None
    path = os.path.join(folder, name)
    return path if os.path.isfile(path) else None


class Handler(BaseHTTPRequestHandler):
    server_version = "VelmoraDemo/1.0"
    hub = None  # set in main()
    verbose = False

    def log_message(self, format, *args):
        if self.verbose:
            super().log_message(format, *args)

    def send_body(self, status, body, content_type, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for key, value in extra:
            self.send_header(key, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_json(self, obj, status=HTTPStatus.OK):
        self.send_body(status, json.dumps(obj).encode(), "application/json; charset=utf-8")

    def send_text(self, status, text):
        self.send_body(status, (text + "\n").encode(), "text/plain; charset=utf-8")

    def send_file(self, path, extra=()):
        with open(path, "rb") as f:
            body = f.read()
        kind = TYPES.get(os.path.splitext(path)[1], "application/octet-stream")
        self.send_body(HTTPStatus.OK, body, kind, extra)

    def do_GET(self):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        if url.path in PAGES:
            self.send_file(os.path.join(SITE, PAGES[url.path]))
        elif url.path.startswith("/static/"):
            path = safe_entry(STATIC, url.path[len("/static/"):])
            if path:
                self.send_file(path)
            else:
                self.send_text(HTTPStatus.NOT_FOUND, "Bulunamadı")
        elif url.path == "/_showfile.php":
            self.show_file(query.get("file", [""])[0])
        elif url.path == "/events":
            self.stream_events(query.get("page", [""])[0])
        elif url.path == "/api/clients":
            page = query.get("page", [None])[0]
            self.send_json({"clients": self.hub.count(page)})
        else:
            self.send_text(HTTPStatus.NOT_FOUND, "Bulunamadı")

    do_HEAD = do_GET

    def do_POST(self):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        page = query.get("page", [None])[0]
        if url.path not in ("/api/console", "/api/flood", "/api/throw", "/api/hang", "/api/navigate",
                            "/api/webnotify", "/api/stream-fault"):
            self.send_text(HTTPStatus.NOT_FOUND, "Bulunamadı")
            return
        if url.path == "/api/stream-fault":
            status, count = query.get("status", ["500"])[0], query.get("count", ["0"])[0]
            seconds = query.get("seconds", ["0"])[0]
            if not (status.isdigit() and 500 <= int(status) <= 599 and count.isdigit() and seconds.isdigit()
                    and int(seconds) <= 3600):
                self.send_text(HTTPStatus.BAD_REQUEST, "status 500-599, count ve seconds (0-3600) olmalı")
                return
            self.send_json({"closed": self.hub.start_fault(int(status), int(count), int(seconds))})
            return
        length = self.headers.get("Content-Length", "0")
        if not length.isdigit():
            self.send_text(HTTPStatus.BAD_REQUEST, "Content-Length geçersiz")
            return
        if int(length) > MAX_BODY:
            self.send_text(HTTPStatus.REQUEST_ENTITY_TOO_LARGE, "İleti çok büyük")
            return
        raw = self.rfile.read(int(length))
        if url.path == "/api/throw":
            self.send_json({"delivered": self.hub.publish("throw", "null", page)})
            return
        if url.path == "/api/hang":
            # The page's script runs for ever, as a runaway script would: the program must notice it.
            self.send_json({"delivered": self.hub.publish("hang", "null", page)})
            return
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            self.send_text(HTTPStatus.BAD_REQUEST, "Gövde UTF-8 değil")
            return
        if url.path == "/api/navigate":
            if not text.startswith("/") or text.startswith("//"):
                self.send_text(HTTPStatus.BAD_REQUEST, "Yalnızca bu sitenin bir yolu")
                return
            host = query.get("host", [None])[0]
            if host is not None:
                if host not in ("localhost", "127.0.0.1"):
                    self.send_text(HTTPStatus.BAD_REQUEST, "Yalnızca localhost ya da 127.0.0.1")
                    return
                text = "http://%s:%d%s" % (host, self.server.server_address[1], text)
            self.send_json({"delivered": self.hub.publish("navigate", json.dumps(text), page)})
            return
        if url.path == "/api/webnotify":
            try:
                request_body = json.loads(text)
            except ValueError:
                request_body = None
            if not isinstance(request_body, dict):
                self.send_text(HTTPStatus.BAD_REQUEST, "Gövde bir JSON nesnesi olmalı")
                return
            data = json.dumps(request_body, ensure_ascii=False)
            self.send_json({"delivered": self.hub.publish("webnotify", data, page)})
            return
        if url.path == "/api/flood":
            count, over = query.get("count", [""])[0], query.get("over", ["0"])[0]
            if not (count.isdigit() and 1 <= int(count) <= MAX_FLOOD_COUNT and over.isdigit()
                    and int(over) <= MAX_FLOOD_MS):
                self.send_text(HTTPStatus.BAD_REQUEST, "count 1-%d, over 0-%d olmalı" % (MAX_FLOOD_COUNT, MAX_FLOOD_MS))
                return
            data = json.dumps({"text": text, "count": int(count), "over": int(over)}, ensure_ascii=False)
            self.send_json({"delivered": self.hub.publish("flood", data, page)})
            return
        # JSON keeps line breaks inside the single data line that SSE allows; the page decodes it.
        data = json.dumps(text, ensure_ascii=False)
        self.send_json({"delivered": self.hub.publish("console", data, page)})

    def show_file(self, name):
        path = safe_entry(FILES, name)
        if path is None:
            self.send_text(HTTPStatus.NOT_FOUND, "Dosya bulunamadı")
            return
        # The names in files/ are plain ASCII without quotes, so they go into the header as they are.
        self.send_file(path, [("Content-Disposition", 'attachment; filename="%s"' % name)])

    def stream_events(self, page):
        fault = self.hub.take_fault()
        if fault:
            self.send_text(fault, "Canlı akış şu an kullanılamıyor")
            return
        self.send_response(HTTPStatus.OK)
        self.send_header("Content-Type", "text/event-stream; charset=utf-8")
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.close_connection = True
        if self.command == "HEAD":
            return
        q = self.hub.add(page)
        idle = 0.0
        try:
            self.wfile.write(b"retry: 1000\n: connected\n\n")
            while not self.hub.stopping.is_set():
                try:
                    event, data = q.get(timeout=POLL_SECONDS)
                except queue.Empty:
                    if self.peer_closed():
                        break
                    idle += POLL_SECONDS
                    if idle >= KEEPALIVE_SECONDS:
                        self.wfile.write(b": keep-alive\n\n")
                        idle = 0.0
                    continue
                if event is None:
                    break  # a fault ends the stream
                self.wfile.write(("event: %s\ndata: %s\n\n" % (event, data)).encode("utf-8"))
                idle = 0.0
        except OSError:
            pass  # the page went away while we wrote
        finally:
            self.hub.remove(q)

    def peer_closed(self):
        readable, _, _ = select.select([self.connection], [], [], 0)
        if not readable:
            return False
        try:
            return self.connection.recv(1, socket.MSG_PEEK) == b""
        except OSError:
            return True


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that drops a connection mid-response is normal, not worth a traceback.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def write_port_file(path, port):
    tmp = "%s.%d.tmp" % (path, os.getpid())
    with open(tmp, "w") as f:
        f.write(str(port))
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description="Velmora Alarm demo help-desk server")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1; 0 lets the OS choose")
    parser.add_argument("--port-file", help="write the chosen port to this file")
    parser.add_argument("--verbose", action="store_true", help="log every request to stderr")
    args = parser.parse_args()

    hub = Hub()
    Handler.hub = hub
    Handler.verbose = args.verbose
    server = Server(("127.0.0.1", args.port), Handler)
    port = server.server_address[1]

    def stop(signum, frame):
        hub.stopping.set()
        # shutdown() waits for serve_forever() to return, so it must not run on this thread.
        threading.Thread(target=server.shutdown).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    if args.port_file:
        write_port_file(args.port_file, port)
    print("http://127.0.0.1:%d/" % port, flush=True)
    try:
        server.serve_forever()
    finally:
        server.server_close()


if __name__ == "__main__":
    main()

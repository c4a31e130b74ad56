"""The test staff site: an HTTPS server that records every request and the reports pages post back.

Pages are made on the Python side by the test modules (`page`, `download`, `route`, ...). Every HTML page
made with `page` carries a small prelude script that defines `e2eReport(kind, data)` and
`e2eBridge()` and reports a "load" event, with the page's title and what it sees of `kavettaDesktop`,
when its `load` event fires. Reports are POSTed to the page's own origin, so they need no CORS.
"""

import html
import json
import socket
import ssl
import threading
import time
import urllib.parse
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from .util import DEFAULT_TIMEOUT, E2EFailure, wait_until

REPORT_PATH = "/__e2e/report"

# Defined on every page made with Site.page before the page's own scripts run.
PRELUDE = """
window.e2eReport = function (kind, data) {
  var report = JSON.stringify({kind: kind, data: data === undefined ? null : data,
                               href: location.href, top: window === window.top});
  return fetch('%(report)s', {method: 'POST', body: report, keepalive: true});
};
window.e2eBridge = function () {
  var descriptor = Object.getOwnPropertyDescriptor(window, 'kavettaDesktop');
  var bridge = window.kavettaDesktop;
  var seen = {type: typeof bridge, present: 'kavettaDesktop' in window};
  if (descriptor) {
    seen.descriptor = {writable: descriptor.writable, enumerable: descriptor.enumerable,
                       configurable: descriptor.configurable, hasValue: 'value' in descriptor};
  }
  if (bridge && typeof bridge === 'object') {
    seen.keys = Object.keys(bridge);
    seen.frozen = Object.isFrozen(bridge);
    seen.version = bridge.version;
    seen.site = bridge.site;
    seen.moves = bridge.moves;
  }
  return seen;
};
addEventListener('load', function () {
  e2eReport('load', {title: document.title, bridge: e2eBridge(), referrer: document.referrer,
                     innerWidth: innerWidth, innerHeight: innerHeight,
                     opener: window.opener !== null});
});
""" % {"report": REPORT_PATH}


CLICK_TARGET = ('<button id="e2e-click" style="position: fixed; left: 0; top: 0; width: 100%; height: 100%; '
                'opacity: 0.01">click</button>')


@dataclass
class Response:
    """What a route answers. `delay` holds the answer back: seconds, a threading.Event the test sets to
    release it, or None for the rest of the test. `drop` closes the connection without any answer, which
    the client sees as a network failure. `cut_after` sends only that many bytes of the body, with the
    length of all of it announced, and then closes the connection: a body that breaks off midway;
    `cut_hold`, an Event, keeps the connection open after those bytes until the test sets it."""
    status: int = 200
    body: bytes | str = b""
    content_type: str = "text/html; charset=utf-8"
    headers: list = field(default_factory=list)
    delay: float | threading.Event | None = 0.0
    drop: bool = False
    cut_after: int | None = None
    cut_hold: threading.Event | None = None


@dataclass
class Request:
    """One request as the site saw it."""
    method: str
    host: str
    port: int
    path: str
    query: dict
    raw_query: str
    headers: dict
    body: bytes

    def __repr__(self):
        return f"{self.method} https://{self.host}:{self.port}{self.path}{'?' if self.raw_query else ''}{self.raw_query}"


def page_html(title="", body="", script="", head=""):
    """An HTML page with the reporting prelude; `title` is escaped, the other parts are used as given."""
    return (f"<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>{html.escape(title)}</title>"
            f"<script>{PRELUDE}</script>{head}</head>\n<body>{body}\n<script>{script}</script></body></html>\n")


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "KavettaTestSite/1"

    def log_message(self, format, *args):
        pass

    def _serve(self):
        site = self.server.site
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        parts = urllib.parse.urlsplit(self.path)
        host = urllib.parse.urlsplit("//" + (self.headers.get("Host") or "")).hostname or ""
        request = Request(method=self.command, host=host, port=self.server.server_address[1],
                          path=parts.path, query=urllib.parse.parse_qs(parts.query, keep_blank_values=True),
                          raw_query=parts.query, headers={k.lower(): v for k, v in self.headers.items()},
                          body=body)
        response = site._respond(request)
        stopping = site._stopping
        if response.delay is None:
            stopping.wait()
        elif isinstance(response.delay, threading.Event):
            while not response.delay.wait(0.1) and not stopping.is_set():
                pass
        elif response.delay:
            stopping.wait(response.delay)
        if response.drop or stopping.is_set():
            self.close_connection = True
            return
        payload = response.body.encode() if isinstance(response.body, str) else response.body
        self.send_response(response.status)
        self.send_header("Content-Type", response.content_type)
        self.send_header("Content-Length", str(len(payload)))
        self.send_header("Cache-Control", "no-store")
        for name, value in response.headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(payload if response.cut_after is None else payload[:response.cut_after])
        if response.cut_after is not None:
            self.wfile.flush()
            while response.cut_hold and not response.cut_hold.wait(0.1) and not stopping.is_set():
                pass
            self.close_connection = True

    do_GET = do_POST = do_HEAD = do_PUT = do_DELETE = do_OPTIONS = _serve


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, site):
        self.site = site
        self.connections = set()
        super().__init__(address, _Handler)

    def get_request(self):
        connection, address = self.socket.accept()
        # The handshake happens in the handler's thread, so one stalled client cannot block the others.
        connection = self.site._context.wrap_socket(connection, server_side=True, do_handshake_on_connect=False)
        self.connections.add(connection)
        return connection, address

    def shutdown_request(self, request):
        self.connections.discard(request)
        super().shutdown_request(request)

    def close_connections(self):
        """Ends every connection a client keeps open, so that its next request connects afresh."""
        for connection in list(self.connections):
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def handle_error(self, request, client_address):
        # Clients that hang up mid-request (a page that navigates away) are normal here.
        pass


class Site:
    """The HTTPS test site on 127.0.0.1:443 and :8443, serving every test host."""

    PORTS = (443, 8443)

    def __init__(self, cert, key, hosts):
        self.hosts = hosts
        self._lock = threading.Condition()
        self._routes = {}
        self._requests = []
        self._reports = []
        self._stopping = threading.Event()
        self._cert, self._key = cert, key
        self._context = None
        self.use_certificate(cert, key)
        self._servers = []
        self.start()

    def start(self):
        """Starts listening on the ports, as when the site comes (back) up."""
        self._servers = [_Server(("127.0.0.1", port), self) for port in self.PORTS]
        for server in self._servers:
            threading.Thread(target=server.serve_forever, daemon=True).start()

    def stop(self):
        """Stops listening and ends every open connection, as when the site goes down: a client's next
        attempt is refused. Routes, requests and reports are kept."""
        for server in self._servers:
            server.shutdown()
            server.server_close()
            server.close_connections()
        self._servers = []

    def use_certificate(self, cert=None, key=None, client_ca=None):
        """Answers new connections with this certificate (the test CA's own when none is given), and ends
        the open ones, so that a client meets the certificate on its next request. With `client_ca` (a
        CA certificate file), every connection must show a client certificate that this CA signed."""
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert or self._cert, key or self._key)
        if client_ca:
            context.verify_mode = ssl.CERT_REQUIRED
            context.load_verify_locations(client_ca)
        self._context = context
        for server in getattr(self, "_servers", []):
            server.close_connections()

    def close(self):
        self._stopping.set()
        self.stop()

    def reset(self):
        """Forgets all routes, requests and reports, and releases responses held back for ever; the site
        listens again with the test CA's certificate."""
        if not self._servers:
            self.start()
        self.use_certificate()
        with self._lock:
            self._stopping.set()
            self._routes.clear()
            self._requests.clear()
            self._reports.clear()
            self._stopping = threading.Event()

    # Routes. A route is keyed by host (None: any host) and path; the query never matters for matching.

    def route(self, path, answer, host=None):
        """`answer` is a Response or a function of the Request that returns one."""
        with self._lock:
            self._routes[(host, path)] = answer

    def page(self, path, title="", body="", script="", head="", host=None, status=200, headers=(),
             on_click=None):
        """An HTML page. With `on_click` (script text), the whole page is one button that runs it, so a
        test can give a page a user gesture by clicking anywhere in the window (Desktop.click)."""
        if on_click is not None:
            body += CLICK_TARGET
            script = f"document.getElementById('e2e-click').onclick = function () {{ {on_click} }};\n{script}"
        self.route(path, Response(status=status, body=page_html(title, body, script, head),
                                  headers=list(headers)), host)

    def link_page(self, path, hrefs, title="Links", host=None, script=""):
        """A page that is one link over the whole window. Each real click (Desktop.click) first points
        the link at the next address of `hrefs` and reports "clicked" with its index and href, so the web
        view follows that address as a link the user clicked. A click after the last address reports
        "alive" with the number of clicks the document counted, which only the same document, never left
        or reloaded, can know. `script` runs after the link's own."""
        script = f"""
var hrefs = {json.dumps(hrefs)};
var clicks = 0;
document.getElementById('e2e-link').addEventListener('click', function (event) {{
  if (clicks >= hrefs.length) {{
    event.preventDefault();
    e2eReport('alive', {{clicks: clicks, title: document.title}});
    return;
  }}
  this.href = hrefs[clicks];
  e2eReport('clicked', {{index: clicks, href: this.getAttribute('href')}});
  clicks += 1;
}});
{script}
"""
        body = ('<a id="e2e-link" href="#" style="position: fixed; left: 0; top: 0; '
                'width: 100%; height: 100%; display: block">link</a>')
        self.page(path, title=title, body=body, script=script, host=host)

    def download(self, path, data, filename=None, content_type="application/octet-stream", host=None,
                 disposition="attachment", delay=0.0):
        headers = []
        if filename is not None:
            headers.append(("Content-Disposition", f'{disposition}; filename="{filename}"'))
        self.route(path, Response(body=data, content_type=content_type, headers=headers, delay=delay), host)

    def redirect(self, path, location, status=302, host=None):
        self.route(path, Response(status=status, headers=[("Location", location)]), host)

    def _respond(self, request):
        if request.path == REPORT_PATH and request.method == "POST":
            try:
                report = json.loads(request.body or b"null")
            except ValueError:
                report = {"kind": "unparsable", "data": request.body.decode(errors="replace")}
            if not isinstance(report, dict):
                report = {"kind": "unparsable", "data": report}
            report["host"] = request.host
            report["port"] = request.port
            with self._lock:
                self._reports.append(report)
                self._lock.notify_all()
            return Response(status=204)
        with self._lock:
            self._requests.append(request)
            self._lock.notify_all()
            answer = self._routes.get((request.host, request.path)) or self._routes.get((None, request.path))
        if answer is None:
            return Response(status=404, body=page_html("Not found", "<p>Not found</p>"))
        return answer(request) if callable(answer) else answer

    # Observations.

    def requests(self, host=None, path=None, match=None):
        with self._lock:
            found = list(self._requests)
        return [r for r in found if (host is None or r.host == host) and (path is None or r.path == path)
                and (match is None or match(r))]

    def reports(self, kind=None, match=None, after=0):
        """The reports of `kind` (None: any) that `match` accepts, of those that came after `after` (a
        place in the log that `report_mark` gave)."""
        with self._lock:
            found = self._reports[after:]
        return [r for r in found if (kind is None or r.get("kind") == kind) and (match is None or match(r))]

    def report_mark(self):
        """A place in the report log: reports after it are those the site is sent from now on."""
        with self._lock:
            return len(self._reports)

    def wait_for_request(self, host=None, path=None, match=None, timeout=DEFAULT_TIMEOUT):
        """The first request to `host` and `path` (either None: any) that `match` accepts."""
        what = f"a request for https://{host or '*'}{path or '/*'}"
        return wait_until(what, lambda: next(iter(self.requests(host, path, match)), None), timeout)

    def wait_for_report(self, kind, match=None, timeout=DEFAULT_TIMEOUT):
        """The first report of `kind` that `match` accepts; a report is a dict with kind, data, href, top
        (true in the top frame), host and port."""
        return self.wait_for_report_after(0, kind, match, timeout)

    def wait_for_report_after(self, mark, kind, match=None, timeout=DEFAULT_TIMEOUT):
        """As wait_for_report, among the reports that came after `mark` (see report_mark)."""
        what = f"a {kind!r} report" + (f" after report {mark}" if mark else "")
        return wait_until(what, lambda: next(iter(self.reports(kind, match, mark)), None), timeout)

    def expect_no_request(self, host=None, path=None, match=None, settle=2.0):
        """Gives the app a moment, then fails if a matching request arrived. Only ever used after the
        app has been seen doing what comes after the refused request, so the pause is not a race."""
        time.sleep(settle)
        found = self.requests(host, path, match)
        if found:
            raise E2EFailure(f"expected no request for {host or '*'}{path or '/*'}, got {found}")

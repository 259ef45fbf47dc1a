"""The test panel: a threaded HTTPS (and optionally plain HTTP) server on 127.0.0.1 that
plays every host name of the test, routes by Host header and records what it was asked.

Pages report back with  fetch('/__report', {method: 'POST', body: JSON.stringify(x)})
and the test reads the values with reports() / wait_report(). Nothing is printed: request
bodies may carry tokens.
"""
import json
import os
import socket
import ssl
import threading
import time
import urllib.parse
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from .waiting import wait_until

REPORT_PATH = "/__report"


@dataclass
class Request:
    method: str
    scheme: str
    host: str  # from the Host header, lower case, without the port
    port: int  # the port the request arrived on
    path: str
    query: str
    headers: dict  # lower-case names
    body: bytes
    time: float = field(default_factory=time.monotonic)
    peer_port: int = 0  # the client's port: the same for requests on one connection

    @property
    def args(self):
        """The query as a dict of lists (blank values kept)."""
        return urllib.parse.parse_qs(self.query, keep_blank_values=True)

    def header(self, name, default=None):
        return self.headers.get(name.lower(), default)

    def json(self):
        return json.loads(self.body.decode("utf-8"))


@dataclass
class Response:
    """What a route answers. body may be an iterable of byte chunks: they are then sent one
    by one (chunked), so a handler can trickle."""
    status: int = 200
    body: object = b""
    content_type: str = "text/html; charset=utf-8"
    headers: dict = field(default_factory=dict)


class PanelServer:
    """Context manager. Routes: route(host, path, body | handler=...). host None = any host;
    scheme None = both. Unrouted requests get 404."""

    def __init__(self, https_ports=(443,), http_ports=(), cert_dir=None, address="127.0.0.1"):
        self.address = address
        self._https_ports = tuple(https_ports)
        self._http_ports = tuple(http_ports)
        cert_dir = cert_dir or os.environ.get("OV_TEST_CERT_DIR")
        if self._https_ports and not cert_dir:
            raise RuntimeError("PanelServer: no certificate folder (run under run-e2e, or pass cert_dir)")
        self._cert_dir = cert_dir
        self._routes = {}
        self._lock = threading.Condition()
        self._requests = []
        self._reports = []
        self.errors = []  # handler exceptions and bad reports, as text
        self._servers = []
        self.ports = {"https": [], "http": []}

    # --- life cycle ---

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        tls = None
        if self._https_ports:
            tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            tls.load_cert_chain(os.path.join(self._cert_dir, "server.pem"),
                                os.path.join(self._cert_dir, "server.key"))
            tls.set_alpn_protocols(["http/1.1"])
        for scheme, ports, context in (("https", self._https_ports, tls), ("http", self._http_ports, None)):
            for port in ports:
                server = _Listener((self.address, port), self, scheme, context)
                self._servers.append(server)
                self.ports[scheme].append(server.server_address[1])
                threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1},
                                 daemon=True).start()
        return self

    def close(self):
        for server in self._servers:
            server.shutdown()
            server.close_all()
        self._servers.clear()

    # --- routes ---

    def route(self, host, path, body=None, content_type="text/html; charset=utf-8", status=200,
              headers=None, handler=None, scheme=None):
        """Static bytes (or text, sent as UTF-8) or a handler(Request) -> Response | bytes | str."""
        if (body is None) == (handler is None):
            raise ValueError("route: give exactly one of body and handler")
        if handler is None:
            fixed = Response(status, body.encode() if isinstance(body, str) else body, content_type,
                             dict(headers or {}))
            handler = lambda request: fixed  # noqa: E731
        key = (host.lower() if host else None, path, scheme)
        with self._lock:
            self._routes[key] = handler
        return self

    def page(self, host, path, html, **kwargs):
        return self.route(host, path, body=html, **kwargs)

    def url(self, host, path="/", scheme="https", port=None):
        default = 443 if scheme == "https" else 80
        if port is None:
            port = self.ports[scheme][0] if self.ports[scheme] else default
        return f"{scheme}://{host}{'' if port == default else f':{port}'}{path}"

    # --- what happened ---

    def requests(self, predicate=None):
        with self._lock:
            return [r for r in self._requests if predicate is None or predicate(r)]

    def wait_request(self, predicate, timeout=10.0, message=None):
        return self._wait(lambda: self.requests(predicate), timeout, message or "a matching request")[0]

    def reports(self):
        with self._lock:
            return list(self._reports)

    def wait_report(self, predicate=None, timeout=10.0, message=None):
        """The first report value for which predicate(value) holds (any report if None)."""
        def matching():
            return [v for v in self.reports() if predicate is None or predicate(v)]
        return self._wait(matching, timeout, message or "a matching report")[0]

    def _wait(self, fn, timeout, message):
        try:
            return wait_until(fn, timeout, interval=0.02, message=message)
        except AssertionError as timed_out:
            seen = ", ".join(f"{r.method} {r.scheme}://{r.host}{r.path}" for r in self.requests()[-10:])
            errors = f"; server errors: {self.errors[-3:]}" if self.errors else ""
            raise type(timed_out)(f"{timed_out}; last requests: [{seen}]; reports: {self.reports()[-5:]}{errors}") from None

    # --- serving (called from handler threads) ---

    def _serve(self, request):
        with self._lock:
            self._requests.append(request)
            self._lock.notify_all()
        if request.path == REPORT_PATH and request.method == "POST":
            return self._take_report(request)
        if request.path == REPORT_PATH and request.method == "OPTIONS":
            return Response(204, headers=_REPORT_CORS)
        handler = self._find_route(request)
        if handler is None:
            return Response(404, b"not found\n", "text/plain; charset=utf-8")
        try:
            answer = handler(request)
        except Exception as error:  # a broken handler is the test's fault: keep it visible
            self.errors.append(f"{request.method} {request.host}{request.path}: {error!r}")
            return Response(500, b"handler failed\n", "text/plain; charset=utf-8")
        if isinstance(answer, Response):
            return answer
        if isinstance(answer, str):
            answer = answer.encode()
        return Response(body=answer)

    def _find_route(self, request):
        with self._lock:
            for host in (request.host, None):
                for scheme in (request.scheme, None):
                    handler = self._routes.get((host, request.path, scheme))
                    if handler:
                        return handler
        return None

    def _take_report(self, request):
        try:
            value = request.json()
        except ValueError as error:
            self.errors.append(f"report from {request.host} is not JSON: {error}")
            return Response(400, b"bad report\n", "text/plain; charset=utf-8", dict(_REPORT_CORS))
        with self._lock:
            self._reports.append(value)
        return Response(204, headers=dict(_REPORT_CORS))


_REPORT_CORS = {"Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "*",
                "Access-Control-Allow-Methods": "POST"}


class _Listener(ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False

    def __init__(self, address, panel, scheme, tls):
        self.panel, self.scheme, self.tls = panel, scheme, tls
        self._open = set()
        self._open_lock = threading.Lock()
        super().__init__(address, _Handler)

    def finish_request(self, request, client_address):
        # The TLS handshake runs here, on the connection's own thread, so a client that
        # stalls or refuses the certificate holds up nobody else.
        with self._open_lock:
            self._open.add(request)
        # Answers go out at once, as a production server's do: with Nagle's algorithm the
        # body written after the head waits for the client's delayed acknowledgement
        # (40 ms) on a connection that is being reused.
        request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        connection = request
        try:
            if self.tls:
                request.settimeout(10)
                connection = self.tls.wrap_socket(request, server_side=True)
                connection.settimeout(None)
                with self._open_lock:
                    self._open.add(connection)
            super().finish_request(connection, client_address)
        except (OSError, ssl.SSLError):
            pass
        finally:
            with self._open_lock:
                self._open.discard(request)
                self._open.discard(connection)
            if connection is not request:
                connection.close()

    def handle_error(self, request, client_address):
        pass  # quiet: a client that hung up is no news

    def close_all(self):
        self.server_close()
        with self._open_lock:
            connections = list(self._open)
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 60  # idle keep-alive connections end by themselves

    def log_message(self, *args):
        pass

    def _handle(self):
        split = urllib.parse.urlsplit(self.path)
        host = (self.headers.get("Host") or "").lower()
        host = host.rsplit(":", 1)[0] if not host.endswith("]") else host
        request = Request(
            method=self.command, scheme=self.server.scheme, host=host,
            port=self.server.server_address[1], path=split.path or "/", query=split.query,
            headers={k.lower(): v for k, v in self.headers.items()}, body=self._read_body(),
            peer_port=self.client_address[1])
        self._send(self.server.panel._serve(request))

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_OPTIONS = do_HEAD = _handle

    def _read_body(self):
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def _send(self, response):
        self.send_response(response.status)
        headers = {"Content-Type": response.content_type, "Cache-Control": "no-store"}
        headers.update(response.headers)
        for name, value in headers.items():
            self.send_header(name, value)
        body = response.body
        if isinstance(body, (bytes, bytearray, str)):
            data = body.encode() if isinstance(body, str) else bytes(body)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(data)
            return
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for chunk in body:
            chunk = chunk.encode() if isinstance(chunk, str) else chunk
            if chunk:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                self.wfile.flush()
        self.wfile.write(b"0\r\n\r\n")

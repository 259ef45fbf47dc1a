#!/usr/bin/python3
"""A scriptable HTTPS stand-in for the sign-in service.

    signin_server.py --cert PEM --key PEM --script FILE --record FILE [--port N] [--stall]
                     [--second-host NAME --second-cert PEM --second-key PEM]

The script is a JSON list of answers, used in order, one per request (the last one is
repeated). An answer is an object with:
    status       HTTP status (default 200)
    body         body text (default "")
    headers      extra header lines, as an object
    head_delay   seconds to wait before the status line
    trickle      {"step": bytes per write, "interval": seconds between writes}
With --second-host the server also answers as that host (chosen by the name the client
asks for in the TLS handshake), from the same script. Every request is appended to the record file as one JSON line (method, path, headers as
[name, value] pairs in order, body) before it is answered. Nothing of a request is ever
written to standard output or standard error: they may hold tokens.

With --stall the server accepts TCP connections and never answers, not even the TLS
handshake. It prints "ready" on standard output once it listens.
"""
import argparse
import json
import socket
import socketserver
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler

LONGEST_WAIT = 30  # every sleep here ends by itself


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        self.handle_request()

    def do_GET(self):
        self.handle_request()

    def handle_request(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        self.server.record({
            "method": self.command,
            "path": self.path,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body": body.decode("utf-8", "surrogateescape"),
        })
        answer = self.server.next_answer()
        time.sleep(min(answer.get("head_delay", 0), LONGEST_WAIT))
        payload = answer.get("body", "").encode("utf-8")
        self.send_response(answer.get("status", 200))
        for name, value in answer.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        trickle = answer.get("trickle")
        if not trickle:
            self.wfile.write(payload)
            return
        step, interval = trickle["step"], trickle["interval"]
        deadline = time.monotonic() + LONGEST_WAIT
        for start in range(0, len(payload), step):
            if time.monotonic() > deadline:
                break
            self.wfile.write(payload[start:start + step])
            self.wfile.flush()
            time.sleep(interval)
        self.close_connection = True


class SigninServer(socketserver.ThreadingMixIn, socketserver.TCPServer):
    allow_reuse_address = True
    daemon_threads = True

    def __init__(self, port, tls, script, record_path):
        super().__init__(("127.0.0.1", port), Handler)
        self.tls = tls
        self.script = script
        self.record_path = record_path
        self.lock = threading.Lock()
        self.served = 0

    def next_answer(self):
        with self.lock:
            answer = self.script[min(self.served, len(self.script) - 1)]
            self.served += 1
            return answer

    def record(self, request):
        with self.lock, open(self.record_path, "a", encoding="utf-8") as out:
            out.write(json.dumps(request) + "\n")

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a stuck client stalls nobody.
        request.settimeout(LONGEST_WAIT)
        with self.tls.wrap_socket(request, server_side=True) as secure:
            self.RequestHandlerClass(secure, client_address, self)

    def handle_error(self, request, client_address):
        pass  # a client that gave up or refused the certificate is an expected event


def stall(port):
    listener = socket.create_server(("127.0.0.1", port), reuse_port=False)
    print("ready", flush=True)
    held = []
    deadline = time.monotonic() + LONGEST_WAIT
    listener.settimeout(1)
    while time.monotonic() < deadline:
        try:
            connection, _ = listener.accept()
            held.append(connection)
        except socket.timeout:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=443)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--script")
    parser.add_argument("--record")
    parser.add_argument("--stall", action="store_true")
    parser.add_argument("--second-host")
    parser.add_argument("--second-cert")
    parser.add_argument("--second-key")
    args = parser.parse_args()
    if args.stall:
        stall(args.port)
        return
    with open(args.script, encoding="utf-8") as f:
        script = json.load(f)
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(args.cert, args.key)
    if args.second_host:
        second = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        second.load_cert_chain(args.second_cert, args.second_key)

        def choose(connection, name, _context):
            if name == args.second_host:
                connection.context = second

        tls.sni_callback = choose
    server = SigninServer(args.port, tls, script, args.record)
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""A CONNECT proxy that records the target of every tunnel it opens.

    connect_proxy.py --port N --record FILE

Each CONNECT target ("host:port") is appended to the record file as one line; the bytes
of the tunnel pass through unread. Prints "ready" once it listens.
"""
import argparse
import socket
import socketserver
import sys
import threading

IDLE_LIMIT = 30  # seconds; a quiet tunnel ends by itself


def pipe(source, sink):
    try:
        while True:
            chunk = source.recv(65536)
            if not chunk:
                break
            sink.sendall(chunk)
    except OSError:
        pass
    finally:
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class Tunnel(socketserver.BaseRequestHandler):
    def handle(self):
        self.request.settimeout(IDLE_LIMIT)
        head = b""
        while b"\r\n\r\n" not in head and len(head) < 65536:
            chunk = self.request.recv(4096)
            if not chunk:
                return
            head += chunk
        request_line = head.split(b"\r\n", 1)[0].decode("latin-1")
        parts = request_line.split()
        if len(parts) != 3 or parts[0] != "CONNECT":
            self.request.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        target = parts[1]
        with self.server.lock, open(self.server.record_path, "a", encoding="utf-8") as out:
            out.write(target + "\n")
        host, _, port = target.rpartition(":")
        try:
            upstream = socket.create_connection((host, int(port)), timeout=IDLE_LIMIT)
        except (OSError, ValueError):
            self.request.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        back = threading.Thread(target=pipe, args=(upstream, self.request), daemon=True)
        back.start()
        pipe(self.request, upstream)
        back.join(IDLE_LIMIT)
        upstream.close()


class Proxy(socketserver.ThreadingMixIn, socketserver.TCPServer):
    allow_reuse_address = True
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--record", required=True)
    args = parser.parse_args()
    proxy = Proxy(("127.0.0.1", args.port), Tunnel)
    proxy.lock = threading.Lock()
    proxy.record_path = args.record
    print("ready", flush=True)
    proxy.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

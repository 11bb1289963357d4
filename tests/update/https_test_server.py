#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 for the update check's tests.

It serves the files of one folder in several ways, some of them faulty on
purpose, and writes one line per request (path, tab, user agent) to a log.
Started by the tests with a certificate they made; it prints "PORT <n>" once
it listens and runs until it is killed.

Paths:
  /files/NAME            the file, with Content-Length
  /stream/NAME           the file without Content-Length (ends when the connection closes)
  /cut/NAME?bytes=N      the first N bytes without Content-Length, then the connection closes
  /cutlen/NAME?bytes=N   the full Content-Length, but only the first N bytes
  /stalllen/NAME         the full Content-Length, half the file, then nothing at all
  /status/CODE           an answer with that status
  /redirect?to=URL       302 to URL
  /stall                 reads the request and never answers
  /endless               bytes without end and without Content-Length
"""

import argparse
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "NorvaneTest/1"

    def setup(self):
        # The handshake runs here, in the request's own thread, so a client
        # that never completes it cannot hold up the others.
        try:
            self.request.do_handshake()
        except (ssl.SSLError, OSError):
            self.request.close()
            raise ConnectionAbortedError
        super().setup()

    def log_message(self, *args):
        pass

    def record(self):
        with self.server.log_lock:
            with open(self.server.log_path, "a", encoding="utf-8") as log:
                log.write(f"{self.path}\t{self.headers.get('User-Agent', '')}\n")

    def file_bytes(self, name):
        path = os.path.join(self.server.root, os.path.basename(name))
        with open(path, "rb") as f:
            return f.read()

    def send_body(self, body, length=None, status=200):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        self.record()
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = url.path.strip("/").split("/", 1)
        kind, name = parts[0], parts[1] if len(parts) > 1 else ""
        try:
            if kind == "files":
                body = self.file_bytes(name)
                self.send_body(body, len(body))
            elif kind == "stream":
                self.send_body(self.file_bytes(name))
            elif kind == "cut":
                self.send_body(self.file_bytes(name)[: int(query["bytes"][0])])
            elif kind == "cutlen":
                body = self.file_bytes(name)
                self.send_body(body[: int(query["bytes"][0])], len(body))
            elif kind == "stalllen":
                body = self.file_bytes(name)
                self.send_body(body[: len(body) // 2], len(body))
                time.sleep(3600)
            elif kind == "status":
                self.send_body(b"status page\n", 12, int(name))
            elif kind == "redirect":
                self.send_response(302)
                self.send_header("Location", query["to"][0])
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif kind == "stall":
                time.sleep(3600)
            elif kind == "endless":
                self.send_response(200)
                self.end_headers()
                chunk = b"[Application]\r\n" * 1024
                while True:
                    self.wfile.write(chunk)
            else:
                self.send_body(b"unknown\n", 8, 404)
        except FileNotFoundError:
            self.send_body(b"missing\n", 8, 404)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, context, root, log_path):
        super().__init__(("127.0.0.1", 0), Handler)
        self.context = context
        self.root = root
        self.log_path = log_path
        self.log_lock = threading.Lock()

    def get_request(self):
        sock, address = self.socket.accept()
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server = Server(context, args.root, args.log)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

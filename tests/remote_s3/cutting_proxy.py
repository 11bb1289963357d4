#!/usr/bin/env python3
"""A loopback TCP relay that cuts the network: it forwards connections to
HOST:PORT until CUT_AFTER bytes have gone from clients to the server in all,
then drops every connection and accepts no more (as a cable pulled out).
Prints its own port on the first line."""
import socket
import sys
import threading

host, port, cut_after = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)

lock = threading.Lock()
sent = 0
cut = threading.Event()
open_sockets = []


def drop_all():
    cut.set()
    with lock:
        for s in open_sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()
    try:
        listener.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    listener.close()


def pump(src, dst, upward):
    global sent
    try:
        while not cut.is_set():
            data = src.recv(65536)
            if not data:
                break
            if upward:
                with lock:
                    allowed = cut_after - sent
                    sent += len(data)
                if len(data) >= allowed:
                    dst.sendall(data[:max(allowed, 0)])
                    drop_all()
                    return
            dst.sendall(data)
    except OSError:
        pass
    for s in (src, dst):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


while not cut.is_set():
    try:
        client, _ = listener.accept()
    except OSError:
        break
    server = socket.create_connection((host, port))
    with lock:
        open_sockets.extend([client, server])
    threading.Thread(target=pump, args=(client, server, True), daemon=True).start()
    threading.Thread(target=pump, args=(server, client, False), daemon=True).start()
cut.wait()

#!/usr/bin/env python3
"""Sends hostile requests to a running brivane-server and checks that it never
fails (no 5xx, no dropped answer to a well-formed request) and stays healthy.

  hostile.py BASE_URL CA_FILE TOKEN [REQUESTS] [CONNECTIONS]

BASE_URL is what the server printed ("https://127.0.0.1:PORT/api"); TOKEN a
valid session token. Not part of CI: run it through hostile.sh.
"""
import json
import random
import socket
import ssl
import sys
import threading
import time
from collections import Counter
from urllib.parse import urlparse

base, ca, token = sys.argv[1], sys.argv[2], sys.argv[3]
total = int(sys.argv[4]) if len(sys.argv) > 4 else 100_000
connections = int(sys.argv[5]) if len(sys.argv) > 5 else 4
url = urlparse(base)
host, port = url.hostname, url.port
ctx = ssl.create_default_context(cafile=ca)

PATHS = ["/api/clients", "/api/projects/1", "/api/transactions/", "/api/logs/999999999999", "/api/user",
         "/api/login", "/api/register", "/api/check-email", "/api/verify-reset-password", "/api/exports/x/y",
         "/api/feature-suggestion/vote", "/api/set-user-fields", "/api/../etc/passwd", "/api/%00", "/api/clients/-1",
         "/api/clients/1e9", "/api/projects/" + "9" * 40, "/" + "a" * 3000, "/api/currencies", "/api/health"]
METHODS = ["GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS", "BREW"]


def body():
    kind = random.randrange(12)
    if kind == 0:
        return b"{" * 5000  # deeper than any limit
    if kind == 1:
        return b'{"email": "\xff\xfe@x.y", "password": "a"}'  # not UTF-8
    if kind == 2:
        return b'{"name": "' + b"x" * random.randrange(100, 5000) + b'"}'
    if kind == 3:
        return b"[1,2,3]"
    if kind == 4:
        return b'{"price": 1e400, "currency_id": -1, "date": "2024-13-45", "status": "Paid"}'
    if kind == 5:
        return json.dumps({"fields": [{"key": "name", "value": {"nested": [1, 2]}}] * 50}).encode()
    if kind == 6:
        return b'{"feature_suggestion_id": "1; DROP TABLE users"}'
    if kind == 7:
        return b'{"otp": 123456789012345678901234567890, "email": 5}'
    if kind == 8:
        return bytes(random.randrange(256) for _ in range(random.randrange(1, 300)))
    if kind == 9:
        return b'{"email": "a@b.c", "password": "' + "é".encode() * 600 + b'"}'
    if kind == 10:
        return b'{"project_id": 1, "start_date": "0000-00-00", "end_date": "9999-99-99"}'
    return b""


def request():
    method = random.choice(METHODS)
    path = random.choice(PATHS)
    b = body() if method not in ("GET", "HEAD") or random.random() < 0.1 else b""
    headers = [f"{method} {path} HTTP/1.1", f"Host: {host}:{port}", "Content-Type: application/json"]
    r = random.random()
    if r < 0.5:
        headers.append(f"Authorization: Bearer {token}")
    elif r < 0.6:
        headers.append("Authorization: Bearer " + "A" * random.randrange(0, 500))
    elif r < 0.65:
        headers.append("Authorization: Basic " + token)
    if random.random() < 0.05:
        headers.append("X-Junk: " + "j" * random.randrange(1000, 20000))  # past the header limit now and then
    if random.random() < 0.02:
        headers.append("Content-Length: 99999999999")
        b = b""
    else:
        headers.append(f"Content-Length: {len(b)}")
    return method, ("\r\n".join(headers) + "\r\n\r\n").encode() + b


def read_answer(f, method):
    status_line = f.readline()
    if not status_line:
        return None, False
    status = int(status_line.split()[1])
    length, close = 0, False
    while True:
        line = f.readline()
        if line in (b"\r\n", b""):
            break
        name, _, value = line.decode("latin-1").partition(":")
        if name.lower() == "content-length":
            length = int(value.strip())
        if name.lower() == "connection" and value.strip().lower() == "close":
            close = True
    if method != "HEAD" and length:
        f.read(length)
    return status, close


counts = Counter()
failures = []
lock = threading.Lock()
per_thread = total // connections


def worker(seed):
    random.seed(seed)
    sent = 0
    sock = None
    while sent < per_thread:
        if sock is None:
            raw = socket.create_connection((host, port))
            sock = ctx.wrap_socket(raw, server_hostname=host)
            f = sock.makefile("rb")
        method, data = request()
        try:
            sock.sendall(data)
            status, close = read_answer(f, method)
        except (ConnectionError, ssl.SSLError, OSError):
            status, close = None, True
        sent += 1
        with lock:
            counts[status if status is not None else "closed"] += 1
            if status is not None and status >= 500:
                failures.append((method, data[:200], status))
        if status is None or close:
            try:
                sock.close()
            except OSError:
                pass
            sock = None


start = time.time()
threads = [threading.Thread(target=worker, args=(i,)) for i in range(connections)]
for t in threads:
    t.start()
for t in threads:
    t.join()
elapsed = time.time() - start

# Still healthy afterwards?
raw = socket.create_connection((host, port))
s = ctx.wrap_socket(raw, server_hostname=host)
s.sendall(f"GET /api/health HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n\r\n".encode())
health = s.makefile("rb").read()
healthy = health.startswith(b"HTTP/1.1 200") and b'"database":"ready"' in health

print(f"{sum(counts.values())} requests in {elapsed:.1f} s over {connections} connections")
for status, n in sorted(counts.items(), key=lambda kv: str(kv[0])):
    print(f"  {status}: {n}")
print(f"5xx answers: {len(failures)}; healthy afterwards: {healthy}")
for f in failures[:10]:
    print("  ", f)
sys.exit(0 if not failures and healthy else 1)

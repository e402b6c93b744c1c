#!/usr/bin/env python3
"""Load on tovalin-service: many uploads at once from a bounded loopback load generator.

Starts the service (the binary given) on a free loopback port with a fresh data folder, then
keeps CONCURRENCY uploads in flight until TOTAL have been made: half of them the same picture
under one name, half different pictures. Each upload is the program's multipart form over a new
connection. Prints uploads per second, latency percentiles and failures, and checks that every
accepted upload reads back whole.

    bench/service_load.py build/service/tovalin-service [--total 2000] [--concurrency 200]
"""
import argparse
import concurrent.futures
import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time


def fake_jpeg(size, seed):
    body = bytes(((i * 131 + seed * 7919) >> 3) & 0xFF for i in range(size))
    return b"\xff\xd8\xff" + body[3:]


def form(label, name, data):
    boundary = "--------121220262100000"
    body = (
        f"--{boundary}\r\nContent-Disposition: form-data; name=\"path\"\r\n\r\n{label}\r\n"
        f"--{boundary}\r\nContent-Disposition: form-data; name=\"myfile\"; filename=\"{name}\"\r\n"
        f"Content-Type: application/octet-stream\r\n\r\n"
    ).encode() + data + f"\r\n--{boundary}--\r\n".encode()
    return body, f"multipart/form-data; boundary={boundary}"


def upload(port, label, name, data):
    body, content_type = form(label, name, data)
    start = time.perf_counter()
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        conn.request("POST", "/get.php", body, {"Content-Type": content_type, "Connection": "close"})
        status = conn.getresponse().status
    except OSError:
        status = -1
    finally:
        conn.close()
    return status, time.perf_counter() - start


def fetch(port, label, name):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    try:
        conn.request("GET", f"/picture?file={name}&path={label}")
        r = conn.getresponse()
        return r.status, r.read()
    finally:
        conn.close()


def percentile(sorted_values, p):
    if not sorted_values:
        return float("nan")
    k = min(len(sorted_values) - 1, int(round(p / 100.0 * (len(sorted_values) - 1))))
    return sorted_values[k]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("service", help="path of the tovalin-service binary")
    ap.add_argument("--total", type=int, default=2000)
    ap.add_argument("--concurrency", type=int, default=200)
    ap.add_argument("--size", type=int, default=150000, help="bytes of each picture (about a 1080p capture)")
    args = ap.parse_args()

    data_dir = tempfile.mkdtemp(prefix="tovalin-load-")
    proc = subprocess.Popen([args.service, "--listen", "127.0.0.1:0", "--data", data_dir],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = proc.stdout.readline()
        port = int(line.strip().rsplit(":", 1)[1])
        same = fake_jpeg(args.size, 0)
        pictures = [same if i % 2 == 0 else fake_jpeg(args.size + i % 1000, i) for i in range(args.total)]
        names = ["3000000000.jpg" if i % 2 == 0 else f"{3000000000 + i}.jpg" for i in range(args.total)]
        label = "12.12.2026"

        results = [None] * args.total
        gate = threading.Semaphore(args.concurrency)

        def one(i):
            with gate:
                results[i] = upload(port, label, names[i], pictures[i])

        start = time.perf_counter()
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.concurrency) as pool:
            list(pool.map(one, range(args.total)))
        elapsed = time.perf_counter() - start

        ok = [lat for status, lat in results if status == 200]
        failed = [status for status, _ in results if status != 200]
        lat = sorted(ok)
        print(f"uploads: {args.total}, concurrency: {args.concurrency}, picture: {args.size} bytes")
        print(f"accepted: {len(ok)}, failed: {len(failed)} {sorted(set(failed)) if failed else ''}")
        print(f"throughput: {len(ok) / elapsed:.0f} uploads/s over {elapsed:.1f} s")
        print("latency ms: p50 %.0f, p90 %.0f, p99 %.0f, max %.0f" % tuple(
            1000 * percentile(lat, p) for p in (50, 90, 99, 100)))

        # Every accepted upload of a different picture reads back whole; the shared name holds one of them.
        bad = 0
        for i, (status, _) in enumerate(results):
            if status == 200 and i % 2 == 1:
                got_status, got = fetch(port, label, names[i])
                bad += got_status != 200 or got != pictures[i]
        got_status, got = fetch(port, label, names[0])
        bad += got_status != 200 or got != same
        print(f"read back: {'all whole' if bad == 0 else f'{bad} wrong'}")
        return 0 if not failed and bad == 0 else 1
    finally:
        proc.terminate()
        proc.wait()
        shutil.rmtree(data_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

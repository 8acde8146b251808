#!/usr/bin/env python3
"""serve_test.py SOURCE_DIR: the page server (scripts/lib/serve.py) under careless and
hostile clients. It serves a folder laid out like build-web/ (two pages and their files,
CMake's files beside them, a link out of the folder, a FIFO, a hidden file) and checks
that only the pages and their files are served, every other and every bad request gets a
status and one line in the log (never a traceback), a FIFO blocks nothing, a cancelled
download is one line, a connection that sends nothing is closed, and a burst of 200
connections is taken in at once. Exits with 0 when every case passed.
"""
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

IDLE_SECONDS = 10  # what the server waits for a quiet connection
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def ask(port, request, timeout=5):
    """Sends the raw request; returns the status of the answer (0: none in time) and the
    answer."""
    answer = b""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
            s.sendall(request)
            while chunk := s.recv(65536):
                answer += chunk
    except OSError:  # refused, or no answer in time
        return 0, answer
    # A request line the server cannot read gets an answer of HTTP/0.9, without a status
    # line: its text begins with the status then.
    words = answer.split(b" ", 2)
    status = words[1] if answer.startswith(b"HTTP/") and len(words) > 1 else words[0]
    return (int(status) if status.isdigit() else 0), answer


def get(path, method="GET"):
    return f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode()


def make_site(root):
    """A folder as scripts/web leaves build-web/."""
    os.makedirs(f"{root}/single-file")
    os.makedirs(f"{root}/CMakeFiles/3.25.1/CompilerIdCXX")
    for name, text in [
        ("tarnik.html", "<p>tarnik</p>"),
        ("tarnik.js", "// the program"),
        ("tarnik.wasm", "\0asm"),
        ("single-file/tarnik.html", "<p>one file</p>"),
        ("CMakeCache.txt", f"CMAKE_HOME_DIRECTORY:INTERNAL={root}"),
        ("Makefile", "all:"),
        ("web-build.log", "the build's log"),
        ("CMakeFiles/3.25.1/CompilerIdCXX/a.out.js", "// CMake's own"),
        (".hidden.js", "hidden"),
    ]:
        with open(f"{root}/{name}", "w") as f:
            f.write(text)
    with open(f"{root}/tarnik.data", "wb") as f:
        f.write(os.urandom(1 << 20) * 32)  # 32 MiB: a download that takes a while
    os.symlink("/etc", f"{root}/leak-etc")
    os.symlink("/etc/hostname", f"{root}/hostname.html")
    os.symlink("tarnik.js", f"{root}/again.js")  # a link that stays inside is fine
    os.mkfifo(f"{root}/stuck.js")


def main():
    source = sys.argv[1]
    server_script = f"{source}/scripts/lib/serve.py"
    work = tempfile.mkdtemp(prefix="tarnik-serve-")
    root = f"{work}/build-web"
    make_site(root)
    log_path = f"{work}/server.log"
    log = open(log_path, "w")
    out_path = f"{work}/server.out"
    for _ in range(5):
        port = free_port()
        with open(out_path, "w") as out:
            server = subprocess.Popen(["python3", server_script, root, str(port)], stdout=out, stderr=log)
        for _ in range(100):
            if server.poll() is not None or ask(port, get("/tarnik.js"))[0] == 200:
                break
            time.sleep(0.1)
        if server.poll() is None:
            break
    else:
        print("FAILED: the server did not start")
        return 1
    try:
        # The addresses are printed once the port is taken, the pages only.
        with open(out_path) as f:
            printed = f.read().splitlines()
        check(printed[1:] == [f"    http://127.0.0.1:{port}/tarnik.html"], f"the pages printed: {printed}")

        # What is served, and what is not.
        cases = [
            (get("/tarnik.html"), 200),
            (get("/tarnik.js"), 200),
            (get("/tarnik.wasm"), 200),
            (get("/single-file/tarnik.html"), 200),
            (get("/again.js"), 200),
            (get("/tarnik.html", "HEAD"), 200),
            (get("/"), 200),  # the list of the pages
            (get("/tarnik.html%00.png"), 404),
            (get("/CMakeCache.txt"), 404),
            (get("/Makefile"), 404),
            (get("/web-build.log"), 404),
            (get("/CMakeFiles/3.25.1/CompilerIdCXX/a.out.js"), 404),
            (get("/CMakeFiles/"), 404),
            (get("/single-file/"), 404),
            (get("/leak-etc/passwd"), 404),
            (get("/leak-etc/hostname.html"), 404),
            (get("/hostname.html"), 404),
            (get("/.hidden.js"), 404),
            (get("/%2e%2e/%2e%2e/etc/passwd"), 404),
            (get("/..%2f..%2fetc%2fpasswd"), 404),
            (get("/%ff%fe.js"), 404),
            (get("/stuck.js"), 404),  # a FIFO: answered at once, no thread waits on it
            (get("/\x1b[31mred.js"), 404),
            (b"GARBAGE\r\n\r\n", 400),
            (b"GET / HTTP/1.1 extra words\r\n\r\n", 400),
            (get("/tarnik.html", "DELETE"), 501),
        ]
        for request, status in cases:
            got, answer = ask(port, request)
            check(got == status, f"{request[:60]!r}: status {got}, expected {status}")
        _, listing = ask(port, get("/"))
        check(b"tarnik.html" in listing and b"CMakeCache" not in listing and b"hostname" not in listing,
              f"the list of the pages: {listing[-300:]!r}")
        _, head = ask(port, get("/tarnik.html", "HEAD"))
        check(head.endswith(b"\r\n\r\n"), "HEAD answered with a body")

        # A download cancelled after its first bytes: one line, and the server serves on.
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        s.sendall(get("/tarnik.data"))
        s.recv(1024)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\1\0\0\0\0\0\0\0")  # reset it
        s.close()
        time.sleep(0.5)
        check(ask(port, get("/tarnik.js"))[0] == 200, "no answer after a cancelled download")

        # A connection that sends nothing is closed after the server's time-out.
        quiet = socket.create_connection(("127.0.0.1", port), timeout=IDLE_SECONDS + 10)
        start = time.monotonic()
        try:
            closed = quiet.recv(1) == b""
        except socket.timeout:
            closed = False
        quiet.close()
        check(closed, f"a quiet connection was still open after {time.monotonic() - start:.0f} s")

        # A burst of 200 connections while the server takes none in (stopped): the system
        # keeps them waiting for it, none is turned away, and each is answered once it runs.
        # A backlog of 5 left all but 6 of them to retry for seconds.
        with open("/proc/sys/net/core/somaxconn") as f:
            room = min(200, int(f.read()))
        os.kill(server.pid, signal.SIGSTOP)
        burst = []
        for _ in range(200):
            s = socket.socket()
            s.setblocking(False)
            s.connect_ex(("127.0.0.1", port))
            burst.append(s)
        time.sleep(1)
        connected = 0
        for s in burst:
            try:
                s.getpeername()
                connected += 1
            except OSError:
                pass
        os.kill(server.pid, signal.SIGCONT)
        check(connected >= room, f"only {connected} of 200 connections were taken in, not {room}")
        answered = []

        def fetch(s):
            s.setblocking(True)
            s.settimeout(30)
            try:
                s.sendall(get("/tarnik.js"))
                answer = b""
                while chunk := s.recv(65536):
                    answer += chunk
                answered.append(answer.startswith(b"HTTP/1.0 200"))
            except OSError:
                answered.append(False)
            s.close()

        threads = [threading.Thread(target=fetch, args=(s,)) for s in burst]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        check(answered.count(True) == 200, f"{answered.count(True)} of the 200 were answered")
    finally:
        server.send_signal(signal.SIGINT)
        server.wait(timeout=30)
        log.close()

    # Every request above is one line in the log, none a traceback or a raw control byte.
    with open(log_path) as f:
        lines = f.read().splitlines()
    check(not any("Traceback" in line for line in lines), "a traceback in the log")
    check(not any(c < " " for line in lines for c in line), "a control character in the log")
    # The first request, the table, the list and HEAD again, the cancelled download (its request, and that it
    # ended early) and the request after it, the quiet connection, the burst.
    expected = 1 + len(cases) + 2 + 3 + 1 + 200
    check(sum("connection ended early" in line for line in lines) == 1, "the cancelled download")
    check(len(lines) == expected, f"{len(lines)} lines in the log for {expected} requests")
    if failures:
        print(f"{len(failures)} case(s) failed; the server's log:")
        print("\n".join("    " + line for line in lines[:60]))
        return 1
    subprocess.run(["rm", "-rf", work])
    print("every case passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

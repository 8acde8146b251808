#!/usr/bin/env python3
"""serve.py DIR PORT: serves the pages of DIR on http://127.0.0.1:PORT/ until Ctrl-C.
serve.py --check PORT: only says whether PORT can be served on (status 0) or not (1).

It serves the pages and the files they load, nothing else of DIR (a build folder): the
files named *.html, *.js, *.wasm and *.data that are regular files inside DIR, never one
that a symbolic link leads out of DIR to, a hidden one or one of CMake's (CMakeFiles/). "/"
is a list of the pages. Every other request, and every bad one, is answered with its
status (404, 400, ...) and one line in the log; a connection that sends nothing for 10 s
is closed. The pages' addresses are printed once the port is taken.

Every answer carries "Cache-Control: no-cache": the browser keeps its copy of a page's
.js, .wasm and .data but asks each time whether it is still current, so a page rebuilt
while it is open shows on the next reload. A page, its script, WebAssembly and data go
compressed (gzip) to a browser that accepts it, about a third of their size. A port that
is taken, or that may not be used, is one line naming --port and exit status 1.
"""
import email.utils
import gzip
import html
import http.server
import os
import socket
import stat
import sys
import urllib.parse

# What a page is made of, with the type each is served as.
PAGE_FILES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
}
IDLE_SECONDS = 10  # a connection quiet for this long is closed
BACKLOG = 1024  # connections the system keeps waiting while every thread is busy


def accepts_gzip(header):
    """Whether an Accept-Encoding header takes gzip ("gzip", "*", not with q=0)."""
    for part in (header or "").split(","):
        name, _, parameters = part.partition(";")
        if name.strip().lower() not in ("gzip", "*"):
            continue
        quality = parameters.strip().lower()
        if quality.startswith("q="):
            try:
                return float(quality[2:]) > 0
            except ValueError:
                return False
        return True
    return False


def printable(text):
    """text with its control characters escaped, fit for one line of the log."""
    return "".join(c if c.isprintable() else repr(c)[1:-1] for c in text)


class PageHandler(http.server.BaseHTTPRequestHandler):
    server_version = "tarnik-web"
    timeout = IDLE_SECONDS

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        path = urllib.parse.urlsplit(self.path).path
        if path == "/":
            self.send_page_list(with_body)
            return
        file = self.page_file(path)
        if file is None:
            self.send_error(404)
            return
        # Opened without waiting, in case it is a FIFO after all (it is refused then).
        try:
            fd = os.open(file, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
        except OSError:
            self.send_error(404)
            return
        with os.fdopen(fd, "rb") as f:
            status = os.fstat(f.fileno())
            if not stat.S_ISREG(status.st_mode):
                self.send_error(404)
                return
            since = self.headers.get("If-Modified-Since")
            try:
                unchanged = since and email.utils.parsedate_to_datetime(since).timestamp() >= int(
                    status.st_mtime
                )
            except (TypeError, ValueError, IndexError, OverflowError):
                unchanged = False
            if unchanged:
                self.send_response(304)
                self.end_headers()
                return
            if accepts_gzip(self.headers.get("Accept-Encoding")):
                body = self.compressed_copy(file, f, status)
                self.send_response(200)
                self.send_header("Content-Type", PAGE_FILES[os.path.splitext(file)[1]])
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Last-Modified", self.date_time_string(status.st_mtime))
                self.end_headers()
                if with_body:
                    self.wfile.write(body)
                return
            self.send_response(200)
            self.send_header("Content-Type", PAGE_FILES[os.path.splitext(file)[1]])
            self.send_header("Content-Length", str(status.st_size))
            self.send_header("Last-Modified", self.date_time_string(status.st_mtime))
            self.end_headers()
            if with_body:
                # Within the size told, even if the file grows meanwhile.
                left = status.st_size
                while left > 0:
                    chunk = f.read(min(left, 1 << 16))
                    if not chunk:
                        break
                    self.wfile.write(chunk)
                    left -= len(chunk)

    compressed = {}  # path: (modification time, size, gzip bytes), shared by all requests

    def compressed_copy(self, file, f, status):
        """The gzip form of an open page file, made once per version of the file."""
        cached = self.compressed.get(file)
        if not cached or cached[:2] != (status.st_mtime_ns, status.st_size):
            cached = (status.st_mtime_ns, status.st_size, gzip.compress(f.read(status.st_size), 6))
            self.compressed[file] = cached
        return cached[2]

    def page_file(self, path):
        """The file of DIR that the URL path names, or None when it is none of the pages'."""
        try:
            name = urllib.parse.unquote(path, errors="strict")
        except UnicodeDecodeError:
            return None
        parts = name.split("/")[1:]
        if (
            "\0" in name
            or not parts
            or any(p in ("", ".", "..") or p.startswith(".") or p == "CMakeFiles" for p in parts)
            or os.path.splitext(parts[-1])[1] not in PAGE_FILES
        ):
            return None
        return inside(self.server.root, os.path.join(*parts))

    def send_page_list(self, with_body):
        links = "".join(
            f'<li><a href="{html.escape(page)}">{html.escape(page)}</a></li>\n'
            for page in pages(self.server.root)
        )
        body = f"<!DOCTYPE html>\n<title>Tarnik</title>\n<ul>\n{links}</ul>\n".encode()
        self.send_response(200)
        self.send_header("Content-Type", PAGE_FILES[".html"])
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def send_error(self, code, message=None, explain=None):
        # As the base class's, but with one line in the log (the answer's), not two.
        body = f"{code} {message or self.responses.get(code, ('Error',))[0]}\n".encode()
        self.close_connection = True
        self.send_response(code, message)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD" and code >= 200 and code not in (204, 304):
            self.wfile.write(body)

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        # The page files go compressed or not, by what the browser accepts.
        if os.path.splitext(urllib.parse.urlsplit(getattr(self, "path", "")).path)[1] in PAGE_FILES:
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def handle(self):
        # A browser that cancels a download, or a client that stops answering, ends its
        # connection; that is one line in the log, not a traceback.
        try:
            super().handle()
        except (ConnectionError, TimeoutError) as error:
            self.log_error("connection ended early: %s", error.strerror or str(error))

    def log_message(self, format, *args):
        sys.stderr.write(
            f"{self.address_string()} [{self.log_date_time_string()}] {printable(format % args)}\n"
        )


class PageServer(http.server.ThreadingHTTPServer):
    request_queue_size = BACKLOG
    daemon_threads = True

    def __init__(self, folder, port):
        self.root = os.path.realpath(folder)
        super().__init__(("127.0.0.1", port), PageHandler)

    def handle_error(self, request, client_address):
        # Anything the handler did not expect: one line, and the server serves on.
        error = sys.exc_info()[1]
        sys.stderr.write(f"{client_address[0]} request failed: {printable(repr(error))}\n")


def inside(root, name):
    """The real path of the file `name` of the folder `root`, or None when a symbolic link
    leads it out of the folder."""
    file = os.path.realpath(os.path.join(root, name))
    return file if file.startswith(root + os.sep) else None


def pages(root):
    """The pages of the folder: its *.html and those of single-file/."""
    found = []
    for folder in ("", "single-file"):
        try:
            names = sorted(os.listdir(os.path.join(root, folder)))
        except OSError:
            continue
        for name in names:
            file = inside(root, os.path.join(folder, name))
            if name.endswith(".html") and not name.startswith(".") and file and os.path.isfile(file):
                found.append(os.path.join(folder, name))
    return found


def port_refused(port, error):
    reason = "is taken" if error.errno == 98 else f"cannot be used ({error.strerror})"
    print(f"web: port {port} {reason}; choose another with --port N", file=sys.stderr)
    return 1


def main():
    arguments = sys.argv[1:]
    if len(arguments) != 2 or arguments[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if arguments[:1] in (["-h"], ["--help"]) else 2
    if not arguments[1].isdigit() or not 0 < int(arguments[1]) < 65536:
        print(f"web: the port must be a whole number from 1 to 65535, not {arguments[1]!r}",
              file=sys.stderr)
        return 2
    port = int(arguments[1])
    if arguments[0] == "--check":
        with socket.socket() as probe:
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # as the server does
            try:
                probe.bind(("127.0.0.1", port))
            except OSError as error:
                return port_refused(port, error)
        return 0
    folder = arguments[0]
    try:
        server = PageServer(folder, port)
    except OSError as error:
        return port_refused(port, error)
    with server:
        print(f"web: serving {folder}/ on 127.0.0.1 (Ctrl-C stops it); open", flush=True)
        for page in pages(server.root):
            if "/" not in page:
                print(f"    http://127.0.0.1:{port}/{page}", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

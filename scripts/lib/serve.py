#!/usr/bin/env python3
"""serve.py DIR PORT: serves the files of DIR on http://127.0.0.1:PORT/ until Ctrl-C.

Every answer carries "Cache-Control: no-cache": the browser keeps its copy of a page's
.js, .wasm and .data but asks each time whether it is still current, so a page rebuilt
while it is open shows on the next reload. A page, its script, WebAssembly and data go
compressed (gzip) to a browser that accepts it, about a third of their size. A port
that is taken, or that may not be used, is one line naming --port and exit status 1.
"""
import email.utils
import functools
import gzip
import http.server
import io
import os
import sys

# The files that are worth compressing: the pages' own. Pictures are compressed already.
COMPRESSED = {".html", ".js", ".wasm", ".data", ".css", ".json", ".txt", ".svg"}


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


class NoCacheHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
    }
    compressed = {}  # path: (modification time, size, gzip bytes), shared by all requests

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        if os.path.splitext(self.path.split("?", 1)[0])[1] in COMPRESSED:
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if (os.path.splitext(path)[1] not in COMPRESSED or not os.path.isfile(path)
                or not accepts_gzip(self.headers.get("Accept-Encoding"))):
            return super().send_head()
        status = os.stat(path)
        # A copy the browser has, and that is still current, is not sent again.
        since = self.headers.get("If-Modified-Since")
        if since and "If-None-Match" not in self.headers:
            try:
                if int(status.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(http.server.HTTPStatus.NOT_MODIFIED)
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError, IndexError):
                pass
        cached = self.compressed.get(path)
        if not cached or cached[:2] != (status.st_mtime_ns, status.st_size):
            with open(path, "rb") as source:
                cached = (status.st_mtime_ns, status.st_size, gzip.compress(source.read(), 6))
            self.compressed[path] = cached
        body = cached[2]
        self.send_response(http.server.HTTPStatus.OK)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(status.st_mtime))
        self.end_headers()
        return io.BytesIO(body)


def main():
    if len(sys.argv) != 3 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(NoCacheHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        reason = "is taken" if error.errno == 98 else f"cannot be used ({error.strerror})"
        print(f"web: port {port} {reason}; choose another with --port N", file=sys.stderr)
        return 1
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

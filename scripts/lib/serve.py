#!/usr/bin/env python3
"""serve.py DIR PORT: serves the files of DIR on http://127.0.0.1:PORT/ until Ctrl-C.

Every answer carries "Cache-Control: no-cache": the browser keeps its copy of a page's
.js, .wasm and .data but asks each time whether it is still current, so a page rebuilt
while it is open shows on the next reload. A port that is taken, or that may not be
used, is one line naming --port and exit status 1.
"""
import functools
import http.server
import sys


class NoCacheHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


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

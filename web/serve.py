#!/usr/bin/env python3
"""Serves the page's folder on 127.0.0.1, with the headers that make it
cross-origin isolated (so that the page runs with threads) unless
--one-thread is given.  Prints the address it serves on, then serves until
stopped.

    python3 web/serve.py [--port 8000] [--one-thread] [FOLDER]
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    isolated = True

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


Handler.extensions_map = {**Handler.extensions_map, ".js": "text/javascript", ".wasm": "application/wasm"}


def main():
    ap = argparse.ArgumentParser(description="Serve the velmora page on 127.0.0.1.")
    ap.add_argument("folder", nargs="?", default=".", help="the page's folder (default: this one)")
    ap.add_argument("--port", type=int, default=8000, help="the port (0: any free one)")
    ap.add_argument("--one-thread", action="store_true", help="leave out the isolation headers")
    a = ap.parse_args()
    Handler.isolated = not a.one_thread
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), functools.partial(Handler, directory=a.folder))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

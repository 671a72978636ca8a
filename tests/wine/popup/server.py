"""The stage's web server: the files of a folder, and a few redirecting
addresses that set cookies on the way.

    server.py PORT FOLDER
"""
import functools
import http.server
import sys

# path -> (status, Location or None, cookies set by the answer)
REDIRECTS = {
    "/hop1": (302, "http://127.0.0.1:{port}/sub/hop2", ["A=1; Path=/"]),
    "/sub/hop2": (301, "/sub/dir/hop3", ["B=2"]),
    "/sub/dir/hop3": (307, "../final?x=1", ["C=3; HttpOnly", "D=4"]),
    "/sub/final?x=1": (200, None, ["VER=15.12.01; Path=/"]),
    "/loop": (302, "/loop", ["L=1"]),
    "/ftp": (302, "ftp://127.0.0.1/file", []),
    "/nowhere": (302, None, ["N=1"]),
}


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path not in REDIRECTS:
            return super().do_GET()
        status, location, cookies = REDIRECTS[self.path]
        body = b"WebMain" if status == 200 else b""
        self.send_response(status)
        if location:
            self.send_header("Location", location.format(port=self.server.server_port))
        for cookie in cookies:
            self.send_header("Set-Cookie", cookie)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


if __name__ == "__main__":
    handler = functools.partial(Handler, directory=sys.argv[2])
    http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), handler).serve_forever()

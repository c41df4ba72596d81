#!/usr/bin/env python3
"""The page of make web on a local port: only the files the page lists in
page-files.txt (never the build tree around them), each as the .br or .gz
written beside it when the browser takes that, with its type, and asked to be
checked again on each visit (the service worker keeps the page offline).

Usage: web-serve.py WEB_BUILD_DIR [PORT] [ADDRESS]
Prints "serving http://ADDRESS:PORT/" once it listens (PORT 0: any free one).
"""
import email.utils
import http.server
import os
import sys
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm', '.json': 'application/json', '.css': 'text/css',
    '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.ogg': 'audio/ogg',
    '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8',
}
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


def page_files(folder):
    with open(os.path.join(folder, 'page-files.txt'), encoding='utf-8') as listing:
        return {line.strip() for line in listing if line.strip()}


class PageHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'  # connections kept: a browser opens only six to a server
    folder = '.'
    files = set()

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if os.environ.get('WEB_SERVE_LOG'):
            super().log_message(format, *args)

    def wanted(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        name = path.lstrip('/')
        if name == '' or name.endswith('/'):
            name += 'index.html'
        return name if name in self.files else None

    def answer(self, body):
        name = self.wanted()
        if name is None:
            self.send_error(404)
            return
        path = os.path.join(self.folder, name)
        accepted = {e.split(';')[0].strip() for e in self.headers.get('Accept-Encoding', '').split(',')}
        encoding = None
        for coding, suffix in ENCODINGS:
            if coding in accepted and os.path.isfile(path + suffix):
                path, encoding = path + suffix, coding
                break
        try:
            with open(path, 'rb') as f:
                data = f.read()
                modified = os.fstat(f.fileno()).st_mtime
        except OSError:
            self.send_error(404)
            return
        stamp = email.utils.formatdate(int(modified), usegmt=True)
        since = self.headers.get('If-Modified-Since')
        if since:
            try:
                if int(modified) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.end_headers()
                    return
            except (TypeError, ValueError):
                pass
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(name)[1], 'application/octet-stream'))
        self.send_header('Content-Length', str(len(data)))
        self.send_header('Last-Modified', stamp)
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('Vary', 'Accept-Encoding')
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.end_headers()
        if body:
            try:
                self.wfile.write(data)
            except (BrokenPipeError, ConnectionResetError):
                pass  # the browser went away (a page closed while it loaded)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8021
    address = sys.argv[3] if len(sys.argv) > 3 else '127.0.0.1'
    try:
        PageHandler.files = page_files(folder)
    except OSError as e:
        sys.exit(f'web-serve: {e} (make web writes it)')
    PageHandler.folder = folder
    server = http.server.ThreadingHTTPServer((address, port), PageHandler)
    print(f'serving http://{address}:{server.server_address[1]}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()

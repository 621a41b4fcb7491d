#!/usr/bin/env python3
"""The browser build's pages, served, run and compared from the command line (scripts/web.sh).

serve SITE --port N: serves SITE on http://127.0.0.1:N/ until interrupted, and opens it in the
desktop's browser with --open [QUERY] when there is a desktop.

run SITE QUERY: serves SITE on 127.0.0.1 (with the data folder taken from --data DIR when
given), opens index.html?QUERY&report in headless Chromium and collects what the page reports:
each frame it draws (--frames DIR: DIR/frame_000000.png, ... in order; --png FILE: the one
frame), its standard output (printed here) and its outcome (its error lines on standard error,
its exit status as ours).

compare NATIVE WEB: compares the pictures of two folders of frame_NNNNNN.png files. Each
pair must be equal; with --clip PLAIN, a pair may differ by at most 2 in a channel where the
frame in PLAIN (drawn natively with FFmpeg's plain C decoders, as the browser decodes the clip)
differs from NATIVE, and must equal PLAIN everywhere. Prints one line per frame.
"""

import argparse
import errno
import http.server
import os
import shutil
import signal
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import zlib

WIDTH, HEIGHT = 512, 288


def png_encode(rgba):
    """An 8-bit RGB PNG of a WIDTH x HEIGHT RGBA picture (alpha dropped)."""
    rgb = bytearray(WIDTH * HEIGHT * 3)
    for channel in range(3):
        rgb[channel::3] = rgba[channel::4]
    stride = WIDTH * 3
    raw = b''.join(b'\0' + rgb[y * stride:(y + 1) * stride] for y in range(HEIGHT))

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack('>IIBBBBB', WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 6)) + chunk(b'IEND', b''))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def png_decode(path):
    """The RGB bytes of an 8-bit, non-interlaced RGB or RGBA PNG file, and its size."""
    with open(path, 'rb') as file:
        data = file.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(f'{path}: not a PNG file')
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f'{path}: not an 8-bit RGB or RGBA picture')
    bpp = 3 if colour == 2 else 4
    stride = width * bpp
    raw = zlib.decompress(idat)
    previous = bytearray(stride)
    out = bytearray()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + paeth(left, up, previous[i - bpp] if i >= bpp else 0)) & 0xFF
        out += row if bpp == 3 else b''.join(row[x:x + 3] for x in range(0, stride, 4))
        previous = row
    return bytes(out), width, height


class Page:
    """What one page reported."""

    def __init__(self, frames, png):
        self.frames, self.png = frames, png
        self.count = 0
        self.output = ''
        self.errors = ''
        self.status = None
        self.done = threading.Event()


def handler(site, data, page):
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                          '.wasm': 'application/wasm', '.js': 'text/javascript'}

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=site, **kwargs)

        def translate_path(self, path):
            relative = urllib.parse.urlsplit(path).path
            if data is not None and relative.startswith('/data/'):
                return os.path.join(data, urllib.parse.unquote(relative[len('/data/'):]))
            return super().translate_path(path)

        # Cross-origin isolation gives the page's clock its finest resolution (5 us, not 100).
        def end_headers(self):
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
            self.send_header('Cache-Control', 'no-store')
            super().end_headers()

        def do_POST(self):
            if page is None:
                self.send_error(404)
                return
            url = urllib.parse.urlsplit(self.path)
            fields = urllib.parse.parse_qs(url.query)
            body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
            if url.path == '/report/frame':
                self.save_frame(body)
            elif url.path == '/report/output':
                page.output = body.decode('utf-8', 'replace')
            elif url.path == '/report/exit':
                page.errors = body.decode('utf-8', 'replace')
                page.status = int(fields.get('status', ['1'])[0])
                page.done.set()
            self.send_response(204)
            self.end_headers()

        def save_frame(self, rgba):
            if len(rgba) != WIDTH * HEIGHT * 4:
                page.errors += f'a frame of {len(rgba)} bytes came back\n'
                return
            path = page.png
            if page.frames is not None:
                path = os.path.join(page.frames, f'frame_{page.count:06d}.png')
            page.count += 1
            if path is not None:
                with open(path, 'wb') as file:
                    file.write(png_encode(rgba))

        def log_message(self, *args):
            pass

    return Handler


def chromium_command(url, profile):
    command = [shutil.which('chromium') or 'chromium', '--headless', '--disable-gpu',
               '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--mute-audio',
               '--window-size=600,500', f'--user-data-dir={profile}', url]
    if os.geteuid() == 0:
        command.insert(1, '--no-sandbox')  # Chromium's sandbox refuses to run as root
    return command


def run(args):
    page = Page(args.frames, args.png)
    if args.frames is not None:
        os.makedirs(args.frames, exist_ok=True)
    server = socketserver.ThreadingTCPServer(('127.0.0.1', 0), handler(args.site, args.data, page))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    query = args.query + ('&' if args.query else '') + 'report'
    url = f'http://127.0.0.1:{server.server_address[1]}/index.html?{query}'
    with tempfile.TemporaryDirectory(prefix='tolvek-chromium-') as profile:
        browser = subprocess.Popen(chromium_command(url, profile), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        finished = page.done.wait(args.timeout)
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
    server.shutdown()
    if not finished:
        print(f'web_page: the page did not finish within {args.timeout} s ({url})', file=sys.stderr)
        return 1
    sys.stdout.write(page.output)
    if page.errors:
        print(page.errors, file=sys.stderr)
    return page.status


def serve(args):
    try:
        server = socketserver.ThreadingTCPServer(('127.0.0.1', args.port),
                                                 handler(args.site, None, None))
    except OSError as error:
        reason = (f'port {args.port} is in use; choose another with --port N'
                  if error.errno == errno.EADDRINUSE else error.strerror)
        print(f'tolvek: cannot serve on 127.0.0.1:{args.port}: {reason}', file=sys.stderr)
        return 1
    server.daemon_threads = True
    url = f'http://127.0.0.1:{server.server_address[1]}/' + (args.open or '')
    print(f'tolvek: the show is at {url} (Ctrl+C stops serving it)', flush=True)
    desktop = os.environ.get('DISPLAY') or os.environ.get('WAYLAND_DISPLAY')
    if args.open is not None and desktop and shutil.which('xdg-open'):
        subprocess.Popen(['xdg-open', url], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


def compare(args):
    names = sorted(name for name in os.listdir(args.native) if name.startswith('frame_'))
    web_names = sorted(name for name in os.listdir(args.web) if name.startswith('frame_'))
    if not names or names != web_names:
        print(f'web_page: {args.native} and {args.web} hold different frames', file=sys.stderr)
        return 1
    failed = False
    for name in names:
        native, width, height = png_decode(os.path.join(args.native, name))
        web, _, _ = png_decode(os.path.join(args.web, name))
        plain = png_decode(os.path.join(args.clip, name))[0] if args.clip else native
        if len(native) != len(web):
            print(f'{name}: {width}x{height} natively, another size in the browser')
            failed = True
            continue
        off_clip = sum(1 for i in range(0, len(web), 3) if web[i:i + 3] != plain[i:i + 3])
        clip = [i for i in range(0, len(web), 3) if plain[i:i + 3] != native[i:i + 3]]
        largest = max((abs(web[i + c] - native[i + c]) for i in clip for c in range(3)), default=0)
        failed |= off_clip > 0 or largest > 2
        print(f'{name}: {off_clip} pixels differ; where the clip decodes differently '
              f'({len(clip)} pixels) at most {largest} per channel')
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    commands = parser.add_subparsers(dest='command', required=True)
    page = commands.add_parser('run')
    page.add_argument('site')
    page.add_argument('query')
    page.add_argument('--data')
    page.add_argument('--frames')
    page.add_argument('--png')
    page.add_argument('--timeout', type=float, default=600)
    site = commands.add_parser('serve')
    site.add_argument('site')
    site.add_argument('--port', type=int, default=8000)
    site.add_argument('--open', nargs='?', const='', metavar='QUERY')
    pictures = commands.add_parser('compare')
    pictures.add_argument('native')
    pictures.add_argument('web')
    pictures.add_argument('--clip')
    args = parser.parse_args()
    return {'run': run, 'serve': serve, 'compare': compare}[args.command](args)


if __name__ == '__main__':
    sys.exit(main())

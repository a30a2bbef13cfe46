#!/usr/bin/python3
"""Makes real web archives: serves a small site on 127.0.0.1 and crawls it with wget.

The site is a generated set of pages under /gen/ (one page per corner of reading a title
out of an archive) and, under /doc/, a directory of documentation (--source, or a few
subtrees of the Python documentation when it is installed). The server sends each response
in a way chosen by its path, so the archive holds the raw HTTP responses a reader meets:
a charset in Content-Type that agrees or disagrees with the page, chunked transfer, gzip
and deflate bodies, a 404 page with a title, files that are not HTML.

Writes PREFIX.warc.gz (wget's own, one gzip member per record) and PREFIX.warc (the same
records uncompressed); with --plain, PREFIX.warc alone, as wget writes it uncompressed.
After wget's records come two written here as other crawlers write them (see
records_of_other_writers).

  make_archives.py [--source DIR] [--no-doc] --out PREFIX [--plain]
"""

import argparse
import gzip
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import uuid
import zlib

PYTHON_DOC = "/usr/share/doc/python3.11/html"
# The subtrees of the Python documentation crawled by default: enough real pages to matter,
# few enough to crawl in a second or two.
PYTHON_DOC_SUBTREES = ("howto", "faq")

LATIN1_TITLE = "Caf\u00e9 cr\u00e8me \u00e0 la fran\u00e7aise"
UTF8_TITLE = "Na\u00efve \u2014 \u65e5\u672c\u8a9e \u263a"


def page(title_markup, head="", body="", doctype="<!DOCTYPE html>"):
    return f"{doctype}\n<html><head>{head}<title>{title_markup}</title></head>\n<body>{body}</body></html>\n"


def generated_pages():
    """The generated set: name -> bytes. The names carry the way each is served (see
    Handler.treatment)."""
    pages = {
        # Charset in Content-Type agreeing with the page, disagreeing, or absent.
        "latin1-cs-latin1.html": page(LATIN1_TITLE).encode("latin-1"),
        "utf8-cs-latin1.html": page(UTF8_TITLE).encode("utf-8"),
        "latin1-cs-utf8.html": page(LATIN1_TITLE).encode("latin-1"),
        "utf8-cs-utf8.html": page(UTF8_TITLE).encode("utf-8"),
        "latin1-undeclared.html": page(LATIN1_TITLE).encode("latin-1"),
        # windows-1252 has no character for 0x81, 0x8D, 0x8F, 0x90 and 0x9D: they stand for
        # the C1 controls of the same number.
        "c1-undeclared.html": page("@").encode().replace(b"@", b"\x80 \x81\x8d\x8f\x90\x9d \x99"),
        "utf8-undeclared.html": page(UTF8_TITLE).encode("utf-8"),
        # The HTTP charset beats the page's own declaration; the page's counts without it.
        "meta-1251-cs-utf8.html": page(UTF8_TITLE, '<meta charset="windows-1251">').encode("utf-8"),
        "meta-1251.html": page("\u041f\u0440\u0438\u0432\u0435\u0442",
                               '<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">'
                               ).encode("windows-1251"),
        # A byte order mark beats the HTTP charset.
        "bom-cs-latin1.html": b"\xef\xbb\xbf" + page(UTF8_TITLE).encode("utf-8"),
        # Transfer and content codings, alone and together.
        "plain-chunked.html": page("Sent in chunks", body="x" * 5000).encode(),
        "plain-gzip.html": page("Sent gzipped &amp; whole", body="y" * 3000).encode(),
        "plain-chunked-gzip.html": page("Gzipped, then chunked", body="z" * 9000).encode(),
        "plain-deflate.html": page("Deflate in zlib's wrapper").encode(),
        "plain-rawdeflate.html": page("Deflate without a wrapper").encode(),
        "utf8-cs-latin1-chunked-gzip.html": page(UTF8_TITLE).encode("utf-8"),
        # What the title is.
        "references.html": page("  Fish &amp; Chips\t&eacute;&#x263A;&#9731; &notin &lt;b&gt;\n  ").encode(),
        "whitespace.html": page("\n\n   Many \t\r\n  spaces \f between   \n").encode(),
        "no-title.html": page("", body="<h1>A heading, no title</h1>").replace("<title></title>", "").encode(),
        "empty-title.html": page("   ").encode(),
        "two-titles.html": page("The first", body="<title>The second</title>").encode(),
        "title-in-body.html": b"<!DOCTYPE html><html><body><p>Text<title>Late title</title></p></body></html>",
        "svg-title.html": page("The page's", body="<svg><title>The drawing's</title></svg>").encode(),
        "no-doctype.html": b"<TITLE>Shouting &AMP; old</TITLE><P>quirks",
        "markup-in-title.html": page("<b>not bold</b> &lt;i&gt;").encode(),
        # Media types.
        "page.xhtml": (b'<?xml version="1.0" encoding="utf-8"?>\n'
                       b'<html xmlns="http://www.w3.org/1999/xhtml"><head><title>An XHTML page</title>'
                       b"</head><body/></html>\n"),
        "upper-type.html": page("Type in capitals").encode(),
        "notes.txt": b"<title>Not HTML</title>\n",
        "style.css": b"body { color: black }\n",
        "dot.png": bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"),
    }
    links = sorted(pages) + ["missing.html"]
    index = page("Generated pages",
                 '<meta charset="utf-8"><link rel="stylesheet" href="style.css">',
                 "<ul>" + "".join(f'<li><a href="{name}">{name}</a></li>' for name in links) + "</ul>"
                 + '<img src="dot.png">')
    pages["index.html"] = index.encode()
    return pages


class Handler(http.server.SimpleHTTPRequestHandler):
    """Sends files whole, each by a treatment chosen by its path."""

    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def treatment(self, path):
        """(charset or None, chunked, content coding or None) for a path. Generated pages say
        it in their names; other pages take one by a hash of the path, so that real pages
        meet every treatment too."""
        name = os.path.basename(path)
        if path.startswith("/gen/"):
            charset = "iso-8859-1" if "-cs-latin1" in name else "utf-8" if "-cs-utf8" in name else None
            coding = ("gzip" if "-gzip" in name else "deflate" if "-deflate" in name
                      else "rawdeflate" if "-rawdeflate" in name else None)
            return charset, "-chunked" in name, coding
        choice = zlib.crc32(path.encode()) % 8
        return ([None, "iso-8859-1", "utf-8", None, None, None, None, None][choice],
                choice in (3, 5), {4: "gzip", 5: "gzip", 6: "deflate"}.get(choice))

    def do_GET(self):
        url_path = self.path.split("?", 1)[0].split("#", 1)[0]
        file_path = self.translate_path(url_path)
        if os.path.isdir(file_path):
            if not url_path.endswith("/"):
                self.send_response(301)
                self.send_header("Location", url_path + "/")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            file_path = os.path.join(file_path, "index.html")
        try:
            with open(file_path, "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404, "Not Found")
            return
        charset, chunked, coding = self.treatment(url_path)
        content_type = self.guess_type(file_path)
        if os.path.basename(file_path) == "upper-type.html":
            content_type = "Text/HTML"
        if charset and content_type == "text/html":
            content_type += "; charset=" + charset
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        # gzip only to a client that accepts it; deflate is sent regardless, as some
        # servers do, and a crawler keeps it as it came.
        if coding == "gzip" and "gzip" not in self.headers.get("Accept-Encoding", ""):
            coding = None
        if coding == "gzip":
            body = gzip.compress(body, mtime=0)
        elif coding == "deflate":
            body = zlib.compress(body)
        elif coding == "rawdeflate":
            compressor = zlib.compressobj(wbits=-15)
            body = compressor.compress(body) + compressor.flush()
        if coding:
            self.send_header("Content-Encoding", "deflate" if coding == "rawdeflate" else coding)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            # Chunks of uneven sizes, one with an extension, then a trailer.
            step, at = 7, 0
            while at < len(body):
                chunk = body[at:at + step]
                extension = ";name=value" if step == 7 * 3 else ""
                self.wfile.write(b"%x%s\r\n%s\r\n" % (len(chunk), extension.encode(), chunk))
                at += step
                step *= 3
            self.wfile.write(b"0\r\nX-Trailer: done\r\n\r\n")
        else:
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)


def record(version, kind, uri, content_type, block):
    head = (f"{version}\r\nWARC-Type: {kind}\r\nWARC-Target-URI: {uri}\r\n"
            f"WARC-Date: 2024-01-02T03:04:05Z\r\n"
            f"WARC-Record-ID: <urn:uuid:{uuid.uuid5(uuid.NAMESPACE_URL, kind + uri)}>\r\n"
            f"Content-Type: {content_type}\r\nContent-Length: {len(block)}\r\n\r\n")
    return head.encode() + block + b"\r\n\r\n"


def records_of_other_writers():
    """Records as other crawlers write them, after wget's, all in one gzip member: an HTML
    page kept as a resource, and a WARC/1.1 response whose URI has no angle brackets."""
    body = page("\u0414\u0430").encode("windows-1251")
    http = (b"HTTP/1.1 200 OK\r\nContent-Type: application/xhtml+xml; charset=windows-1251\r\n"
            b"Content-Length: %d\r\n\r\n%s" % (len(body), body))
    return (record("WARC/1.0", "resource", "urn:example:resource-page.html",
                   "text/html; charset=utf-8", page("A page kept as a resource").encode())
            + record("WARC/1.1", "response", "http://example.org/1.1",
                     "application/http; msgtype=response", http))


def make_site(root, source, subtrees):
    """Writes the site into root: /gen/ generated, /doc/ the source directory (a link)."""
    gen = os.path.join(root, "gen")
    os.mkdir(gen)
    for name, data in generated_pages().items():
        with open(os.path.join(gen, name), "wb") as f:
            f.write(data)
    links = ['<a href="gen/index.html">generated</a>']
    if source:
        os.symlink(os.path.abspath(source), os.path.join(root, "doc"))
        if subtrees:
            links += [f'<a href="doc/{tree}/index.html">{tree}</a>' for tree in PYTHON_DOC_SUBTREES]
        else:
            links.append('<a href="doc/">documentation</a>')
    with open(os.path.join(root, "index.html"), "w") as f:
        f.write(page("Archive test site", '<meta charset="utf-8">', " ".join(links)))


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # wget drops kept-alive connections as it pleases; anything else is shown.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def crawl(root, source, subtrees, warc_prefix, compressed):
    server = Server(
        ("127.0.0.1", 0), lambda *args: Handler(*args, directory=root))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        port = server.server_address[1]
        included = ["/gen"]
        if subtrees:
            included += [f"/doc/{tree}" for tree in PYTHON_DOC_SUBTREES]
        elif source:
            included.append("/doc")
        downloads = os.path.join(root, "..", "downloads")
        command = ["wget", "-q", "-r", "-l", "inf", "-e", "robots=off", "--compression=gzip",
                   "-I", ",".join(included), "-P", downloads, "--warc-tempdir", downloads,
                   f"--warc-file={warc_prefix}", f"http://127.0.0.1:{port}/"]
        if not compressed:
            command.insert(1, "--no-warc-compression")
        os.makedirs(downloads, exist_ok=True)
        # wget exits 8 when a page answered with an error (the 404 here, on purpose).
        result = subprocess.run(command)
        if result.returncode not in (0, 8):
            sys.exit(f"make_archives.py: wget exited with status {result.returncode}")
    finally:
        server.shutdown()
        server.server_close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", help="a directory of pages to crawl under /doc/")
    parser.add_argument("--no-doc", action="store_true", help="the generated pages alone")
    parser.add_argument("--out", required=True, help="where to write PREFIX.warc.gz and PREFIX.warc")
    parser.add_argument("--plain", action="store_true", help="PREFIX.warc alone, written uncompressed")
    options = parser.parse_args()
    source = options.source
    # Without --source, a few subtrees of the Python documentation; with it, all of it.
    subtrees = source is None and not options.no_doc and os.path.isdir(PYTHON_DOC)
    if subtrees:
        source = PYTHON_DOC
    if source and not os.path.isdir(source):
        sys.exit(f"make_archives.py: {source} is not a directory")
    if shutil.which("wget") is None:
        sys.exit("make_archives.py: wget is missing (scripts/install-deps installs it)")
    out = os.path.abspath(options.out)
    extra = records_of_other_writers()
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "site")
        os.mkdir(root)
        make_site(root, source, subtrees)
        crawl(root, source, subtrees, out, not options.plain)
    if options.plain:
        with open(out + ".warc", "ab") as f:
            f.write(extra)
        return
    with open(out + ".warc.gz", "ab") as f:
        f.write(gzip.compress(extra, mtime=0))
    with gzip.open(out + ".warc.gz", "rb") as compressed, open(out + ".warc", "wb") as plain:
        shutil.copyfileobj(compressed, plain)


if __name__ == "__main__":
    main()

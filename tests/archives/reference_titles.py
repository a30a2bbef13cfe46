#!/usr/bin/python3
"""Prints the titles of the HTML records of web archives, read independently of the driver.

One JSON line per HTML record, in archive order, archives in the order given, as
`htmltitles-cli --decode --json` prints them:

  {"archive": PATH, "offset": N, "uri": ..., "record_id": ..., "date": ..., "status": N, "title": ...}

It has its own gzip member walk, WARC and HTTP parsing, and takes the title from html5lib's
tree: the first title element in the HTML namespace, its text with ASCII whitespace
stripped and collapsed, or null without one.

The encoding is chosen as a browser does: a byte order mark, then the HTTP charset, then the
page's own declaration in its first 1024 bytes (html5lib's prescan), then UTF-8 when the
payload is valid UTF-8 and windows-1252 when not. html5lib's own last resort is
windows-1252 (or chardet's guess), so the UTF-8 rule is passed to it as the likely
encoding and chardet is off. The encoding html5lib chooses is held for the whole parse
(html5lib would otherwise start over on a declaration found later in the page, which the
prescan does not see), and windows-1252 is decoded as the Encoding Standard has it.

Exit status 0, or 2 when an archive could not be read to its end (what was read is printed).

  reference_titles.py ARCHIVE...
"""

import bisect
import codecs
import json
import re
import sys
import zlib

import html5lib
from html5lib import _inputstream

try:
    import brotli
except ImportError:
    brotli = None

HTML_TYPES = ("text/html", "application/xhtml+xml")
ASCII_WHITESPACE = "\t\n\f\r "
XHTML_TITLE = "{http://www.w3.org/1999/xhtml}title"


class ArchiveError(Exception):
    def __init__(self, offset, what):
        super().__init__(f"offset {offset}: {what}")


def read_stream(path):
    """The archive's WARC stream and a function from a stream position to the offset the
    record there is reported at: the position itself for a plain archive, the start of the
    gzip member holding it for a compressed one."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"\x1f\x8b"):
        return data, lambda position: position
    pieces, member_starts, stream_starts = [], [], []
    at, produced = 0, 0
    while at < len(data):
        inflater = zlib.decompressobj(wbits=31)
        member_starts.append(at)
        stream_starts.append(produced)
        # Fed a block at a time so that a member's end costs no copy of the rest.
        while not inflater.eof:
            if at >= len(data):
                raise ArchiveError(member_starts[-1], "truncated gzip member")
            block = data[at:at + 65536]
            try:
                piece = inflater.decompress(block)
            except zlib.error:
                raise ArchiveError(member_starts[-1], "corrupt gzip member") from None
            pieces.append(piece)
            produced += len(piece)
            at += len(block) - len(inflater.unused_data)
    stream = b"".join(pieces)

    def member_offset(position):
        return member_starts[bisect.bisect_right(stream_starts, position) - 1]

    return stream, member_offset


def parse_fields(lines):
    """Header fields, names in lower case; the first of a repeated name wins."""
    fields = {}
    for line in lines:
        name, colon, value = line.partition(b":")
        if colon:
            fields.setdefault(name.strip().lower().decode("latin-1"), value.strip().decode("latin-1"))
    return fields


def split_head(data, start, limit):
    """(head lines, where the body starts) of a header block ending in an empty line."""
    match = re.compile(rb"\r?\n\r?\n").search(data, start, limit)
    if match is None:
        raise ArchiveError(start, "header without its end")
    return data[start:match.start()].replace(b"\r\n", b"\n").split(b"\n"), match.end()


def media_type(content_type):
    value, _, parameters = content_type.partition(";")
    charset = None
    for parameter in parameters.split(";"):
        name, _, argument = parameter.partition("=")
        if name.strip().lower() == "charset" and charset is None:
            charset = argument.strip().strip('"') or None
    return value.strip().lower(), charset


def dechunk(body, offset):
    out, at = [], 0
    while True:
        line_end = body.find(b"\n", at)
        if line_end < 0:
            raise ArchiveError(offset, "chunk size without its line")
        size_text = body[at:line_end].split(b";")[0].strip()
        try:
            size = int(size_text, 16)
        except ValueError:
            raise ArchiveError(offset, "bad chunk size") from None
        at = line_end + 1
        if size == 0:
            return b"".join(out)
        if at + size > len(body):
            raise ArchiveError(offset, "chunk size runs past the record")
        out.append(body[at:at + size])
        at += size
        if body[at:at + 2] == b"\r\n":
            at += 2
        elif body[at:at + 1] == b"\n":
            at += 1


def decode_content(body, codings, offset):
    for coding in reversed([c.strip().lower() for c in codings.split(",") if c.strip()]):
        try:
            if coding in ("gzip", "x-gzip"):
                body = zlib.decompressobj(wbits=31).decompress(body)
            elif coding == "deflate":
                # Browsers take deflate with zlib's wrapper or without.
                try:
                    body = zlib.decompressobj(wbits=15).decompress(body)
                except zlib.error:
                    body = zlib.decompressobj(wbits=-15).decompress(body)
            elif coding == "br":
                if brotli is None:
                    raise ArchiveError(offset, "br body and no brotli module to read it")
                body = brotli.decompress(body)
            elif coding != "identity":
                raise ArchiveError(offset, f"unknown content coding {coding}")
        except zlib.error:
            raise ArchiveError(offset, f"{coding} body does not inflate") from None
    return body


def c1_controls(error):
    """The Encoding Standard's windows-1252 maps the five bytes that Python's cp1252 leaves
    out to the C1 controls of the same number."""
    return chr(error.object[error.start]), error.start + 1


codecs.register_error("c1-controls", c1_controls)

BOMS = ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16le"), (b"\xfe\xff", "utf-16be"))


def title_of(payload, transport):
    try:
        payload.decode("utf-8")
        likely = "utf-8"
    except UnicodeDecodeError:
        likely = None
    # html5lib chooses the encoding; the bytes are decoded here, as its windows-1252 is
    # Python's cp1252, which turns the five bytes that codec leaves out into U+FFFD.
    stream = _inputstream.HTMLBinaryInputStream(
        payload, transport_encoding=transport, likely_encoding=likely, useChardet=False)
    encoding = stream.charEncoding[0]
    for bom, name in BOMS:
        if payload.startswith(bom) and encoding.name == name:
            payload = payload[len(bom):]
            break
    if encoding.name == "windows-1252":
        text = payload.decode("cp1252", errors="c1-controls")
    else:
        text = encoding.codec_info.decode(payload, errors="replace")[0]
    tree = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree")).parse(text)
    for element in tree.iter(XHTML_TITLE):
        text = (element.text or "") + "".join(child.tail or "" for child in element)
        return " ".join(word for word in re.split(f"[{ASCII_WHITESPACE}]+", text) if word)
    return None


def html_records(path):
    stream, offset_of = read_stream(path)
    at = 0
    while True:
        while at < len(stream) and stream[at] in b"\r\n":
            at += 1
        if at >= len(stream):
            return
        offset = offset_of(at)
        if not stream.startswith(b"WARC/1.", at):
            raise ArchiveError(offset, "no WARC record here")
        lines, block_start = split_head(stream, at, min(len(stream), at + 65536 + 4))
        fields = parse_fields(lines[1:])
        if "content-length" not in fields:
            raise ArchiveError(offset, "no Content-Length")
        block_end = block_start + int(fields["content-length"])
        if block_end > len(stream):
            raise ArchiveError(offset, "record runs past the end of the archive")
        block = stream[block_start:block_end]
        at = block_end
        kind = fields.get("warc-type", "").lower()
        record_type, record_charset = media_type(fields.get("content-type", ""))
        if kind == "response" and record_type == "application/http":
            http_lines, payload_start = split_head(block, 0, len(block))
            status = int(http_lines[0].split()[1])
            http = parse_fields(http_lines[1:])
            payload_type, charset = media_type(http.get("content-type", ""))
            if payload_type not in HTML_TYPES:
                continue
            payload = block[payload_start:]
            if "chunked" in http.get("transfer-encoding", "").lower():
                payload = dechunk(payload, offset)
            payload = decode_content(payload, http.get("content-encoding", ""), offset)
        elif kind == "resource" and record_type in HTML_TYPES:
            status, charset, payload = 0, record_charset, block
        else:
            continue
        uri = fields.get("warc-target-uri", "")
        if uri.startswith("<") and uri.endswith(">"):
            uri = uri[1:-1]
        yield {"offset": offset, "uri": uri, "record_id": fields.get("warc-record-id", ""),
               "date": fields.get("warc-date", ""), "status": status,
               "title": title_of(payload, charset)}


def main():
    status = 0
    out = sys.stdout
    for path in sys.argv[1:]:
        try:
            for record in html_records(path):
                out.write(json.dumps({"archive": path, **record}, ensure_ascii=False) + "\n")
        except (OSError, ArchiveError) as error:
            print(f"reference_titles.py: {path}: {error}", file=sys.stderr)
            status = 2
    sys.exit(status)


if __name__ == "__main__":
    main()

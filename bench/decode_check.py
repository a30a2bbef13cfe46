#!/usr/bin/python3
# Checks htmltitles-cli --decode against an independent HTML5 parser, html5lib (Debian's
# python3-html5lib): for every page of a folder, the title that html5lib's document gives,
# with the page decoded by the same rules (byte order mark, the meta prescan, else UTF-8 where
# the first 4 KiB are valid UTF-8, else windows-1252), must be the driver's.
#
#   bench/decode_check.py DRIVER FOLDER
import codecs
import json
import os
import subprocess
import sys

import html5lib

ASCII_WHITESPACE = "\t\n\f\r "


def collapsed(text):
    return " ".join(part for part in text.translate(
        {ord(c): " " for c in ASCII_WHITESPACE}).split(" ") if part)


def likely_utf8(head):
    try:
        codecs.getincrementaldecoder("utf-8")().decode(head, final=False)
        return True
    except UnicodeDecodeError:
        return False


def parsed_title(data):
    parser = html5lib.HTMLParser(namespaceHTMLElements=True)
    likely = "utf-8" if likely_utf8(data[:4096]) else "windows-1252"
    document = parser.parse(data, likely_encoding=likely, default_encoding="windows-1252")
    for element in document.iter("{http://www.w3.org/1999/xhtml}title"):
        return collapsed(element.text or "")
    return None


def html5lib_title(path):
    # The driver's bounds: a title element must begin in the first 4 MiB, and one that does
    # is read on for at most 4 MiB more.
    bound = 4 * 1024 * 1024
    with open(path, "rb") as page:
        data = page.read(2 * bound)
    title = parsed_title(data[:bound])
    if title is not None and len(data) > bound:
        title = parsed_title(data)
    return title


def main():
    driver, folder = sys.argv[1], sys.argv[2]
    output = subprocess.run([driver, "--decode", "--json", "-q", "--files-without-title",
                             folder], capture_output=True, check=True).stdout
    untitled = {json.loads(line)["path"] for line in output.splitlines()}
    output = subprocess.run([driver, "--decode", "--json", "-q", folder], capture_output=True,
                            check=True).stdout
    titles = {}
    for line in output.splitlines():
        record = json.loads(line)
        titles[record["path"]] = record["title"]
    pages = differ = 0
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if ".htm" not in name.lower() or not os.path.isfile(path):
            continue
        pages += 1
        expected = html5lib_title(path)
        got = None if path in untitled else titles.get(path)
        if expected != got:
            differ += 1
            if differ <= 5:
                print("%s\n  html5lib: %r\n  driver:   %r" % (path, expected, got))
    print("%s: %d pages, %d differ" % (folder, pages, differ))
    return 1 if differ else 0


sys.exit(main())

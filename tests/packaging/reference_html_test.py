#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""reference_html_test.py HTML_DIR SOURCE_DIR HEADER...

Reads the HTML reference that the target docs wrote into HTML_DIR, as its
reader would, and fails on:

  - an empty main page: index.html must say what libvesk is, link the
    page of every installed HEADER and the learning path;
  - a brief that is no complete sentence (Doxygen's brief is the comment's
    first sentence, and a full stop inside one, as in "0 .. max", cuts it);
  - Markdown that Doxygen left unrendered (a backtick in the prose), or
    markup it escaped into text (a tag such as <tt> shown in a heading);
  - a local link or picture that leads nowhere, or to an anchor its page
    does not have;
  - a file list that is not the installed headers, in one folder;
  - a page of docs/ that is not part of the site.
"""
import html
import html.parser
import os
import re
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import done, fail  # noqa: E402  (the tests' shared helpers)


class Page(html.parser.HTMLParser):
    """The links, anchors, brief cells and text of one HTML page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self.ids = set()
        self.briefs = []
        self.text = []
        self._brief = None
        self._depth = 0
        self.prose = []  # text outside code blocks
        self._divs = 0
        self._code_at = None
        self.headings = []  # the text of each h1 ... h6
        self._heading = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if re.fullmatch(r"h[1-6]", tag):
            self._heading = []
        if tag == "div":
            self._divs += 1
            if self._code_at is None and "fragment" in (attrs.get("class") or ""):
                self._code_at = self._divs
        elif tag == "pre" and self._code_at is None:
            self._code_at = -1
        for key in ("href", "src"):
            if attrs.get(key):
                self.links.append(attrs[key])
        for key in ("id", "name"):
            if attrs.get(key):
                self.ids.add(attrs[key])
        if self._brief is not None:
            self._depth += 1
        elif tag == "td" and "mdescRight" in (attrs.get("class") or ""):
            self._brief, self._depth = [], 1

    def handle_endtag(self, tag):
        if re.fullmatch(r"h[1-6]", tag) and self._heading is not None:
            self.headings.append("".join(self._heading))
            self._heading = None
        if tag == "div":
            if self._code_at == self._divs:
                self._code_at = None
            self._divs -= 1
        elif tag == "pre" and self._code_at == -1:
            self._code_at = None
        if self._brief is not None:
            self._depth -= 1
            if self._depth == 0:
                self.briefs.append(" ".join("".join(self._brief).split()))
                self._brief = None

    def handle_data(self, data):
        self.text.append(data)
        if self._heading is not None:
            self._heading.append(data)
        if self._code_at is None:
            self.prose.append(data)
        if self._brief is not None:
            self._brief.append(data)


def read(path):
    page = Page()
    with open(path, encoding="utf-8") as f:
        page.feed(f.read())
    return page


def complete_sentence(brief):
    brief = re.sub(r"\s*More\.\.\.$", "", brief).strip()
    return (
        re.search(r"[.!?][\"')]*$", brief) is not None
        and not re.search(r"\s\.$", brief)
        and brief.count("(") == brief.count(")")
        and brief.count('"') % 2 == 0
    ), brief


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: reference_html_test.py HTML_DIR SOURCE_DIR HEADER...")
    root, source, headers = sys.argv[1], sys.argv[2], sys.argv[3:]
    pages = {}
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(".html"):
                path = os.path.join(folder, name)
                pages[path] = read(path)
    index = os.path.join(root, "index.html")
    if index not in pages:
        sys.exit(f"no {index}")

    # The file list: the installed headers, in one folder vesk.
    with open(os.path.join(root, "files.html"), encoding="utf-8") as f:
        entries = re.findall(r'<a class="el" href="([^"]+)" target="_self">([^<]+)</a>', f.read())
    listed = [name for target, name in entries if not target.startswith("dir_")]
    folders = [name for target, name in entries if target.startswith("dir_")]
    if sorted(listed) != sorted(headers):
        fail(f"the file list shows {sorted(listed)}, the installed headers are {sorted(headers)}")
    if folders != ["vesk"]:
        fail(f"the file list shows the folders {folders}, not one folder vesk")
    header_pages = {h: h.replace("_", "__").replace(".h", "_8h.html") for h in headers}
    for header, page in header_pages.items():
        if os.path.join(root, page) not in pages:
            fail(f"no page {page} for {header}")

    # The main page says what it is about and leads on.
    main_page = pages[index]
    words = len(" ".join(main_page.text).split())
    if words < 150 or "libvesk" not in " ".join(main_page.text):
        fail(f"index.html is all but empty ({words} words)")
    for header, page in header_pages.items():
        if page not in main_page.links:
            fail(f"index.html does not link the page of {header}")
    if "md_docs_learning_path.html" not in main_page.links:
        fail("index.html does not link the learning path")

    # Every page of docs/ is in the site and in its list of related pages.
    related = pages[os.path.join(root, "pages.html")].links
    for name in sorted(os.listdir(os.path.join(source, "docs"))):
        if name.endswith(".md") and name != "reference.md":
            target = "md_docs_" + re.sub(r"[^A-Za-z0-9]", "_", name[:-3]) + ".html"
            if target not in related:
                fail(f"docs/{name} is not among the related pages ({target})")

    checked = 0
    for path, page in sorted(pages.items()):
        where = os.path.relpath(path, root)
        for text in page.prose:
            if "`" in text:
                fail(f"{where}: Markdown left as it was: {' '.join(text.split())[:80]!r}")
        for heading in page.headings:
            if re.search(r"</?[A-Za-z][^>]*>", heading):
                fail(f"{where}: a heading shows markup as text: {' '.join(heading.split())!r}")
        for brief in page.briefs:
            ok, text = complete_sentence(brief)
            checked += 1
            if not ok:
                fail(f"{where}: the brief is no complete sentence: {text!r}")
        for link in page.links:
            url = urllib.parse.urlsplit(link)
            if url.scheme or link.startswith("//"):
                continue
            target = path
            if url.path:
                target = os.path.normpath(os.path.join(os.path.dirname(path), urllib.parse.unquote(url.path)))
            if not os.path.isfile(target):
                fail(f"{where}: the link {link} leads nowhere")
            elif url.fragment and target in pages and url.fragment not in pages[target].ids:
                fail(f"{where}: the link {link} names an anchor its page does not have")
    if checked == 0:
        fail("found no brief to check")
    done("reference_html_test",
         f"{len(pages)} pages, {checked} briefs, every local link leads to its page and anchor")


if __name__ == "__main__":
    main()

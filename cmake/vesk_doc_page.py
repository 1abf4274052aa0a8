#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
r"""The pages of docs/ as Doxygen reads them: vesk_doc_page.py PAGE OUT

The pages link the files they talk about as they stand in the tree
(../src/vesk/darray.h, ../programs/fnsort.cpp), which is right where the
pages are read in the tree and leads nowhere in the HTML reference, which
is built elsewhere and holds only the installed headers.  The page goes
to Doxygen with each such link made the reference's own: an installed
header becomes a reference to its page in the HTML, any other file of the
tree keeps its text without the link.  A link into another page keeps the
page but not the heading anchor, whose name Doxygen spells its own way.

Doxygen reads a backslash or a quote in an inline code span as markup
(`printf 'a\n'` would lose its \n and its quotes), and takes neither so
in a span of double backticks: such spans go to it in that form.

Doxygen shows a code span in a heading as its markup, a literal
<tt>...</tt>: a heading goes to it with its code spans as plain text.

Lines stay where they are, so Doxygen's warnings name the page's lines.
"""
import os
import re
import sys

# Link text, then a target in parentheses; the text may run over lines.
LINK = re.compile(r"(!?)\[([^\]]*)\]\(([^)\s]+)\)")
# The generated version.h is linked as its template, version.h.in.
INSTALLED = re.compile(r"\.\./src/vesk/([a-z_]+\.h)(?:\.in)?")


def rewrite(match):
    bang, text, target = match.groups()
    if bang or re.match(r"[a-z]+:", target) or target.startswith("#"):
        return match.group(0)  # a picture, a URL, an anchor of this page
    path, _, _anchor = target.partition("#")
    header = INSTALLED.fullmatch(path)
    if header:
        # Doxygen shows the text of a reference as it is: no code span.
        return f"[{text.strip('`')}](@ref {header.group(1)})"
    if path == "README.md":
        return f"[{text}](@ref md_docs_README)"  # Doxygen's name of the map
    if path.endswith(".md") and "/" not in path:
        return f"[{text}]({path})"
    return text


# An inline code span, which may run over a line break within a paragraph.
SPAN = re.compile(r"(?<!`)`((?:[^`\n]|\n(?!\s*\n))+)`(?!`)")


# An ATX heading: one to six hashes, a blank, the title.
HEADING = re.compile(r"^(#{1,6}[ \t].*)$", re.M)


def plain_headings(prose):
    return HEADING.sub(lambda match: match.group(1).replace("`", ""), prose)


def literal_spans(prose):
    def double(match):
        code = match.group(1)
        if "\\" in code or "'" in code:
            return f"``{code}``"
        return match.group(0)

    return SPAN.sub(double, prose)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: vesk_doc_page.py PAGE OUT")
    page, target = sys.argv[1], sys.argv[2]
    with open(page, encoding="utf-8") as f:
        text = f.read()
    # Fenced code blocks are left as they are; the prose between them gets
    # its code spans made literal.
    parts = re.split(r"(^[ \t]*```.*?^[ \t]*```[^\n]*$)", LINK.sub(rewrite, text), flags=re.M | re.S)
    out = [part if i % 2 else literal_spans(plain_headings(part)) for i, part in enumerate(parts)]
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    with open(target, "w", encoding="utf-8") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()

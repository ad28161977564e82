"""Links between a package's documents: every relative link must find its
target inside the package, as a reader who unpacked it follows it."""

import re
from pathlib import Path

# [text](target "title") and reference definitions [name]: target
INLINE = re.compile(r"\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)", re.M)
ABSOLUTE = re.compile(r"^(?:[a-z][a-z0-9+.-]*:|//|#)", re.I)  # a scheme, a host, or this page's own anchor


def relative_links(page):
    text = Path(page).read_text()
    return [target for target in INLINE.findall(text) + REFERENCE.findall(text) if not ABSOLUTE.match(target)]


def dead_links(root):
    """(document, link) for each relative link in a Markdown document below
    `root` whose target is missing or lies outside `root`."""
    root = Path(root).resolve()
    dead = []
    for page in sorted(root.rglob("*.md")):
        for link in relative_links(page):
            target = (page.parent / link.split("#", 1)[0]).resolve()
            if not target.exists() or root not in (target, *target.parents):
                dead.append((str(page.relative_to(root)), link))
    return dead

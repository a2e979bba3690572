#!/usr/bin/env python3
"""Writes COUNT quiz questions made of real modern Chinese prose, one a line, for `tessarin-bank import`.

The generated banks of the benchmarks spread their characters evenly; real banks do not: a few
characters and pairs (的, 是, 的是, ，) are in most questions and most are rare. This takes its clauses
from the Chinese manual pages that Debian's manpages-zh installs (no text is kept in the repository),
joins two to five of them into a question's body and frames it as quiz questions are framed.

    bench/window/realistic_questions.py COUNT > questions.txt
    tessarin-bank new bank.mdb && tessarin-bank import bank.mdb questions.txt
"""
import gzip
import pathlib
import random
import re
import sys

MANUALS = pathlib.Path("/usr/share/man/zh_CN")
CJK = re.compile(r"[\u4e00-\u9fff]")
OPENINGS = ["下列关于", "以下关于", "关于", "下列说法中，", "根据所学知识，", "请判断：", "", "", "", ""]
ENDINGS = ["，正确的是（  ）", "，错误的是（  ）", "的是哪一项？", "。", "？", "，对吗？", "", ""]


def clauses():
    found = []
    for page in sorted(MANUALS.rglob("*.gz")):
        try:
            text = gzip.open(page, "rt", encoding="utf-8", errors="ignore").read()
        except OSError:
            continue
        for line in text.splitlines():
            if line.startswith((".", "'")):
                continue
            line = re.sub(r"\\f[A-Z0-9]|\\\(..|\\[-&e|^ ]|\\", "", line)
            for clause in re.split(r"[。；！？\n]", line):
                clause = clause.strip()
                if 4 <= len(clause) <= 60 and len(CJK.findall(clause)) * 2 >= len(clause):
                    found.append(clause)
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    count = int(sys.argv[1])
    pool = clauses()
    if not pool:
        sys.exit("no Chinese manual pages in %s: apt-get install manpages-zh" % MANUALS)
    rng = random.Random(20261213)
    out = sys.stdout
    for _ in range(count):
        body = "，".join(rng.choice(pool) for _ in range(rng.randint(1, 4)))
        out.write(rng.choice(OPENINGS) + body + rng.choice(ENDINGS) + "\n")


if __name__ == "__main__":
    main()

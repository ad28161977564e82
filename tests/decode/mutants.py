#!/usr/bin/python3
"""Shows where the tests are blind: a mutation run over the libraries that
read and decode CPUID, model/, dumps/ and decode/.

Finds the sites of classic operators in their *.cpp and *.h files (every
folder of each), outside comments, strings and preprocessor lines, and
makes one broken variant (mutant) of the libraries per site:

  relational   < <= > >= == !=   ->  its boundary twin (< to <=, == to !=)
  logical      && ||             ->  the other
  arithmetic   + - * / %, & | ^  ->  - + / * /, | & &  (also as +=, |=, ...)
  shift        << >>             ->  amount one less (a literal), one more (else)
  constant     integer literals  ->  0 to 1, 1 to 0, n to n + 1 (table data too)
  boolean      true false        ->  the other
  negation     !x                ->  x

A binary operator counts only with a blank on each side, as clang-format
writes every binary operator and no template bracket, pointer or reference.

It samples N sites with a seed (by a hash of each site's file, line text and
mutant, so that runs before and after a change pick the same sites), or
takes --all, and for each mutant edits a private copy of the tree (one per
job, each with its own build directory: a plain g++ build, no sanitizers and
so no fuzzer, with libstdc++'s assertions so that reading an empty optional
crashes), rebuilds the native test programs (cpuprobe_model_tests,
cpuprobe_dumps_tests, cpuprobe_decode_tests, cpureport_cli_tests) and runs
them with a timeout. Each mutant ends KILLED (by the tests named, or a crash
or timeout in the test named), SURVIVED (a hole in the tests, or an
equivalent mutant: mutants_equivalent.txt says why), or STILLBORN (it does
not build, which proves nothing). A developer tool: no everyday or CI run
calls it.

A GLOB names files from the repository root, as the list and
mutants_equivalent.txt do: 'decode/caches/*', 'model/*', 'dumps/*_reader.cpp'.

Usage:
  tests/decode/mutants.py [-n N] [--seed S] [--all | --only LIST] [--file GLOB]... [--skip GLOB]...
                          [--jobs J] [--timeout SECONDS] [--list | --equivalents] [--keep]
  e.g. tests/decode/mutants.py -n 40 --seed 19                  # minutes
       tests/decode/mutants.py --all --file 'decode/caches/*'   # every site of one wing
       tests/decode/mutants.py --all --file 'model/*' --file 'dumps/*'
       tests/decode/mutants.py --list --file decode/machine/cache_sharing.cpp > chosen.txt
       tests/decode/mutants.py --only chosen.txt                # those again, after a change
       tests/decode/mutants.py --equivalents                    # entries of mutants_equivalent.txt the code lacks
Exit status: 0 when no mutant survived, 1 when some did, 2 when the
unmutated tree does not build or pass its tests. With --equivalents: 0 when
every entry names a mutant of the code, 1 when some do not.
"""

import argparse
import concurrent.futures
import fnmatch
import hashlib
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
# The libraries mutated, each a folder at the root: the model, the dump
# formats over it, the decoder over it.
LIBRARIES = ["model", "dumps", "decode"]
# What a build of the native tests needs from the tree.
TREE_PARTS = ["CMakeLists.txt", "cmake", *LIBRARIES, "tests", "cpureport"]
# Each library's tests, and the reports cpureport makes of what they decode.
TEST_PROGRAMS = {"cpuprobe_model_tests": "tests/model/cpuprobe_model_tests",
                 "cpuprobe_dumps_tests": "tests/dumps/cpuprobe_dumps_tests",
                 "cpuprobe_decode_tests": "tests/decode/cpuprobe_decode_tests",
                 "cpureport_cli_tests": "tests/report/cpureport_cli_tests"}
EQUIVALENT_LIST = Path(__file__).parent / "mutants_equivalent.txt"


# ---------------------------------------------------------------- lexing

@dataclass
class Token:
    kind: str   # "ident", "number", "punct"
    text: str
    start: int  # offset in the file
    end: int


# Longest first, so that ">>=" is one token and not ">" ">" "=".
PUNCTUATORS = sorted(["<=>", "<<=", ">>=", "->*", "...", "::", "->", "++", "--", "<<", ">>", "<=", ">=",
                      "==", "!=", "&&", "||", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="],
                     key=len, reverse=True)
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
NUMBER = re.compile(r"(?:0[xX][0-9A-Fa-f']+|[0-9][0-9']*)(?:\.[0-9]*)?(?:[eEpP][+-]?[0-9]+)?[A-Za-z_]*")
RAW_STRING = re.compile(r'R"([^(\s]*)\(')


def tokens(text):
    """The C++ tokens of `text` that a mutant may touch; comments, string and
    character literals and preprocessor lines are skipped whole."""
    out = []
    i, n = 0, len(text)
    line_start = True  # only blanks so far on this line
    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if line_start and c == "#":  # a preprocessor line, with its continuations
            while i < n and text[i] != "\n":
                i += 2 if text.startswith("\\\n", i) else 1
            continue
        line_start = False
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        if text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
            continue
        raw = RAW_STRING.match(text, i)
        if raw:
            close = text.find(")" + raw.group(1) + '"', raw.end())
            i = n if close < 0 else close + len(raw.group(1)) + 2
            continue
        if c in "\"'":
            i += 1
            while i < n and text[i] != c:
                i += 2 if text[i] == "\\" else 1
            i += 1
            continue
        m = IDENT.match(text, i)
        if m:
            # An encoding prefix (u8"...", L'x') belongs to the literal.
            if m.end() < n and text[m.end()] in "\"'" and m.group() in ("u8", "u", "U", "L"):
                i = m.end()
                continue
            out.append(Token("ident", m.group(), i, m.end()))
            i = m.end()
            continue
        if c.isdigit():
            m = NUMBER.match(text, i)
            out.append(Token("number", m.group(), i, m.end()))
            i = m.end()
            continue
        for p in PUNCTUATORS:
            if text.startswith(p, i):
                out.append(Token("punct", p, i, i + len(p)))
                i += len(p)
                break
        else:
            out.append(Token("punct", c, i, i + 1))
            i += 1
    return out


# ---------------------------------------------------------------- sites

@dataclass
class Mutant:
    path: str       # relative to the repository root
    start: int      # the replaced text's offsets in the file
    end: int
    line: int
    operator: str   # relational, logical, arithmetic, shift, constant, boolean, negation
    original: str
    replacement: str
    site: str       # the source line, trimmed, the replaced text in [[ ]]: what the equivalents list names

    @property
    def name(self):
        return f"{self.path}:{self.line}"

    def describe(self):
        return f"{self.original.strip()} -> {self.replacement.strip() or '(removed)'}"


RELATIONAL = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
LOGICAL = {"&&": "||", "||": "&&"}
ARITHMETIC = {"+": "-", "-": "+", "*": "/", "/": "*", "%": "/", "&": "|", "|": "&", "^": "&",
              "+=": "-=", "-=": "+=", "*=": "/=", "/=": "*=", "&=": "|=", "|=": "&="}
SHIFTS = ("<<", ">>", "<<=", ">>=")


def integer_value(literal):
    """The value of an integer literal and its suffix, or None for a
    floating-point one."""
    m = re.fullmatch(r"(0[xX][0-9A-Fa-f']+|[0-9][0-9']*)([uUlLzZ]*)", literal)
    if not m:
        return None
    digits = m.group(1).replace("'", "")
    base = 16 if digits[:2] in ("0x", "0X") else 8 if len(digits) > 1 and digits[0] == "0" else 10
    return int(digits, base), m.group(2)


def changed_literal(literal, value):
    """`literal` holding `value` instead, in the same base, case and width."""
    parsed = integer_value(literal)
    suffix = parsed[1]
    body = literal[:len(literal) - len(suffix)] if suffix else literal
    if body[:2] in ("0x", "0X"):
        digits = body[2:]
        text = format(value, "0{}{}".format(len(digits), "X" if digits.upper() == digits else "x"))
        return body[:2] + text + suffix
    return str(value) + suffix


def bumped(value):
    return 1 if value == 0 else 0 if value == 1 else value + 1


def spaced(text, token):
    """A blank on each side: a binary operator, as clang-format writes it."""
    return text[token.start - 1:token.start] in (" ", "\n") and text[token.end:token.end + 1] in (" ", "\n")


def sites_in(path, text):
    toks = tokens(text)
    line_of = lambda offset: text.count("\n", 0, offset) + 1  # noqa: E731
    found = []

    def add(token, operator, replacement, start=None, end=None):
        start = token.start if start is None else start
        end = token.end if end is None else end
        line_start = text.rfind("\n", 0, start) + 1
        line_end = text.find("\n", end)
        site = (text[line_start:start] + "[[" + text[start:end] + "]]" + text[end:line_end]).strip()
        found.append(Mutant(path, start, end, line_of(start), operator, text[start:end], replacement, site))

    shift_amounts = set()
    for k, t in enumerate(toks):
        previous = toks[k - 1] if k > 0 else None
        after = toks[k + 1] if k + 1 < len(toks) else None
        if previous is not None and previous.text == "operator":
            continue  # the name of an overloaded operator, not its use
        if t.kind == "punct" and spaced(text, t):
            if t.text in RELATIONAL:
                add(t, "relational", RELATIONAL[t.text])
            elif t.text in LOGICAL:
                add(t, "logical", LOGICAL[t.text])
            elif t.text in ARITHMETIC:
                if t.text in "+-" and '"' in (text[t.start - 2:t.start - 1], text[t.end + 1:t.end + 2]):
                    continue  # joins strings: the other operator does not build
                add(t, "arithmetic", ARITHMETIC[t.text])
            elif t.text in SHIFTS and after is not None:
                value = integer_value(after.text) if after.kind == "number" else None
                if value is not None:  # a literal amount: one less (one more for 0)
                    shift_amounts.add(k + 1)
                    add(after, "shift", changed_literal(after.text, value[0] - 1 if value[0] else 1))
                else:  # any other amount: one more
                    add(t, "shift", t.text + " 1 +")
        elif t.kind == "punct" and t.text == "!" and after is not None:
            add(t, "negation", "")
        elif t.kind == "ident" and t.text in ("true", "false"):
            add(t, "boolean", "false" if t.text == "true" else "true")
        elif t.kind == "number" and k not in shift_amounts:
            value = integer_value(t.text)
            if value is not None:
                add(t, "constant", changed_literal(t.text, bumped(value[0])))
    return found


def sample(sites, n, seed):
    """n sites chosen by a hash of the seed and what each site is, not where:
    a change elsewhere in the libraries leaves the choice of the others alone, so
    runs before and after a change compare."""
    seen = {}

    def key(m):
        text = f"{seed}|{m.path}|{m.site}|{m.describe()}"
        seen[text] = seen.get(text, 0) + 1  # the same line twice in a file
        return hashlib.sha256(f"{text}|{seen[text]}".encode()).hexdigest()

    return sorted(sites, key=key)[:n]


def library_files():
    """Every source file of the libraries, by its path from the root."""
    return sorted(p.relative_to(ROOT).as_posix() for library in LIBRARIES for p in (ROOT / library).rglob("*")
                  if p.suffix in (".cpp", ".h"))


def every_site(globs, skipped):
    sites = []
    for relative in library_files():
        if globs and not any(fnmatch.fnmatch(relative, g) for g in globs):
            continue
        if any(fnmatch.fnmatch(relative, g) for g in skipped):
            continue
        sites.extend(sites_in(relative, (ROOT / relative).read_text()))
    return sites


# ---------------------------------------------------------------- building and running

class Workspace:
    """One job's copy of the tree and its build directory, built once whole
    and then rebuilt for each mutant."""

    def __init__(self, root, index, timeout):
        self.tree = root / f"job{index}" / "src"
        self.build = root / f"job{index}" / "build"
        self.timeout = timeout
        for part in TREE_PARTS:
            source, target = ROOT / part, self.tree / part
            if source.is_dir():
                shutil.copytree(source, target, ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
            else:
                target.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(source, target)

    def configure(self):
        # libstdc++'s assertions make a mutant that reads an empty optional
        # or past the end of a string_view crash instead of reading garbage.
        return run(["cmake", "-S", self.tree, "-B", self.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
                    "-DCMAKE_C_COMPILER=gcc", "-DCMAKE_CXX_COMPILER=g++", "-DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS",
                    "-DCPUPROBE_BUILD_TOOLS=ON"], 600)

    def compile(self):
        # One compiler per job: the jobs share the machine's cores.
        return run(["cmake", "--build", self.build, "--parallel", "1", "--target", *TEST_PROGRAMS], 1800)

    def failures(self):
        """The names of the tests that fail, or a word on how the run ended."""
        failed = []
        for name, program in TEST_PROGRAMS.items():
            try:
                done = subprocess.run([str(self.build / program)], capture_output=True, text=True,
                                      timeout=self.timeout, errors="replace")
            except subprocess.TimeoutExpired as e:
                out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
                failed.append(f"{name}: timeout in {last_started(out)}")
                continue
            listed = sorted(set(re.findall(r"^\[  FAILED  \] (\w[\w/]*\.[\w/]+)", done.stdout, re.M)))
            if done.returncode != 0 and not listed:  # a crash or an abort stops the program
                listed = [f"{name}: exit {done.returncode} in {last_started(done.stdout)}"]
            failed.extend(listed)
        return failed

    def run(self, mutant):
        """KILLED/SURVIVED/STILLBORN and the detail, the tree restored after."""
        target = self.tree / mutant.path
        original = target.read_text()
        try:
            target.write_text(original[:mutant.start] + mutant.replacement + original[mutant.end:])
            built, log = self.compile()
            if not built:
                return "STILLBORN", first_error(log)
            failed = self.failures()
            return ("KILLED", failed) if failed else ("SURVIVED", [])
        finally:
            target.write_text(original)


def run(command, timeout):
    try:
        done = subprocess.run([str(c) for c in command], capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return False, "timed out"
    return done.returncode == 0, done.stdout + done.stderr


def last_started(output):
    started = re.findall(r"^\[ RUN      \] ([\w/.]+)", output, re.M)
    return started[-1] if started else "start-up"


def first_error(log):
    m = re.search(r"^.*error:.*$", log, re.M)
    return m.group(0).strip()[-160:] if m else log.strip()[-160:]


def equivalents():
    """(path, marked line, mutant) -> why, from mutants_equivalent.txt: one
    mutant a line, "PATH | LINE WITH [[SITE]] | ORIGINAL -> REPLACEMENT | WHY"."""
    known = {}
    if EQUIVALENT_LIST.exists():
        for line in EQUIVALENT_LIST.read_text().splitlines():
            fields = [f.strip() for f in line.split(" | ")]
            if len(fields) == 4 and not line.startswith("#"):
                known[tuple(fields[:3])] = fields[3]
    return known


def listed(path):
    """(path, marked line, mutant) of each mutant a --list output names."""
    wanted = set()
    for line in Path(path).read_text().splitlines():
        fields = re.split(r"\s{2,}", line.strip(), maxsplit=3)
        if len(fields) == 4 and fields[0].split("/", 1)[0] in LIBRARIES:
            wanted.add((fields[0].rsplit(":", 1)[0], fields[3], fields[2]))
    return wanted


def stale_equivalents():
    """How many entries mutants_equivalent.txt holds, and those that name no
    mutant of the code as it stands (its line changed, or it moved to another
    file), each with its line number in the list."""
    sites = {(m.path, m.site, m.describe()) for m in every_site([], [])}
    entries, stale = 0, []
    for number, line in enumerate(EQUIVALENT_LIST.read_text().splitlines(), 1):
        if line.startswith("#") or not line.strip():
            continue
        entries += 1
        fields = [f.strip() for f in line.split(" | ")]
        if len(fields) != 4:
            stale.append((number, f"not PATH | LINE | MUTANT | WHY: {line}"))
        elif tuple(fields[:3]) not in sites:
            stale.append((number, " | ".join(fields[:3])))
    return entries, stale


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-n", type=int, default=40, help="sites to sample (default 40)")
    parser.add_argument("--seed", type=int, default=19, help="the sample's seed (default 19)")
    parser.add_argument("--all", action="store_true", help="every site, no sample")
    parser.add_argument("--only", metavar="LIST",
                        help="the mutants a --list output names, found by file, line text and mutant (lines may move)")
    parser.add_argument("--file", action="append", default=[], metavar="GLOB",
                        help="only files matching GLOB, from the root, e.g. 'decode/caches/*' (repeatable)")
    parser.add_argument("--skip", action="append", default=[], metavar="GLOB",
                        help="leave out files matching GLOB, e.g. 'decode/names/*' (repeatable)")
    parser.add_argument("--jobs", type=int, default=3, help="parallel builds, each its own tree (default 3)")
    parser.add_argument("--timeout", type=float, default=60, help="seconds per test program run (default 60)")
    parser.add_argument("--list", action="store_true", help="list the chosen mutants and stop")
    parser.add_argument("--equivalents", action="store_true",
                        help="list the entries of mutants_equivalent.txt that name no mutant of the code, and stop")
    parser.add_argument("--keep", action="store_true", help="keep the trees and builds")
    args = parser.parse_args()
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # --list | head: stop quietly

    if args.equivalents:
        entries, stale = stale_equivalents()
        for number, entry in stale:
            print(f"{EQUIVALENT_LIST.name}:{number}: no such mutant: {entry}")
        print(f"{entries} entries, {len(stale)} naming no mutant of the code")
        return 1 if stale else 0

    sites = every_site(args.file, args.skip)
    if args.only:
        wanted = listed(args.only)
        chosen = [m for m in sites if (m.path, m.site, m.describe()) in wanted]
        found = {(m.path, m.site, m.describe()) for m in chosen}
        for path, site, mutant in sorted(wanted - found):
            print(f"mutants: no longer in the code: {path} | {site} | {mutant}", file=sys.stderr)
    else:
        chosen = sites if args.all else sample(sites, args.n, args.seed)
    chosen.sort(key=lambda m: (m.path, m.start))
    width = max((len(m.name) for m in chosen), default=10)
    how = " (listed)" if args.only else "" if args.all else f" (seed {args.seed})"
    print(f"{len(chosen)} of {len(sites)} sites{how}")
    if args.list:
        for m in chosen:
            print(f"{m.name:<{width}}  {m.operator:<10}  {m.describe():<28}  {m.site}")
        return 0

    work = Path(tempfile.mkdtemp(prefix="cpuprobe-mutants-"))
    jobs = max(1, min(args.jobs, len(chosen)))
    free = queue.Queue()
    lock = threading.Lock()
    try:
        def prepare(index):
            space = Workspace(work, index, args.timeout)
            for step in (space.configure, space.compile):
                ok, log = step()
                if not ok:
                    raise RuntimeError(f"the unmutated tree does not build:\n{log[-3000:]}")
            if space.failures():
                raise RuntimeError(f"the unmutated tree fails its tests: {', '.join(space.failures())}")
            free.put(space)

        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            try:
                list(pool.map(prepare, range(jobs)))
            except RuntimeError as e:
                print(f"mutants: {e}", file=sys.stderr)
                return 2

            def one(mutant):
                space = free.get()
                began = time.monotonic()
                try:
                    verdict = space.run(mutant)
                finally:
                    free.put(space)
                with lock:
                    print(f"  {verdict[0]:<9} {mutant.name} {mutant.describe()} ({time.monotonic() - began:.0f} s)",
                          file=sys.stderr, flush=True)
                return verdict

            results = list(pool.map(one, chosen))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"trees kept in {work}", file=sys.stderr)

    known = equivalents()
    counts = {"KILLED": 0, "SURVIVED": 0, "STILLBORN": 0}
    print(f"{'site':<{width}}  {'operator':<10}  {'mutant':<28}  result     by")
    for m, (verdict, detail) in zip(chosen, results):
        counts[verdict] += 1
        if verdict == "KILLED":
            shown = ", ".join(detail[:3]) + (f", ... ({len(detail)} in all)" if len(detail) > 3 else "")
        elif verdict == "STILLBORN":
            shown = detail
        else:
            shown = known.get((m.path, m.site, m.describe()), "")
            shown = f"equivalent: {shown}" if shown else ""
        print(f"{m.name:<{width}}  {m.operator:<10}  {m.describe():<28}  {verdict:<9}  {shown}")
    tried = counts["KILLED"] + counts["SURVIVED"]
    score = f" ({100.0 * counts['KILLED'] / tried:.1f}% of those that build)" if tried else ""
    print(f"{counts['KILLED']} killed, {counts['SURVIVED']} survived, {counts['STILLBORN']} stillborn{score}")
    return 1 if counts["SURVIVED"] else 0


if __name__ == "__main__":
    sys.exit(main())

"""What the picture tests share: the machines they draw (the dumps of our own
writing, a machine too large to draw one by one, this machine live), cpureport
--svg run as a user runs it, and the SVG read back as boxes."""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

SOURCE_DIR = os.environ.get('CPUPROBE_SOURCE_DIR', os.path.join(os.path.dirname(__file__), '..', '..'))
CPUREPORT = os.environ.get('CPUREPORT', '')
DUMPS = os.path.join(SOURCE_DIR, 'tests', 'decode', 'dumps')
sys.path.insert(0, os.path.join(SOURCE_DIR, 'tests', 'report', 'machines'))
import make_dumps  # noqa: E402

SVG = '{http://www.w3.org/2000/svg}'

# name -> a dump under tests/decode/dumps; None: made by make_dumps.LARGE
# where the test runs; 'live': this machine.
MACHINES = {
    'xeon_e5_2620v4_2s': 'xeon_e5_2620v4_2s.txt',
    'epyc_7262_2s': 'epyc_7262_2s.txt',
    'epyc_7302_2s': None,
    'core_i5_13600k': 'core_i5_13600k.txt',
    'core_ultra_7_155h': 'core_ultra_7_155h.txt',
    'ryzen_ai_9_hx_370': 'ryzen_ai_9_hx_370.txt',
    'one_processor': 'amd_epyc_7742.txt',
    'live': 'live',
}


def dump_path(name, folder):
    """The dump of a table machine, written into `folder` where it is made."""
    source = MACHINES[name]
    if source == 'live':
        return None
    if source is None:
        path = os.path.join(folder, name + '.txt')
        with open(path, 'w') as f:
            f.write(make_dumps.dump_text(name, make_dumps.LARGE[name]))
        return path
    return os.path.join(DUMPS, source)


def run(*args, cwd=None):
    return subprocess.run([CPUREPORT] + list(args), capture_output=True, text=True, timeout=120, cwd=cwd)


def draw(name, folder):
    """cpureport --svg for one table machine, with its JSON: (svg path, record)."""
    svg = os.path.join(folder, name + '.svg')
    dump = dump_path(name, folder)
    source = ['--no-clock'] if dump is None else ['--input', dump]
    done = run(*source, '--json', '--svg', svg)
    assert done.returncode == 0, done.stderr
    records = [json.loads(line) for line in done.stdout.splitlines()]
    assert len(records) == 1
    return svg, records[0]


class Box:
    def __init__(self, element):
        self.element = element
        self.x, self.y = float(element.get('x')), float(element.get('y'))
        self.right = self.x + float(element.get('width'))
        self.bottom = self.y + float(element.get('height'))
        self.classes = (element.get('class') or '').split()

    def encloses(self, other):
        return (self.x <= other.x and other.right <= self.right and self.y <= other.y and
                other.bottom <= self.bottom)

    def overlaps(self, other):
        return self.x < other.right and other.x < self.right and self.y < other.bottom and other.y < self.bottom

    def numbers(self):
        return [int(n) for n in self.element.get('data-numbers').split()]

    def caches(self):
        text = self.element.get('data-caches')
        return [tuple(int(v) for v in token.split(':')) for token in text.split()] if text else []


def read_svg(path):
    """The document, its processor boxes and its boxes of caches."""
    root = ET.parse(path).getroot()
    rects = [Box(r) for r in root.iter(SVG + 'rect')]
    return root, [b for b in rects if 'processor' in b.classes], [b for b in rects if b.caches()]


def texts(root):
    return [''.join(t.itertext()) for t in root.iter(SVG + 'text')]

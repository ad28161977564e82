"""cpureport --svg as a user runs it, over machines of several packages,
dies and core types, one processor of a machine, and this machine live: the
SVG read back with xml.etree and held to the same run's JSON map. Every
logical processor is drawn once (a folded part's box names all it stands
for), each cache box encloses exactly the sharers of the copies it stands
for, no two boxes of one cache level overlap, what is unknown is said, and
nothing in the file reaches outside it."""
import os
import re
import subprocess

import pytest

from pictures import CPUREPORT, DUMPS, MACHINES, SOURCE_DIR, draw, make_dumps, read_svg, run, texts

NAMES = sorted(MACHINES)


@pytest.mark.parametrize('name', NAMES)
def test_every_processor_once_and_each_cache_box_around_its_sharers(name, tmp_path):
    svg, record = draw(name, str(tmp_path))
    root, processors, boxes = read_svg(svg)
    numbers = [n for p in processors for n in p.numbers()]
    assert sorted(numbers) == sorted(p['number'] for p in record['processors'])
    assert len(numbers) == len(set(numbers))

    sharers = {}  # (cache, copy) -> numbers
    for p in record['processors']:
        for use in p['caches']:
            if use['copy'] is not None:
                sharers.setdefault((use['cache'], use['copy']), set()).add(p['number'])
    drawn = [token for box in boxes for token in box.caches()]
    assert sorted(drawn) == sorted(sharers), 'each known copy on exactly one box'
    for box in boxes:
        inside = {n for p in processors if box.encloses(p) for n in p.numbers()}
        for cache in {c for c, _ in box.caches()}:
            covered = set().union(*(sharers[(c, k)] for c, k in box.caches() if c == cache))
            assert covered == inside, (cache, box.caches())

    levels = {}
    for box in boxes:
        for cache, _ in box.caches():
            levels.setdefault(record['caches'][cache]['level'], set()).add(box)
    for level, same_level in levels.items():
        same_level = list(same_level)
        for i, a in enumerate(same_level):
            for b in same_level[i + 1:]:
                assert not a.overlaps(b), 'two L%d boxes overlap' % level
    for i, a in enumerate(processors):
        for b in processors[i + 1:]:
            assert not a.overlaps(b)


@pytest.mark.parametrize('name', NAMES)
def test_counts_and_unknowns_are_said(name, tmp_path):
    svg, record = draw(name, str(tmp_path))
    root, processors, _ = read_svg(svg)
    words = '\n'.join(texts(root))
    if record['packages'] is None:
        assert 'Packages unknown' in words
    else:
        assert '%d package' % record['packages'] in words
    if record['processors'] and record['processors'][0]['package'] is None:
        assert 'Where each logical processor sits is unknown' in words
    unshared = [c for i, c in enumerate(record['caches'])
                if not any(u['cache'] == i and u['copy'] is not None for p in record['processors']
                           for u in p['caches'])]
    assert ('sharers are unknown' in words) == bool(unshared)
    for kind in record['core_types']:
        assert any(t.startswith(kind['type'] + ' (' + (kind['uarch'] or '')) for t in texts(root)), kind['type']
    if len(processors) < len(record['processors']):
        assert re.search(r'\bx \d+', words), 'a folded picture says how many each part stands for'


def test_a_large_machine_is_folded_into_one_screen(tmp_path):
    svg, record = draw('epyc_7302_2s', str(tmp_path))
    root, processors, boxes = read_svg(svg)
    assert len(record['processors']) == 64
    assert len(processors) <= 32
    words = texts(root)
    assert 'Package x 2' in words
    # Each drawn processor stands for its place in both packages.
    assert all(len(p.numbers()) == 2 for p in processors)


@pytest.mark.parametrize('name', NAMES)
def test_the_file_is_self_contained(name, tmp_path):
    svg, _ = draw(name, str(tmp_path))
    text = open(svg, encoding='utf-8').read()
    for outside in ('<script', 'href', '@import', 'url(', '<foreignObject', '<image', '@font-face'):
        assert outside not in text


def test_names_from_the_registers_are_escaped(tmp_path):
    brand = 'A<B> & "C" \'D\' \x01'
    lines = []
    for line in open(os.path.join(DUMPS, 'amd_epyc_7742.txt')):
        if not re.match(r'CPUID 8000000[234]\.0:', line):
            lines.append(line)
    for (leaf, sub), regs in sorted(make_dumps.brand_leaves(brand).items()):
        lines.append('CPUID %08x.%x: %08x %08x %08x %08x\n' % ((leaf, sub) + regs))
    dump = tmp_path / 'brand<&>.txt'
    dump.write_text(''.join(lines))
    svg = tmp_path / 'm.svg'
    done = run('--input', str(dump), '--svg', str(svg))
    assert done.returncode == 0, done.stderr
    root, _, _ = read_svg(str(svg))
    words = texts(root)
    assert 'A<B> & "C" \'D\' \\x01' in words, 'the brand read back as it is, its control shown'
    assert any('brand<&>.txt' in w for w in words)


def test_several_machines_are_numbered_files(tmp_path):
    dumps = [os.path.join(DUMPS, name + '.txt') for name in ('core_i5_13600k', 'amd_epyc_7742', 'ryzen_ai_9_hx_370')]
    done = run('--input', *dumps, '--svg', str(tmp_path / 'm.svg'))
    assert done.returncode == 0, done.stderr
    assert sorted(os.listdir(tmp_path)) == ['m-2.svg', 'm-3.svg', 'm.svg']
    for file, dump in zip(('m.svg', 'm-2.svg', 'm-3.svg'), dumps):
        root, _, _ = read_svg(str(tmp_path / file))
        assert any(dump in w for w in texts(root)), file
    # The text report still goes to standard output.
    assert done.stdout.count('Vendor:') == 3


@pytest.mark.parametrize('args, error', [
    (['--svg'], '--svg needs a file name'),
    (['--svg', '--json'], '--svg needs a file name'),
    (['--raw', '--svg', 'm.svg'], '--svg and --raw cannot be combined'),
    (['--leaves', '--svg', 'm.svg'], '--svg and --leaves cannot be combined'),
    (['--svg', 'a.svg', '--svg', 'b.svg'], '--svg is given twice'),
])
def test_usage_errors(args, error, tmp_path):
    done = run(*args, cwd=str(tmp_path))
    assert done.returncode == 2
    assert error in done.stderr
    assert not os.listdir(tmp_path)


def test_an_unwritable_file_fails_the_run(tmp_path):
    done = run('--input', os.path.join(DUMPS, 'amd_epyc_7742.txt'), '--svg', str(tmp_path / 'no' / 'm.svg'))
    assert done.returncode == 4
    assert 'm.svg: cannot write' in done.stderr


def test_the_readmes_picture_is_what_cpureport_draws(tmp_path):
    """README.md shows docs/machine.svg: it must be the picture cpureport
    draws of that dump today, made as README.md says."""
    svg = tmp_path / 'machine.svg'
    done = subprocess.run([CPUREPORT, '--input', 'tests/decode/dumps/core_ultra_7_155h.txt', '--svg', str(svg)],
                          capture_output=True, text=True, cwd=SOURCE_DIR, timeout=120)
    assert done.returncode == 0, done.stderr
    with open(os.path.join(SOURCE_DIR, 'docs', 'machine.svg'), 'rb') as f:
        assert svg.read_bytes() == f.read(), 'run the command in README.md again'

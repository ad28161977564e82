"""The pictures drawn by a real browser: headless Chromium (Debian's
`chromium`) renders each table machine's SVG, as cpureport --svg wrote it, to
a PNG. The test checks that it rendered: an image of the requested size,
not one colour, with the drawing reaching across the picture. The SVGs and
PNGs stay in CPUPROBE_PICTURES (the build's tests/report/pictures) to be
looked at."""
import concurrent.futures
import os
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ET

import pytest
from PIL import Image

from pictures import MACHINES, draw

PICTURES = os.environ.get('CPUPROBE_PICTURES') or tempfile.mkdtemp(prefix='cpuprobe-pictures-')
MARGIN = 24  # pixels of window beyond the picture, so that no scroll bar covers it
CHROMIUM = shutil.which('chromium') or shutil.which('chromium-browser')


def render(svg, png, width, height):
    """One headless Chromium of its own (a fresh profile, nothing fetched) draws `svg` into `png`."""
    with tempfile.TemporaryDirectory(prefix='chromium-profile-') as profile:
        done = subprocess.run(
            [CHROMIUM, '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--user-data-dir=' + profile, '--screenshot=' + png, '--window-size=%d,%d' % (width, height),
             'file://' + os.path.abspath(svg)],
            capture_output=True, text=True, timeout=90)
    return done


@pytest.fixture(scope='module')
def rendered():
    """Every table machine drawn and rendered, the renders side by side."""
    assert CHROMIUM, 'chromium is not installed (scripts/install-deps.sh installs it)'
    os.makedirs(PICTURES, exist_ok=True)
    jobs = {}
    for name in MACHINES:
        svg, _ = draw(name, PICTURES)
        root = ET.parse(svg).getroot()
        size = (int(float(root.get('width'))) + MARGIN, int(float(root.get('height'))) + MARGIN)
        jobs[name] = (svg, os.path.join(PICTURES, name + '.png'), size)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = {name: pool.submit(render, svg, png, *size) for name, (svg, png, size) in jobs.items()}
        return {name: (jobs[name], runs[name].result()) for name in jobs}


@pytest.mark.parametrize('name', sorted(MACHINES))
def test_chromium_draws_the_picture(rendered, name):
    (svg, png, size), done = rendered[name]
    assert os.path.exists(png), done.stderr[-2000:]
    with Image.open(png) as image:
        assert image.size == size
        pixels = image.convert('RGB')
        colours = pixels.getcolors(maxcolors=1 << 16)
        assert colours is None or len(colours) > 8, 'the picture is blank or nearly so'
        # The drawing reaches across the picture: what is not the white
        # background spans most of the SVG's own width and height.
        inked = Image.eval(pixels.convert('L'), lambda v: 255 if v < 250 else 0).getbbox()
        assert inked is not None
        left, top, right, bottom = inked
        width, height = size[0] - MARGIN, size[1] - MARGIN
        assert right - left >= 0.6 * width and bottom - top >= 0.6 * height, (inked, size)

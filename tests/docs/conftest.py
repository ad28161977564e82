import re
import subprocess
from pathlib import Path

import pytest

FENCE = re.compile(r"^```(\w+)\n(.*?)^```$", re.M | re.S)


def pytest_addoption(parser):
    parser.addoption("--source-dir", required=True)
    parser.addoption("--build-dir", required=True, help="the win64 build, installed for the snippets to use")
    parser.addoption("--toolchain", required=True)
    parser.addoption("--cc", required=True, help="the C cross compiler")
    parser.addoption("--cxx", required=True, help="the C++ cross compiler")
    parser.addoption("--wine-run", required=True)
    parser.addoption("--wine-prefix", required=True)


def snippets(source_dir):
    """(id, language, code) for every fenced block in docs/*.md and in the
    README that the release archive and the NuGet package carry."""
    found = []
    for page in sorted(Path(source_dir, "docs").glob("*.md")) + [Path(source_dir, "packaging/README.md")]:
        text = page.read_text()
        for match in FENCE.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            found.append((f"{page.name}:{line}", match.group(1), match.group(2)))
    return found


def pytest_generate_tests(metafunc):
    if "snippet" in metafunc.fixturenames:
        found = snippets(metafunc.config.getoption("--source-dir"))
        metafunc.parametrize("snippet", found, ids=[f"{s[0]}-{s[1]}" for s in found])


def run(*args, **kwargs):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        pytest.fail(f"{' '.join(map(str, args))} failed:\n{done.stdout}\n{done.stderr}")
    return done


@pytest.fixture(scope="session")
def env(request, tmp_path_factory):
    get = request.config.getoption
    prefix = tmp_path_factory.mktemp("install")
    run("cmake", "--install", get("--build-dir"), "--prefix", prefix)
    return {"source": Path(get("--source-dir")), "installed": prefix, "toolchain": get("--toolchain"),
            "cc": get("--cc"), "cxx": get("--cxx"), "wine": get("--wine-run"), "wine_prefix": get("--wine-prefix")}

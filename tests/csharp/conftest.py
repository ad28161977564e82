"""The C# wrapper built as a host builds it (mcs, a library assembly with its
dllmap beside it), and the two programs that run it under mono: the test's
FactPrinter.exe and the shipped example, DumpFacts.exe."""

import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))


def pytest_addoption(parser):
    parser.addoption("--source-dir", required=True)
    parser.addoption("--library-dir", required=True, help="the folder of libcpuprobe_decode.so.1")
    parser.addoption("--cpureport", required=True)


def run(*args, env=None):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, env=env, timeout=300)
    if done.returncode != 0:
        pytest.fail(f"{' '.join(map(str, args))} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    return done


@pytest.fixture(scope="session")
def source_dir(request):
    return Path(request.config.getoption("--source-dir"))


@pytest.fixture(scope="session")
def built(request, source_dir, tmp_path_factory):
    """The wrapper and both programs, in one folder as a host ships them."""
    out = tmp_path_factory.mktemp("csharp")
    wrapper = source_dir / "bindings/csharp"
    run("mcs", "-warnaserror", "-target:library", f"-out:{out / 'Cpuprobe.dll'}",
        *sorted((wrapper / "Cpuprobe").glob("*.cs")))
    shutil.copy(wrapper / "Cpuprobe.dll.config", out)
    for program, source in (("FactPrinter.exe", Path(__file__).parent / "FactPrinter.cs"),
                            ("DumpFacts.exe", wrapper / "example/DumpFacts.cs")):
        run("mcs", "-warnaserror", f"-r:{out / 'Cpuprobe.dll'}", f"-out:{out / program}", source)
    return out


@pytest.fixture(scope="session")
def mono(request, built):
    """Runs one of the programs under mono, finding the library as an installed one is found."""
    env = {**os.environ, "LD_LIBRARY_PATH": request.config.getoption("--library-dir")}
    return lambda program, *args: run("mono", built / program, *args, env=env).stdout


@pytest.fixture(scope="session")
def facts(mono, tmp_path_factory):
    """FactPrinter's records for (way, path) pairs, asking HasFeature of `asked`."""
    def printed(pairs, asked):
        names = tmp_path_factory.mktemp("asked") / "names.txt"
        names.write_text("".join(n + "\n" for n in asked))
        args = [a for way, path in pairs for a in ((way,) if way == "live" else (way, path))]
        return [json.loads(line) for line in mono("FactPrinter.exe", names, *args).splitlines()]
    return printed


@pytest.fixture(scope="session")
def cpureport(request):
    """cpureport's stdout; a refused file makes it exit 3 with its error record, which is what is wanted."""
    program = request.config.getoption("--cpureport")

    def report(*args):
        done = subprocess.run([program, *map(str, args)], capture_output=True, text=True, timeout=300)
        assert done.returncode in (0, 3), done.stderr
        return done.stdout
    return report

"""Runs cpureport.exe under Wine, from folders the tests lay out, or the
native cpureport (--native-cpureport) for the suites that apply to both."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))


def pytest_addoption(parser):
    parser.addoption("--bin-dir", help="folder with cpureport.exe and cpuprobe.dll")
    parser.addoption("--wine-run", help="the wine-run.sh wrapper")
    parser.addoption("--wine-prefix")
    parser.addoption("--cc64", help="C compiler for 64-bit Windows")
    parser.addoption("--cc32", help="C compiler for 32-bit Windows")
    parser.addoption("--project-version", help="the CMake project version")
    parser.addoption("--source-dir", required=True)
    parser.addoption("--native-cpureport", help="the native cpureport: run it instead of cpureport.exe under Wine")


def run_with_stderr_in_a_file(command, **options):
    """subprocess.run, with standard error read back from a file: the first
    program a Wine server runs hands its standard error to the server's
    services, which hold it until the server exits (see cmake/wine-run.sh),
    and a pipe would keep us waiting for them, not for the program."""
    with tempfile.TemporaryFile() as errors:
        done = subprocess.run(command, stderr=errors, **options)
        errors.seek(0)
        done.stderr = errors.read()
    return done


def strict_json(text):
    """The standard's JSON: Python would otherwise accept NaN and Infinity."""
    def reject(constant):
        raise ValueError(f"{constant} is not JSON")
    return json.loads(text, parse_constant=reject)


class Wine:
    def __init__(self, config):
        self.wrapper = config.getoption("--wine-run")
        self.prefix = config.getoption("--wine-prefix")

    def run(self, program, *args, timeout=120, cwd=None):
        done = subprocess.run([self.wrapper, self.prefix, str(program), *map(str, args)], capture_output=True,
                              timeout=timeout, stdin=subprocess.DEVNULL, cwd=cwd)
        # Bytes in, text out: the program's UTF-8 must arrive as UTF-8.
        done.stdout = done.stdout.decode("utf-8")
        done.stderr = done.stderr.decode("utf-8").replace("\r", "")
        return done

    def direct(self):
        """The command and environment that run Wine without the wrapper's pipes."""
        wine = next(p for p in ("/usr/lib/wine/wine64", shutil.which("wine64")) if p and os.access(p, os.X_OK))
        env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        env.pop("DISPLAY", None)
        return [wine], env

    def run_to(self, program, args, stdout):
        """Runs without the wrapper's pipe, so the program writes to `stdout` itself."""
        command, env = self.direct()
        return run_with_stderr_in_a_file([*command, str(program), *args], stdout=stdout, stdin=subprocess.DEVNULL,
                                         env=env, timeout=120)


class Cpureport:
    """cpureport as a user runs it, with standard input and output of the
    test's choosing: cpureport.exe under Wine, or the native build."""

    def __init__(self, config):
        native = config.getoption("--native-cpureport")
        self.windows = not native
        if native:
            self.command, self.env = [native], None
        else:
            wine = Wine(config)
            exe = Path(config.getoption("--bin-dir")) / "cpureport.exe"
            wine.run(exe, "--help")  # makes the Wine prefix, once
            command, self.env = wine.direct()
            self.command = [*command, str(exe)]

    def run(self, *args, input=None, timeout=120, cwd=None):
        """Bytes in (standard input, if any), text out, Windows' CRs removed."""
        done = run_with_stderr_in_a_file([*self.command, *map(str, args)], input=input, stdout=subprocess.PIPE,
                                         timeout=timeout, cwd=cwd, env=self.env,
                                         stdin=None if input is not None else subprocess.DEVNULL)
        done.stdout = done.stdout.decode("utf-8").replace("\r\n", "\n")
        done.stderr = done.stderr.decode("utf-8").replace("\r\n", "\n")
        return done

    def popen(self, *args, **options):
        return subprocess.Popen([*self.command, *map(str, args)], env=self.env, **options)


@pytest.fixture(scope="session")
def wine(request):
    return Wine(request.config)


@pytest.fixture(scope="session")
def cpureport(request):
    return Cpureport(request.config)


@pytest.fixture(scope="session")
def bin_dir(request):
    return Path(request.config.getoption("--bin-dir"))


@pytest.fixture(scope="session")
def project_version(request):
    return request.config.getoption("--project-version")


@pytest.fixture(scope="session")
def source_dir(request):
    return Path(request.config.getoption("--source-dir"))


@pytest.fixture(scope="session")
def compilers(request):
    return {"64": request.config.getoption("--cc64"), "32": request.config.getoption("--cc32")}


@pytest.fixture
def lone_report(tmp_path, bin_dir):
    """cpureport.exe alone in a folder, for the tests to put a DLL beside."""
    shutil.copy(bin_dir / "cpureport.exe", tmp_path)
    return tmp_path / "cpureport.exe"

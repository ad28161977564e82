"""The package as its users take it: installed by pip from the checkout into
a fresh virtual environment (Debian's packages only, nothing downloaded),
then this folder's suite run by that environment's Python, so that what is
tested is what pip installed, not the checkout."""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build-dir", required=True, help="the CMake build whose decode library the package takes")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--cpureport", required=True, help="the same build's cpureport, the suite's reference")
    parser.add_argument("pytest_arguments", nargs="*")
    options = parser.parse_args()
    # Absolute: pip builds the package in its own folder, the suite runs in another.
    build_dir, source_dir, cpureport = (Path(p).resolve() for p in (options.build_dir, options.source_dir,
                                                                      options.cpureport))
    package = source_dir / "bindings/python"
    with tempfile.TemporaryDirectory(prefix="cpuprobe-python-") as work:
        venv = Path(work, "venv")
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], check=True)
        environment = {**os.environ, "CPUPROBE_BUILD_DIR": str(build_dir), "PIP_DISABLE_PIP_VERSION_CHECK": "1"}
        subprocess.run([venv / "bin/pip", "install", "-q", "--no-build-isolation", "--no-index", package],
                       check=True, env=environment)
        # -P and a working folder of its own: the checkout is on no import path.
        done = subprocess.run([venv / "bin/python", "-P", "-m", "pytest", "-q", "-p", "no:cacheprovider",
                               Path(__file__).resolve().parent, "--source-dir", source_dir,
                               "--cpureport", cpureport, *options.pytest_arguments], cwd=work)
        return done.returncode


if __name__ == "__main__":
    sys.exit(main())

"""Builds cpuprobe.dll alone from a copy of the source tree, as the
reproducibility test and the mutation run both need."""

import shutil
import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def copy_sources(source, destination):
    """A clean copy of the tree: no build output, no history."""
    shutil.copytree(source, destination, ignore=shutil.ignore_patterns("build", ".git", "__pycache__"))
    return destination


def build_dll(tree, build_dir, toolchain):
    """Configures and builds only the DLL target. Returns (path of the DLL,
    "") or (None, the tail of the failing command's output)."""
    configure = ["cmake", "-S", tree, "-B", build_dir, f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
                 "-DCMAKE_BUILD_TYPE=Release", "-DCPUPROBE_BUILD_TESTS=OFF", "-DCPUPROBE_BUILD_TOOLS=OFF"]
    for command in (configure, ["cmake", "--build", build_dir, "--target", "cpuprobe"]):
        done = subprocess.run([str(c) for c in command], capture_output=True, text=True)
        if done.returncode != 0:
            return None, done.stdout[-2000:] + done.stderr[-2000:]
    return Path(build_dir) / "bin" / "cpuprobe.dll", ""

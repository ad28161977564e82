"""The code blocks of docs/ as a reader copies them. A block in a language
with no check here fails, so a new snippet cannot go unchecked."""

import shutil
import subprocess

import pytest

from conftest import run, snippets


def _run_under_wine(exe, env):
    shutil.copy(env["installed"] / "bin/cpuprobe.dll", exe.parent)
    done = subprocess.run([env["wine"], env["wine_prefix"], exe], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.strip(), "the program printed nothing"
    return done.stdout


def check_c(code, env, work):
    source = work / "host.c"
    source.write_text(code)
    exe = work / "host.exe"
    # Hosts that load the DLL themselves say so; the others link the import library.
    link = [] if "CPUPROBE_NO_DLLIMPORT" in code else [f"-L{env['installed']}/lib", "-lcpuprobe"]
    run(env["cc"], "-std=c11", "-Wall", "-Wextra", "-Wpedantic", "-Werror", f"-I{env['installed']}/include", source, "-o", exe,
        *link)
    assert "MHz" in _run_under_wine(exe, env)


def check_cmake(code, env, work):
    # The lines go into a host project whose program is the first C block (the import-library host).
    page_c = next(c for _, lang, c in snippets(env["source"]) if lang == "c")
    (work / "main.c").write_text(page_c)
    (work / "CMakeLists.txt").write_text("cmake_minimum_required(VERSION 3.25)\nproject(myhost C)\n"
                                         "add_executable(myhost main.c)\n" + code)
    run("cmake", "-S", work, "-B", work / "build", f"-DCMAKE_TOOLCHAIN_FILE={env['toolchain']}",
        f"-DCMAKE_PREFIX_PATH={env['installed']}", "-DCMAKE_BUILD_TYPE=Release")
    run("cmake", "--build", work / "build")
    assert "MHz" in _run_under_wine(work / "build/myhost.exe", env)


def check_csharp(code, env, work):
    source = work / "Host.cs"
    source.write_text(code)
    run("mcs", "-warnaserror", f"-out:{work / 'Host.exe'}", source)


def check_python(code, env, work):
    compile(code, "snippet.py", "exec")


def check_sh(code, env, work):
    run("bash", "-n", "-c", code)


CHECKS = {"c": check_c, "cmake": check_cmake, "csharp": check_csharp, "python": check_python, "sh": check_sh}


def test_snippet_works_as_copied(snippet, env, tmp_path):
    name, language, code = snippet
    assert language in CHECKS, f"{name}: no check for {language} blocks"
    CHECKS[language](code, env, tmp_path)


def test_csharp_example_is_the_documented_program(env):
    documented = [code for _, lang, code in snippets(env["source"]) if lang == "csharp"]
    assert documented == [(env["source"] / "examples/csharp/CpuProbeExample.cs").read_text()]

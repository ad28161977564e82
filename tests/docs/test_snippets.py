"""The code blocks of docs/ as a reader copies them. A block in a language
with no check here fails, so a new snippet cannot go unchecked."""

import shutil
import subprocess

import pytest

from conftest import run, snippets


# A decode host is given a dump to read, as a user gives one.
SOME_DUMP = "tests/decode/corpus/amd/zen4/amd-ryzen-7-7800x3d-8-core-processor.txt"


def _is_decode_host(code):
    return "cpuprobe_decode.h" in code or "cpuprobe_decode.hpp" in code


def _run_under_wine(exe, env, *args):
    for dll in ("cpuprobe.dll", "cpuprobe_decode.dll"):
        shutil.copy(env["installed"] / "bin" / dll, exe.parent)
    done = subprocess.run([env["wine"], env["wine_prefix"], exe, *map(str, args)], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.strip(), "the program printed nothing"
    return done.stdout


def _run_host(exe, code, env):
    """A decode host reads a dump; a host of cpuprobe.dll reads this processor and its TSC's rate."""
    if _is_decode_host(code):
        _run_under_wine(exe, env, env["source"] / SOME_DUMP)
    else:
        assert "MHz" in _run_under_wine(exe, env)


def _library(code):
    """What a host links: the decode library, cpuprobe.dll's import library, or nothing (it loads the DLL)."""
    if _is_decode_host(code):
        return ["-lcpuprobe_decode"]
    return [] if "CPUPROBE_NO_DLLIMPORT" in code else ["-lcpuprobe"]


def check_c(code, env, work):
    source = work / "host.c"
    source.write_text(code)
    exe = work / "host.exe"
    run(env["cc"], "-std=c11", "-Wall", "-Wextra", "-Wpedantic", "-Werror", f"-I{env['installed']}/include", source,
        "-o", exe, f"-L{env['installed']}/lib", *_library(code))
    _run_host(exe, code, env)


def check_cpp(code, env, work):
    source = work / "host.cpp"
    source.write_text(code)
    exe = work / "host.exe"
    # -static: MinGW's C++ runtime is DLLs of its own, which Wine would not find beside the program.
    run(env["cxx"], "-std=c++17", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-static",
        f"-I{env['installed']}/include", source, "-o", exe, f"-L{env['installed']}/lib", *_library(code))
    _run_host(exe, code, env)


def check_cmake(code, env, work):
    # The lines go into a host project whose program is the page's first C
    # block of the library the lines link: the decode host, or the
    # import-library host of cpuprobe.dll.
    decode = "cpuprobe::decode" in code
    page_c = next(c for _, lang, c in snippets(env["source"])
                  if lang == "c" and _is_decode_host(c) == decode and "CPUPROBE_NO_DLLIMPORT" not in c)
    (work / "main.c").write_text(page_c)
    (work / "CMakeLists.txt").write_text("cmake_minimum_required(VERSION 3.25)\nproject(myhost C)\n"
                                         "add_executable(myhost main.c)\n" + code)
    run("cmake", "-S", work, "-B", work / "build", f"-DCMAKE_TOOLCHAIN_FILE={env['toolchain']}",
        f"-DCMAKE_PREFIX_PATH={env['installed']}", "-DCMAKE_BUILD_TYPE=Release")
    run("cmake", "--build", work / "build")
    _run_host(work / "build/myhost.exe", page_c, env)


def check_csharp(code, env, work):
    source = work / "Host.cs"
    source.write_text(code)
    references = []
    if "using Cpuprobe;" in code:  # a host of the decode library's C# wrapper, built as the page says
        wrapper = work / "Cpuprobe.dll"
        run("mcs", "-warnaserror", "-target:library", f"-out:{wrapper}",
            *sorted((env["source"] / "bindings/csharp/Cpuprobe").glob("*.cs")))
        references = [f"-r:{wrapper}"]
    run("mcs", "-warnaserror", *references, f"-out:{work / 'Host.exe'}", source)


def check_python(code, env, work):
    compile(code, "snippet.py", "exec")


def check_sh(code, env, work):
    run("bash", "-n", "-c", code)


CHECKS = {"c": check_c, "cpp": check_cpp, "cmake": check_cmake, "csharp": check_csharp, "python": check_python,
          "sh": check_sh}


def test_snippet_works_as_copied(snippet, env, tmp_path):
    name, language, code = snippet
    assert language in CHECKS, f"{name}: no check for {language} blocks"
    CHECKS[language](code, env, tmp_path)


def test_csharp_examples_are_the_documented_programs(env):
    documented = [code for _, lang, code in snippets(env["source"]) if lang == "csharp"]
    assert documented == [(env["source"] / "examples/csharp/CpuProbeExample.cs").read_text(),
                          (env["source"] / "bindings/csharp/example/DumpFacts.cs").read_text()]


def test_decode_examples_are_the_documented_programs(env):
    documented = {lang: [code for _, l, code in snippets(env["source"]) if l == lang and _is_decode_host(code)]
                  for lang in ("c", "cpp")}
    examples = env["source"] / "examples/decode"
    assert documented == {"c": [(examples / "dump_facts.c").read_text()],
                          "cpp": [(examples / "dump_caches.cpp").read_text()]}

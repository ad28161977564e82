"""The Linux install as hosts use it: its files, the shared library's name
and exports, and C hosts that know nothing of C++ built against it with
pkg-config (shared and --static) and with find_package (a C-only project,
shared and static), each printing every corpus dump's report as the
installed cpureport --json has it; the shipped examples built as their
README says; the package's version rules; the documents' links."""

import os
import re
import subprocess

import pytest
from conftest import run
from decode_examples import dump_caches, dump_facts, dump_report, inline_dump, records, records_of
from document_links import dead_links
from linux_install import DOCS, FILES, HEADERS, LIBRARY, LINKS
from public_interface import elf_exports, header_functions

# Shipped document -> its source; the README is the hosts', not the repository's.
DOCUMENTS = {"README.md": "packaging/README.md", "LICENSE": "LICENSE", "CHANGELOG.md": "CHANGELOG.md",
             **{f"docs/{name}": f"docs/{name}" for name in
                ("usage.md", "cpureport.md", "api.md", "names.md", "features.md", "linux.md")}}
C_ONLY = ["-std=c99", "-pedantic-errors", "-Wall", "-Wextra", "-Werror"]


def header_version(source_dir):
    header = (source_dir / "api/include/cpuprobe_decode.h").read_text()
    return [re.search(rf"^#define CPUPROBE_DECODE_VERSION_{part} (\d+)$", header, re.M).group(1)
            for part in ("MAJOR", "MINOR", "PATCH")]


def test_install_holds_exactly_the_documented_files(prefix, source_dir):
    shipped = {p.relative_to(prefix).as_posix() for p in prefix.rglob("*") if p.is_file() or p.is_symlink()}
    examples = {p.relative_to(source_dir).as_posix() for p in (source_dir / "examples/decode").rglob("*")
                if p.is_file()}
    documents = {f"{DOCS}/{name}": source for name, source in (DOCUMENTS | {e: e for e in examples}).items()}
    assert shipped == FILES | set(documents)
    for name, source in documents.items():
        assert (prefix / name).read_bytes() == (source_dir / source).read_bytes(), name
    for header in HEADERS:
        assert (prefix / header).read_bytes() == (source_dir / "api" / header).read_bytes(), header
    for link, target in LINKS.items():
        assert os.readlink(prefix / link) == target, link


def test_shared_library_carries_its_interfaces_version_and_exports_it_alone(prefix, source_dir):
    major, minor, patch = header_version(source_dir)
    assert LIBRARY.endswith(f".so.{major}.{minor}.{patch}")
    dynamic = run("objdump", "-p", prefix / LIBRARY).stdout
    assert re.search(r"^\s+SONAME\s+(\S+)$", dynamic, re.M).group(1) == f"libcpuprobe_decode.so.{major}"
    assert elf_exports(prefix / LIBRARY) == header_functions(source_dir / "api/include/cpuprobe_decode.h")


def test_installed_cpureport_is_the_releases(prefix, option):
    assert run(prefix / "bin/cpureport", "--version").stdout.split() == ["cpureport", option("--project-version")]


def test_every_link_in_the_documents_resolves_inside_them(prefix):
    assert dead_links(prefix / DOCS) == []


def c_only_project(folder, target):
    """A host project that enables C alone, as a C code base's does."""
    folder.mkdir()
    (folder / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.21)\nproject(c_host C)\n"
        "find_package(cpuprobe 3 CONFIG REQUIRED)\n"
        "add_executable(dump_report dump_report.c)\n"
        "set_target_properties(dump_report PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)\n"
        f"target_link_libraries(dump_report PRIVATE {target})\n")
    return folder


# How each C host is built: with pkg-config's flags for the shared library or
# the archive, or by find_package in a C-only project; then whether it links
# the shared library.
HOSTS = {
    "pkg-config": ("pkg-config", [], True),
    "pkg-config-static": ("pkg-config", ["--static"], False),
    "find_package": ("cmake", "cpuprobe::decode", True),
    "find_package-static": ("cmake", "cpuprobe::decode_static", False),
}


@pytest.fixture(scope="module", params=HOSTS)
def c_host(request, prefix, source_dir, option, tmp_path_factory):
    how, what, shared = HOSTS[request.param]
    work = tmp_path_factory.mktemp(request.param)
    source = prefix / DOCS / "examples/decode/dump_report.c"
    env = dict(os.environ)
    if how == "pkg-config":
        pc = dict(os.environ, PKG_CONFIG_PATH=str(prefix / "lib/pkgconfig"), PKG_CONFIG_LIBDIR="")
        flags = run("pkg-config", *what, "--cflags", "--libs", "cpuprobe_decode", env=pc).stdout.split()
        exe = work / "dump_report"
        static = [] if shared else ["-static"]  # the whole program, so the linker takes the archive
        run(option("--cc"), *C_ONLY, *static, source, "-o", exe, *flags)
        # No rpath from pkg-config: the host's loader is told where the library lies.
        env["LD_LIBRARY_PATH"] = str(prefix / "lib")
    else:
        project = c_only_project(work / "project", what)
        (project / "dump_report.c").write_bytes(source.read_bytes())
        run("cmake", "-S", project, "-B", work / "build", "-DCMAKE_BUILD_TYPE=Release",
            f"-DCMAKE_C_COMPILER={option('--cc')}", f"-DCMAKE_C_FLAGS={' '.join(C_ONLY[1:])}",
            f"-DCMAKE_PREFIX_PATH={prefix}")
        run("cmake", "--build", work / "build")
        exe = work / "build/dump_report"
        assert not (work / "build/CMakeFiles/CMakeCXXCompiler.cmake").exists() and \
            not list((work / "build/CMakeFiles").glob("*/CMakeCXXCompiler.cmake")), "the project enabled C++"
    return exe, shared, env


def needed(program):
    return re.findall(r"^\s+NEEDED\s+(\S+)$", run("objdump", "-p", program).stdout, re.M)


def test_c_host_links_the_library_it_asked_for(c_host, prefix):
    exe, shared, env = c_host
    if shared:
        # The library brings its own C++ runtime: the C host needs it alone, and finds the installed one.
        assert needed(exe) == ["libcpuprobe_decode.so.1", "libc.so.6"]
        resolved = run("ldd", exe, env=env).stdout
        assert f"libcpuprobe_decode.so.1 => {prefix / 'lib/libcpuprobe_decode.so.1'}" in resolved
    else:
        assert not [n for n in needed(exe) if "cpuprobe" in n], "the archive is in the program"


def test_c_host_reports_every_dump_as_cpureport_does(c_host, dumps, corpus_records):
    exe, _, env = c_host
    assert run(exe, *dumps, env=env).stdout == dump_report(corpus_records)


@pytest.fixture(scope="module")
def examples(prefix, tmp_path_factory):
    """examples/decode/ built as a host project builds it against the install."""
    build = tmp_path_factory.mktemp("examples")
    run("cmake", "-S", prefix / DOCS / "examples/decode", "-B", build, "-DCMAKE_BUILD_TYPE=Release",
        f"-DCMAKE_PREFIX_PATH={prefix}")
    run("cmake", "--build", build)
    return build


def test_examples_print_what_cpureport_says(examples, prefix, dumps, corpus_records, cpureport_json, tmp_path):
    assert run(examples / "dump_report", *dumps).stdout == dump_report(corpus_records)
    for dump in dumps:
        assert run(examples / "dump_caches", dump).stdout == dump_caches(records_of(corpus_records, dump)), dump
    own = tmp_path / "dump_facts.txt"
    own.write_text(inline_dump((prefix / DOCS / "examples/decode/dump_facts.c").read_text()))
    assert run(examples / "dump_facts").stdout == dump_facts(records(cpureport_json([own]))[0])


def test_c_host_says_why_a_file_cannot_be_read_as_cpureport_does(c_host, prefix, tmp_path):
    exe, _, env = c_host
    prose, missing = tmp_path / "prose.txt", tmp_path / "missing.txt"
    prose.write_text("not a dump\n")
    done = subprocess.run([exe, prose, missing], capture_output=True, text=True, env=env)
    assert (done.returncode, done.stdout) == (1, "")
    refused = subprocess.run([prefix / "bin/cpureport", "--input", prose], capture_output=True, text=True)
    assert done.stderr.splitlines() == [refused.stderr.strip().removeprefix("cpureport: "),
                                        f"{missing}: cannot read the file"]


# What find_package is asked, the host's system and pointer size; then what
# it answers: the package found, or a text from its refusal.
RULES = [
    ("3", False, 8, None, "found"),
    ("3.0", False, 8, None, "found"),
    ("4", False, 8, None, "requested version \"4\""),
    ("2", False, 8, None, "requested version \"2\""),
    ("3", True, 8, None, "is built for Linux, and this project builds for"),
    ("3", False, 4, None, "(64bit)"),
    ("3", False, 8, "3.20.0", "needs CMake 3.21 or later"),
]


@pytest.mark.parametrize("asked,windows,pointer_size,cmake_version,outcome", RULES,
                         ids=[f"v{r[0]}-{'win' if r[1] else 'linux'}-{r[2]}-cmake{r[3] or 'now'}" for r in RULES])
def test_find_package_takes_the_install_or_says_why_not(prefix, source_dir, tmp_path, asked, windows, pointer_size,
                                                        cmake_version, outcome):
    lines = ["cmake_minimum_required(VERSION 3.21)", "project(probe NONE)",
             f"set(CMAKE_SIZEOF_VOID_P {pointer_size})"]
    if windows:
        lines.append("set(WIN32 1)")
    if cmake_version:
        lines.append(f"set(CMAKE_VERSION {cmake_version})")
    lines += [f"find_package(cpuprobe {asked} CONFIG PATHS \"{prefix}\" NO_DEFAULT_PATH)",
              "if(cpuprobe_FOUND)",
              "  foreach(target decode decode_static)",
              "    get_target_property(file cpuprobe::${target} IMPORTED_LOCATION_RELEASE)",
              "    message(STATUS \"${target}: ${file}\")",
              "  endforeach()",
              "  message(STATUS \"interface: ${cpuprobe_DECODE_VERSION}\")",
              "endif()"]
    (tmp_path / "CMakeLists.txt").write_text("\n".join(lines) + "\n")
    done = run("cmake", "-S", tmp_path, "-B", tmp_path / "build")
    output = done.stdout + done.stderr
    if outcome == "found":
        assert f"decode: {prefix / LIBRARY}" in output
        assert f"decode_static: {prefix / 'lib/libcpuprobe_decode.a'}" in output
        assert f"interface: {'.'.join(header_version(source_dir))}" in output
    else:
        assert "decode:" not in output
        assert outcome in output


def test_pkg_config_gives_the_interfaces_version_and_the_static_runtime(prefix, source_dir):
    env = dict(os.environ, PKG_CONFIG_PATH=str(prefix / "lib/pkgconfig"), PKG_CONFIG_LIBDIR="")
    assert run("pkg-config", "--modversion", "cpuprobe_decode", env=env).stdout.strip() == \
        ".".join(header_version(source_dir))
    # The archive's C++ needs its runtime; the shared library names it itself.
    shared = run("pkg-config", "--libs", "cpuprobe_decode", env=env).stdout.split()
    static = run("pkg-config", "--static", "--libs", "cpuprobe_decode", env=env).stdout.split()
    assert shared[0].startswith("-L") and os.path.normpath(shared[0][2:]) == str(prefix / "lib")
    assert shared[1:] == ["-lcpuprobe_decode"]
    assert static == shared + ["-lstdc++", "-lm"]

"""cpureport.exe under Wine with text it did not write: a path beyond ASCII
comes back exactly in JSON, a brand full of terminal escape sequences is
shown escaped and never reaches the terminal raw, and the console's code
page is left as the user had it."""

import re
import shutil
import subprocess

from conftest import strict_json

GOOD = "tests/decode/dumps/amd_epyc_7742.txt"

# A processor whose brand would retitle the window, clear the screen and
# turn text red (ESC ] 0 ; ... BEL, ESC [ 2 J, C1's CSI), and ends in a byte
# that is not UTF-8.
HOSTILE_BRAND = b"\x1b]0;owned\x07\x1b[2J\xc2\x9b31mEvil CPU \xe9"


def brand_leaves(brand):
    text = brand.ljust(48, b"\0")
    words = [int.from_bytes(text[i:i + 4], "little") for i in range(0, 48, 4)]
    return [f"CPUID {0x80000002 + leaf:08x}.0: " + " ".join(f"{w:08x}" for w in words[4 * leaf:4 * leaf + 4])
            for leaf in range(3)]


def hostile_dump(path):
    lines = ["CPUID 00000000.0: 00000001 68747541 444d4163 69746e65",
             "CPUID 00000001.0: 00a20f10 00000800 00000000 178bfbff",
             "CPUID 80000000.0: 80000004 68747541 444d4163 69746e65", *brand_leaves(HOSTILE_BRAND)]
    path.write_text("\n".join(lines) + "\n")
    return path


def test_json_gives_a_path_beyond_ascii_back_exactly(wine, bin_dir, source_dir, tmp_path):
    dump = tmp_path / "dümp ü 日本 💻.txt"
    shutil.copy(source_dir / GOOD, dump)
    done = wine.run(bin_dir / "cpureport.exe", "--input", dump, "--json")
    assert done.returncode == 0, done.stderr
    assert strict_json(done.stdout)["source"] == str(dump)
    assert "日本" in done.stdout, "valid UTF-8 is written as it is, not escaped"


def test_a_brand_of_escape_sequences_is_shown_escaped_never_raw(wine, bin_dir, tmp_path):
    dump = hostile_dump(tmp_path / "hostile.txt")
    text = wine.run(bin_dir / "cpureport.exe", "--input", dump)
    assert text.returncode == 0, text.stderr
    assert r"Brand:               \x1b]0;owned\x07\x1b[2J\xc2\x9b31mEvil CPU \xe9" + "\n" in text.stdout
    assert not re.search("[\x00-\x08\x0b-\x1f\x7f-\x9f]", text.stdout), "no control reaches the terminal"

    json = wine.run(bin_dir / "cpureport.exe", "--input", dump, "--json")
    assert json.returncode == 0, json.stderr
    assert not re.search("[\x00-\x09\x0b-\x1f\x7f-\x9f]", json.stdout.rstrip("\n"))
    # Escaped, the JSON still carries every byte: the stray E9h read as Latin-1.
    assert strict_json(json.stdout)["brand"] == "\x1b]0;owned\x07\x1b[2J\x9b31mEvil CPU \xe9"


def test_the_consoles_code_page_is_given_back(wine, bin_dir, compilers, tmp_path):
    # A console (script(1) gives Wine a terminal) reports its output code
    # page before and after cpureport, which prints UTF-8 while it runs.
    probe = tmp_path / "code_page.c"
    probe.write_text('#include <windows.h>\n#include <stdio.h>\n'
                     'int main(void) { printf("[code page %u]\\n", GetConsoleOutputCP()); return 0; }\n')
    subprocess.run([compilers["64"], "-O1", "-o", tmp_path / "code_page.exe", probe], check=True)
    shutil.copy(bin_dir / "cpureport.exe", tmp_path)
    shutil.copy(bin_dir / "cpuprobe.dll", tmp_path)
    command = (f"cd {tmp_path} && {wine.wrapper} {wine.prefix} cmd /c "
               "'code_page.exe & cpureport.exe --version & code_page.exe'")
    done = subprocess.run(["script", "-qec", command, "/dev/null"], capture_output=True, timeout=120,
                          stdin=subprocess.DEVNULL)
    assert done.returncode == 0, done.stderr
    # Wine paints the console with cursor moves for spaces: drop them.
    shown = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\s", b"", done.stdout).decode()
    assert "cpureport" in shown
    pages = re.findall(r"\[codepage(\d+)\]", shown)
    assert len(pages) == 2 and pages[0] != "0", shown
    assert pages[1] == pages[0]

"""What `cmake --install` of a Linux build lays out besides the documents
in share/doc/cpuprobe/: tests/install holds an install to it, and the
release archive's test accepts a path its documents name if it is here."""

LIBRARY = "lib/libcpuprobe_decode.so.1.0.0"
# The SONAME link and the link the linker takes for -lcpuprobe_decode, each to the next.
LINKS = {"lib/libcpuprobe_decode.so.1": "libcpuprobe_decode.so.1.0.0",
         "lib/libcpuprobe_decode.so": "libcpuprobe_decode.so.1"}
HEADERS = ["include/cpuprobe_decode.h", "include/cpuprobe_features.h", "include/cpuprobe_decode.hpp"]
FILES = {"bin/cpureport", LIBRARY, *LINKS, "lib/libcpuprobe_decode.a", *HEADERS,
         "lib/cmake/cpuprobe/cpuprobeConfig.cmake", "lib/cmake/cpuprobe/cpuprobeConfigVersion.cmake",
         "lib/cmake/cpuprobe/cpuprobeTargets.cmake", "lib/cmake/cpuprobe/cpuprobeTargets-release.cmake",
         "lib/pkgconfig/cpuprobe_decode.pc"}
DOCS = "share/doc/cpuprobe"


def holds(path):
    """Whether the install holds `path`, a file or a folder ("lib/", the documents' folder)."""
    path = path.rstrip("/")
    return path in FILES or any(f.startswith(path + "/") for f in FILES) or (DOCS + "/").startswith(path + "/")

def pytest_addoption(parser):
    parser.addoption("--msvc-dll", required=True, help="cpuprobe.dll built by clang-cl and lld-link")
    parser.addoption("--mingw-dll", required=True, help="cpuprobe.dll built by MinGW-w64, same target")

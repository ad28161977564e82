def pytest_addoption(parser):
    parser.addoption("--build-dir", required=True)
    parser.addoption("--toolchain", required=True)
    parser.addoption("--cc", required=True, help="the C cross compiler")
    parser.addoption("--platform", required=True, choices=["win32", "win64"])
    parser.addoption("--wine-run", default="", help="set to run the consumers (64-bit only)")
    parser.addoption("--wine-prefix", default="")

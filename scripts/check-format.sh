#!/usr/bin/env bash
# Fails, naming the files, when any C or C++ source differs from what
# clang-format makes of it under .clang-format. Fix with:
#   git ls-files '*.c' '*.cpp' '*.h' '*.hpp' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh clang-format >&2
files=$(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
if ! clang-format --dry-run --Werror $files; then
    echo "check-format: the files above are not formatted (clang-format $(clang-format --version | grep -o '[0-9.]*' | head -1))" >&2
    exit 1
fi
echo "check-format: $(wc -w <<<"$files") files formatted"

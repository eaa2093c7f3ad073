#!/bin/sh
# Lint, as CI runs it (make lint): every shell script of the tree parses in
# the shell it names and passes ShellCheck at warning level; cppcheck finds
# nothing in the game (src/) or its generator (assets/). Prints every
# finding and fails when there is one.
#
#   lint.sh [SOURCE_DIR]
#
# A script names its shell with its #! line; a file that is only sourced,
# with a line "# shellcheck shell=sh" (or bash) before its first command.
set -u

SRC=$(cd "${1:-$(dirname "$0")/..}" && pwd) || exit 1
cd "$SRC" || exit 1

for tool in shellcheck cppcheck; do
    command -v $tool >/dev/null ||
        { echo "lint: no $tool (sh scripts/setup.sh lint installs it)" >&2; exit 1; }
done

failed=0
found() {
    echo "$1"
    failed=1
}

# The tree's files: git's list in a clone (new files too), else every file
# outside the build directories.
files() {
    if git rev-parse --show-toplevel >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard
    else
        find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||'
    fi
}

# The shell a file names, or nothing for a file that is no shell script.
shell_of() {
    case $(head -n1 "$1") in
    '#!/bin/sh' | '#!/bin/sh '* | '#!/usr/bin/env sh'*) echo sh; return ;;
    '#!/bin/bash' | '#!/bin/bash '* | '#!/usr/bin/env bash'*) echo bash; return ;;
    esac
    sed -n 's/^# shellcheck shell=\([a-z]*\).*/\1/p' "$1" | head -n1
}

scripts=0
for f in $(files); do
    [ -f "$f" ] || continue    # deleted, not yet committed
    shell=$(shell_of "$f")
    if [ -z "$shell" ]; then
        case $f in
        *.sh) found "$f: names no shell (a #! line, or '# shellcheck shell=sh' in a file that is sourced)" ;;
        esac
        continue
    fi
    scripts=$((scripts + 1))
    case $shell in
    # /bin/sh is dash here and bash elsewhere, and bash sources sh files too:
    # a sh script must read in both.
    sh) parsers="sh bash" ;;
    bash) parsers="bash" ;;
    *) found "$f: names the shell $shell, which nothing here runs"; continue ;;
    esac
    for parser in $parsers; do
        out=$($parser -n "$f" 2>&1) || found "$f: does not parse in $parser: $out"
    done
    out=$(shellcheck --severity=warning --external-sources --source-path=SCRIPTDIR \
        --shell="$shell" --format=gcc "$f" 2>&1) || found "$out"
done
echo "lint: $scripts shell scripts read"

# Style findings that ask for std:: algorithms in place of plain loops go
# against the code's own style (plain loops, as in the game); every other
# finding is fixed or suppressed inline with its reason.
if ! out=$(cppcheck --error-exitcode=1 --quiet --std=c++17 --language=c++ --inline-suppr \
    --enable=warning,style,performance,portability --suppress=useStlAlgorithm \
    --template='{file}:{line}:{column}: {severity}: {message} [{id}]' \
    -I src -I assets src assets 2>&1) || [ -n "$out" ]; then
    found "$out"
fi
echo "lint: cppcheck read src/ and assets/"

[ $failed -eq 0 ] && echo "lint: clean"
exit $failed

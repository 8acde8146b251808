#!/usr/bin/env bash
# failures.bash SOURCE_DIR: a build or a configure that fails, through the steps of
# scripts/run and scripts/test (scripts/lib/steps.bash), shows its first error before
# anything else it says, and then where the whole log is. Each case is a small CMake
# project of its own, in a temporary folder: a test that misses an include while another
# step goes on writing to the log (as the kit's recording does) after the error, a call
# of a function that is nowhere defined, and a CMakeLists.txt that stops with an error.
set -uo pipefail
steps=$1/scripts/lib/steps.bash
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failures=0

# expect_first CASE TEXT STEP...: in the project CASE, the steps (configure, build) end
# with status 1, and the first line of their output after the step's own line ("build/:
# building") holds TEXT; the last line names the whole log.
expect_first() {
    local name=$1 project=$folder/$1 text=$2
    shift 2
    local out status
    out=$(cd "$project" && timeout 120 bash -c 'source "$1"; shift; for step; do $step build; done' \
        - "$steps" "$@" 2>&1)
    status=$?
    local first
    first=$(printf '%s\n' "$out" | grep -v '^build/: ' | head -n 3)
    if [ $status != 1 ] || [[ $first != *"$text"* ]] ||
        [[ $(printf '%s\n' "$out" | tail -n 1) != *"the whole log is build/"*.log ]]; then
        echo "FAILED: $name -> status $status (expected 1), output:"
        printf '%s\n' "$out" | head -n 30 | sed 's/^/    /'
        echo "    expected within its first lines: $text"
        failures=$((failures + 1))
    fi
}

# project NAME CMAKELISTS [FILE TEXT]...: a project of its own.
project() {
    local dir=$folder/$1
    mkdir -p "$dir"
    printf '%s\n' "$2" >"$dir/CMakeLists.txt"
    shift 2
    while [ $# -gt 0 ]; do
        printf '%s\n' "$2" >"$dir/$1"
        shift 2
    done
}

# A missing include. The noisy step starts beside the compiler and writes its lines after
# the compiler's error, so that the log's last lines are all its own.
project include 'cmake_minimum_required(VERSION 3.16)
project(include CXX)
add_executable(shown shown.cpp)
add_custom_target(noise ALL COMMAND sh ${CMAKE_SOURCE_DIR}/noise.sh)' \
    shown.cpp 'int main() { std::cout << "hello\n"; }' \
    noise.sh 'sleep 1; i=0; while [ $i -lt 60 ]; do i=$((i + 1)); echo "recording case $i"; done'
expect_first include "shown.cpp:1:19: error: " configure build

# A function that is declared, called and never defined: the linker's error.
project link 'cmake_minimum_required(VERSION 3.16)
project(link CXX)
add_executable(linked linked.cpp)' \
    linked.cpp 'int nowhere(); int main() { return nowhere(); }'
expect_first link "undefined reference to" configure build

# CMake's own error, at configure.
project configure 'cmake_minimum_required(VERSION 3.16)
project(configure NONE)
message(FATAL_ERROR "this project cannot be configured")'
expect_first configure "CMake Error at CMakeLists.txt:3 (message):" configure

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "every case passed"

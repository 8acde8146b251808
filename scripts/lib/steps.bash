# The steps of every script that builds (sourced by scripts/run, test, web, screenshots,
# bench and handout): configuring a build folder and building in it, one run at a time in
# each folder. Each step says in one line what it does, and writes its tool's messages to a
# log in the build folder. When a step fails, the first error in its log (the compiler's,
# the linker's or CMake's, with the lines that belong to it: first-error.awk), or else the
# log's last lines, and the log's path are shown (or that the disk is full), and the script
# ends with status 1.

jobs=${jobs:-$(nproc)}
steps_lib=$(dirname "${BASH_SOURCE[0]}")

# duration SECONDS: "45 s" or "2 min 05 s".
duration() {
    if [ "$1" -lt 60 ]; then
        echo "$1 s"
    else
        printf '%d min %02d s\n' $(($1 / 60)) $(($1 % 60))
    fi
}

# step_failed LOG MESSAGE: shows the first error in LOG (or, when it holds none that
# first-error.awk knows, its end) and why, and ends the script. A full disk, which leaves
# the log empty or cut short, is named as the cause.
step_failed() {
    local log=$1 dir shown available
    dir=$(dirname "$log")
    if shown=$(awk -f "$steps_lib/first-error.awk" "$log" 2>/dev/null); then
        # The lines of the first error first: the first of them is the error itself.
        echo "$shown" | sed 's/^/    /'
        echo "the first error: $(echo "$shown" | head -n 1)"
    else
        tail -n 25 "$log" 2>/dev/null | sed 's/^/    /'
    fi
    available=$(df -P -k "$dir" 2>/dev/null | awk 'NR == 2 { print $4 }')
    if [ -n "$available" ] && [ "$available" -lt 1024 ]; then
        echo "$2: the disk is full (${available} KiB left where $dir/ is); make room and run again"
    else
        echo "$2; the whole log is $log"
    fi
    exit 1
}

# configured DIR: DIR holds a whole configuration, CMake's cache and the build files that
# CMake writes last. A configure that was stopped or failed leaves a cache without them.
configured() {
    [ -f "$1/CMakeCache.txt" ] && { [ -f "$1/Makefile" ] || [ -f "$1/build.ninja" ]; }
}

# usable DIR: makes sure the build folder DIR can be used: the checkout's path is one CMake
# can take, and DIR can be written. Says why not, and ends the script, when it cannot.
usable() {
    local dir=$1
    case "$PWD" in
        *[\"\;\\]* | *$'\n'*)
            echo "$dir/: the checkout's path, $PWD, holds a character CMake cannot take" \
                "(\", ;, \\ or a line break); move or clone it to a plain path" >&2
            exit 1
            ;;
    esac
    if ! mkdir -p "$dir" 2>/dev/null || ! [ -w "$dir" ] || ! touch "$dir/.writable" 2>/dev/null; then
        echo "$dir/: cannot write the build folder here (is the checkout read-only?); clone it" \
            "to a folder of your own" >&2
        exit 1
    fi
    rm -f "$dir/.writable"
    hold "$dir"
}

# hold DIR: takes the build folder's lock, once per script, waiting while another script
# builds in it: two builds in one folder at once break each other. The lock goes when the
# script ends (or with release). A script started, directly or not, by one that holds the
# lock builds under that lock instead of waiting for it for ever: a test run by
# scripts/test that makes a hand-out in the build folder being tested, say. The folders
# held are passed on in TARNIK_HELD_FOLDERS (real paths, separated by ":").
declare -A held=()
inherited_folders=${TARNIK_HELD_FOLDERS:-}
hold() {
    local dir=$1 fd folder
    [ -z "${held[$dir]:-}" ] || return 0
    folder=$(realpath -m -- "$dir")
    case ":$inherited_folders:" in
        *":$folder:"*)
            held[$dir]=inherited
            return 0
            ;;
    esac
    exec {fd}>>"$dir/.lock"
    if ! flock -n "$fd"; then
        echo "$dir/: another build is using this folder; waiting for it"
        flock "$fd"
    fi
    held[$dir]=$fd
    export TARNIK_HELD_FOLDERS=${TARNIK_HELD_FOLDERS:+$TARNIK_HELD_FOLDERS:}$folder
}

# release: gives back every lock this script holds, before it starts a program that may
# run for long (scripts/run).
release() {
    local dir
    for dir in "${!held[@]}"; do
        [ "${held[$dir]}" = inherited ] || exec {held[$dir]}>&-
        unset "held[$dir]"
    done
    if [ -n "$inherited_folders" ]; then
        export TARNIK_HELD_FOLDERS=$inherited_folders
    else
        unset TARNIK_HELD_FOLDERS
    fi
}

# configure DIR CMAKE_ARGUMENT...: configures the build folder DIR, for example with
# --preset NAME or -DOPTION=VALUE. What a configure that did not finish left (its cache
# may name no compiler at all) is removed first, so that CMake starts afresh.
configure() {
    local dir=$1
    shift
    usable "$dir"
    if [ -f "$dir/CMakeCache.txt" ] && ! configured "$dir"; then
        echo "$dir/: the last configure did not finish; starting afresh"
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    echo "$dir/: configuring"
    cmake -S . -B "$dir" "$@" >"$dir/configure.log" 2>&1 ||
        step_failed "$dir/configure.log" "$dir/: cmake could not configure the build"
}

# build DIR [TARGET...]: brings the build folder DIR up to date (only the TARGETs, when
# given) and says how long that took.
build() {
    local dir=$1 start targets=()
    shift
    [ $# -eq 0 ] || targets=(--target "$@")
    usable "$dir"
    start=$SECONDS  # after any wait for the folder's lock
    echo "$dir/: building"
    cmake --build "$dir" -j"$jobs" "${targets[@]}" >"$dir/build.log" 2>&1 ||
        step_failed "$dir/build.log" "$dir/: the build failed"
    echo "$dir/: built in $(duration $((SECONDS - start)))"
}

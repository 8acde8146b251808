# The steps of scripts/run and scripts/test (sourced by both): configuring a build folder
# and building in it. Each step says in one line what it does, and writes its tool's
# messages to a log in the build folder. When a step fails, the first error in its log (the
# compiler's, the linker's or CMake's, with the lines that belong to it: first-error.awk),
# or else the log's last lines, and the log's path are shown, and the script ends with
# status 1.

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
# first-error.awk knows, its end) and why, and ends the script.
step_failed() {
    local shown
    if shown=$(awk -f "$steps_lib/first-error.awk" "$1"); then
        echo "$shown" | sed 's/^/    /'
        echo "$2 (the first error is above); the whole log is $1"
    else
        tail -n 25 "$1" | sed 's/^/    /'
        echo "$2; the whole log is $1"
    fi
    exit 1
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

# hold DIR: takes the build folder's lock, once per script, waiting while another run of
# scripts/run or scripts/test builds in it: two builds in one folder at once break each
# other. The lock goes when the script ends (or with release).
declare -A held=()
hold() {
    local dir=$1 fd
    [ -z "${held[$dir]:-}" ] || return 0
    exec {fd}>>"$dir/.lock"
    if ! flock -n "$fd"; then
        echo "$dir/: another build is using this folder; waiting for it"
        flock "$fd"
    fi
    held[$dir]=$fd
}

# release: gives back every lock this script holds, before it starts a program that may
# run for long (scripts/run).
release() {
    local dir
    for dir in "${!held[@]}"; do
        exec {held[$dir]}>&-
        unset "held[$dir]"
    done
}

# configure DIR CMAKE_ARGUMENT...: configures the build folder DIR, for example with
# --preset NAME or -DOPTION=VALUE.
configure() {
    local dir=$1
    shift
    usable "$dir"
    echo "$dir/: configuring"
    cmake -S . -B "$dir" "$@" >"$dir/configure.log" 2>&1 ||
        step_failed "$dir/configure.log" "$dir/: cmake could not configure the build"
}

# build DIR [TARGET...]: brings the build folder DIR up to date (only the TARGETs, when
# given) and says how long that took.
build() {
    local dir=$1 start=$SECONDS targets=()
    shift
    [ $# -eq 0 ] || targets=(--target "$@")
    usable "$dir"
    echo "$dir/: building"
    cmake --build "$dir" -j"$jobs" "${targets[@]}" >"$dir/build.log" 2>&1 ||
        step_failed "$dir/build.log" "$dir/: the build failed"
    echo "$dir/: built in $(duration $((SECONDS - start)))"
}

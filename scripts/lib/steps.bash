# The steps of scripts/run and scripts/test (sourced by both): configuring a build folder
# and building in it. Each step says in one line what it does, and writes its tool's
# messages to a log in the build folder. When a step fails, the last lines of its log and
# the log's path are shown and the script ends with status 1.

jobs=${jobs:-$(nproc)}

# duration SECONDS: "45 s" or "2 min 05 s".
duration() {
    if [ "$1" -lt 60 ]; then
        echo "$1 s"
    else
        printf '%d min %02d s\n' $(($1 / 60)) $(($1 % 60))
    fi
}

# step_failed LOG MESSAGE: shows the end of LOG and why, and ends the script.
step_failed() {
    tail -n 25 "$1" | sed 's/^/    /'
    echo "$2; the whole log is $1"
    exit 1
}

# configure DIR CMAKE_ARGUMENT...: configures the build folder DIR, for example with
# --preset NAME or -DOPTION=VALUE.
configure() {
    local dir=$1
    shift
    mkdir -p "$dir"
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
    echo "$dir/: building"
    cmake --build "$dir" -j"$jobs" "${targets[@]}" >"$dir/build.log" 2>&1 ||
        step_failed "$dir/build.log" "$dir/: the build failed"
    echo "$dir/: built in $(duration $((SECONDS - start)))"
}

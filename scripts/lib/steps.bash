# The steps of scripts/run and scripts/test (sourced by both): configuring a build folder,
# building in it and running its tests. Each step writes its tool's messages to a log in
# the build folder and shows only its progress, on one line that is rewritten in place on
# a terminal (elsewhere, as in a CI log, a line at each quarter). When a step fails, the
# last lines of its log and the log's path are shown and the script ends with status 1.

jobs=$(nproc)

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
    echo
    tail -n 25 "$1" | sed 's/^/    /'
    echo "$2; the whole log is $1"
    exit 1
}

# with_progress LABEL KIND LOG COMMAND...: runs COMMAND with its output going to LOG and
# shows LABEL with how far it has got, read from the output: KIND make reads the "[ 45%]"
# of a CMake build (of the lines that build something: an up-to-date build shows nothing),
# KIND ctest the "12/187" of CTest. Returns COMMAND's exit status.
with_progress() {
    local label=$1 kind=$2 log=$3 tty=0 status
    shift 3
    [ -t 1 ] && tty=1
    set +e
    "$@" 2>&1 | awk -v label="$label" -v kind="$kind" -v logfile="$log" -v tty="$tty" '
        BEGIN { printf "" > logfile; next_quarter = 25 }
        {
            print > logfile
            fflush(logfile)
            if (kind == "make" && $0 ~ /^\[ *[0-9]+%\] (Building|Linking)/ && match($0, /^\[ *[0-9]+%\]/)) {
                percent = substr($0, 2, RLENGTH - 3) + 0
                shown = percent "%"
            } else if (kind == "ctest" && match($0, /^ *[0-9]+\/[0-9]+ Test +#/)) {
                split(substr($0, 1, RLENGTH), part, /[\/ ]+/)
                if (part[1] == "") { done = part[2]; total = part[3] } else { done = part[1]; total = part[2] }
                percent = int(100 * done / total)
                shown = done "/" total " tests"
            } else {
                next
            }
            if (tty) {
                printf "\r\033[K%s %s", label, shown
                fflush()
            } else if (percent >= next_quarter && percent < 100) {
                print label, shown
                fflush()
                while (next_quarter <= percent) next_quarter += 25
            }
        }
        END { if (tty) printf "\r\033[K" }'
    status=${PIPESTATUS[0]}
    set -e
    return "$status"
}

# configure DIR OPTION...: configures the build folder DIR with the CMake OPTIONs.
configure() {
    local dir=$1
    shift
    mkdir -p "$dir"
    cmake -S . -B "$dir" "$@" >"$dir/configure.log" 2>&1 ||
        step_failed "$dir/configure.log" "$dir/: cmake could not configure the build"
}

# build DIR [TARGET...]: brings the build folder DIR up to date (only the TARGETs, when
# given). Says what it built, how long it took and how many compiler warnings there were;
# nothing when everything was up to date.
build() {
    local dir=$1 start=$SECONDS targets=() warnings
    shift
    [ $# -eq 0 ] || targets=(--target "$@")
    with_progress "$dir/: building" make "$dir/build.log" \
        cmake --build "$dir" -j"$jobs" "${targets[@]}" ||
        step_failed "$dir/build.log" "$dir/: the build failed"
    grep -q -E '^\[ *[0-9]+%\] (Building|Linking)' "$dir/build.log" || return 0
    warnings=$(grep -c 'warning:' "$dir/build.log" || true)
    if [ "$warnings" -gt 0 ]; then
        echo "$dir/: built in $(duration $((SECONDS - start))), with $warnings compiler warnings (see $dir/build.log)"
    else
        echo "$dir/: built in $(duration $((SECONDS - start)))"
    fi
}

# The grading of scripts/check-exercise (--submission, --submissions; sourced by it after
# its arguments are read). A run:
#
#   1. checks what it was given and where it works (the class folder, TMPDIR, the paths
#      CMake will see, the sandbox) before it builds anything;
#   2. builds the checker and the reference probes in the full tree's build folder, outside
#      any sandbox, and copies them to a folder of this run's own;
#   3. records the expected results of the run's seed from the reference program, or reuses
#      the recording of an earlier run with the same seed and the same programs;
#   4. makes the starter-only tree once and builds it once, as the pristine build folder,
#      with the starter in the place of a submission;
#   5. per student, in a process group of its own (up to --jobs at once): copies the
#      pristine build folder, rebuilds the submission's probe in it inside kit/sandbox
#      (only the submission's module compiles) and checks it with the checker, which runs
#      every start of the program in a sandbox of its own.
#
# A submission sees only the starter-only tree and its own module while it builds, and
# only its program while it runs; the checker, the recording and the results are written
# by this script and the checker alone. An interrupt (SIGINT, SIGTERM, SIGHUP) stops
# every process the run started, removes what it had not finished, and writes nothing
# after.

# Every failure below is handled where it happens, and said in one line.
set +e

# The exit statuses of a grading run, besides 0 (every case passes), 1 (some case fails)
# and 3 (the program does not build) of any check.
readonly USAGE=2         # a usage error, a hand-out, an empty class folder
readonly STOPPED=4       # the submission stopped the checker (or kept it from ending)
readonly COLLISION=5     # two submissions with one name
readonly BAD_TMPDIR=6    # TMPDIR is missing or cannot be written
readonly BAD_PATH=7      # a path CMake cannot take
readonly NO_ROOM=8       # no room left on the disk
readonly NO_SANDBOX=9    # no sandbox can be made here, and no --no-sandbox
readonly NO_CHECKER=10   # the checker or the reference program does not build or record

# The limits of one student's build: wall time, CPU time, memory (per process) and output.
readonly BUILD_SECONDS=300 BUILD_CPU=300 BUILD_MEMORY_MB=3072 BUILD_OUTPUT_MB=512
# How long one student's check may take in all; the checker limits every case itself.
readonly CHECK_SECONDS=900
# The room a run needs at least: the starter's build folder (some 15 MB) and a copy of it
# per student at work.
readonly ROOM_MB=256

# The paths CMake sees inside the sandbox: always these, whatever the real ones are.
readonly TREE_INSIDE=/grading/tree BUILD_INSIDE=/grading/build MODULE_INSIDE=/submission/main.cpp

refuse() {
    local status=$1
    shift
    echo "check-exercise: $*" >&2
    exit "$status"
}

# cmake_can_take PATH: whether CMake can take PATH (in a -S, a -B or a cache entry).
cmake_can_take() {
    case "$1" in
        *[\"\;\\\$]* | *$'\n'*) return 1 ;;
    esac
}

# no_room DIR [LOG]: whether the disk of DIR is full (less than 64 MB free), or LOG says
# a write found no room.
no_room() {
    local free
    free=$(df -Pm -- "$1" 2>/dev/null | awk 'NR == 2 { print $4 }')
    [ -n "$free" ] && [ "$free" -lt 64 ] && return 0
    [ -n "${2:-}" ] && grep -qs 'No space left on device' -- "$2"
}

# The submissions of the class folder: fills `names` and `modules` (NAME.cpp files and
# NAME folders holding app/main.cpp); refuses two with one name and an empty folder.
find_submissions() {
    local dir=$1 entry name
    declare -gA module_of_name=()
    declare -ga names=()
    for entry in "$dir"/*; do
        if [ -f "$entry" ] && [ "${entry%.cpp}" != "$entry" ]; then
            name=$(basename -- "$entry" .cpp)
            module=$entry
        elif [ -d "$entry" ] && [ -f "$entry/app/main.cpp" ]; then
            name=$(basename -- "$entry")
            module=$entry/app/main.cpp
        else
            [ -e "$entry" ] || continue  # the pattern itself, in an empty folder
            echo "check-exercise: skipping $entry: not NAME.cpp, nor a folder holding app/main.cpp"
            continue
        fi
        # A link could point at any file of the machine, the full program's among them.
        if [ -L "$entry" ] || [ -L "$module" ] || [ -L "$entry/app" ]; then
            echo "check-exercise: skipping $entry: a symbolic link is no submission"
            continue
        fi
        case "$name" in
            *[[:cntrl:]]* | .*)
                echo "check-exercise: skipping $entry: a name with a control character or a leading dot"
                continue
                ;;
        esac
        if [ -n "${module_of_name[$name]:-}" ]; then
            refuse $COLLISION "$name.cpp and $name/ are both the submission of \"$name\";" \
                "rename one of them (nothing was graded)"
        fi
        module_of_name[$name]=$module
        names+=("$name")
    done
    [ ${#names[@]} -gt 0 ] ||
        refuse $USAGE "$dir holds no submission (files NAME.cpp or folders NAME holding app/main.cpp)"
}

# Where this run works: a fresh folder in TMPDIR, which must be a folder that can be written.
make_work() {
    local tmp=${TMPDIR:-/tmp}
    [ -d "$tmp" ] || refuse $BAD_TMPDIR "TMPDIR is $tmp, which is not a folder; set TMPDIR to one"
    [ -w "$tmp" ] && work=$(mktemp -d "$tmp/tarnik-grading-XXXXXX" 2>/dev/null) ||
        refuse $BAD_TMPDIR "TMPDIR is $tmp, which cannot be written; set TMPDIR to a folder of yours"
    local free
    free=$(df -Pm -- "$work" | awk 'NR == 2 { print $4 }')
    if [ -n "$free" ] && [ "$free" -lt $ROOM_MB ]; then
        rm -rf "$work"
        refuse $NO_ROOM "only $free MB are free in $tmp; grading needs $ROOM_MB MB at least"
    fi
}

# ---- Stopping everything on an interrupt

pictures=              # where the check writes its pictures, when asked to
declare -A running=()  # pid of a student's job (its process group) -> the student's name
# As root, the sandbox runs programs as an unprivileged uid: the starter's build as
# $first_user, each student's build and check as one of the student's own ($first_user plus
# the student's number), so that students share no process count. What a build writes
# must be that uid's. Empty where the sandbox runs programs as the caller.
first_user= students_started=0 sandbox_user=
publishing=            # the student whose results are being moved into the results folder
recording=             # the recording being made, until it is whole

# The script's own standard error, for the message of an interrupt, which may come while a
# step's messages go to its log.
exec {stderr}>&2

stop_everything() {
    local signal=$1 status=$2 pid
    trap '' INT TERM HUP
    for pid in "${!running[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    for pid in "${!running[@]}"; do
        # A job that does not end on TERM within a few seconds is killed.
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 -- "-$pid" 2>/dev/null || break
            sleep 0.3
        done
        kill -KILL -- "-$pid" 2>/dev/null || true
    done
    [ -z "$publishing" ] || rm -rf -- "${students_out:?}/$publishing".*
    [ -z "$recording" ] || rm -rf -- "$recording"
    [ -z "${work:-}" ] || rm -rf -- "$work"
    echo "check-exercise: stopped by SIG$signal; every process of the run ended, no result written after" >&$stderr
    exit "$status"
}
trap 'stop_everything INT 130' INT
trap 'stop_everything TERM 143' TERM
trap 'stop_everything HUP 129' HUP
trap '[ -z "${work:-}" ] || rm -rf -- "$work"' EXIT

# waited COMMAND...: runs COMMAND in a process group of its own and waits for it, so that
# an interrupt meanwhile is handled at once and stops it with the rest.
waited() {
    set -m
    "$@" &
    set +m
    local pid=$! status=0
    running[$pid]=
    wait "$pid" || status=$?
    unset "running[$pid]"
    return $status
}

# ---- The checker, the reference probes and the recording

build_locked() {
    local dir=$1 log=$2
    flock 9
    : >"$log"
    { [ -f "$dir/CMakeCache.txt" ] || cmake -S "$root" -B "$dir" -DTARNIK_TESTS=OFF; } >>"$log" 2>&1 &&
        cmake --build "$dir" -j"$jobs" --target check_exercise tarnik_probe tarnik_start_probe \
            >>"$log" 2>&1 &&
        mkdir -p "$work/reference" &&
        cp "$dir/check_exercise" "$dir/tarnik_probe" "$dir/tarnik_start_probe" \
            "$dir/vertex.glsl" "$dir/fragment.glsl" "$work/reference/"
}

# Builds the checker and the reference probes in the full tree's build folder and copies
# them, with the shaders, into $work/reference. The folder is locked while it builds:
# runs at once in one tree wait for each other's build, never build beside it.
build_reference() {
    local dir=$1 log=$1/check-exercise-build.log
    mkdir -p "$dir" 2>/dev/null && [ -w "$dir" ] || refuse $BAD_PATH "cannot write the build folder $dir"
    echo "check-exercise: building the checker and the reference program in $dir"
    local status=0
    waited build_locked "$dir" "$log" 9>>"$dir/.lock" || status=$?
    if [ $status -ne 0 ]; then
        no_room "$dir" "$log" && refuse $NO_ROOM "no room left on the disk of $dir (see $log)"
        tail -n 20 "$log" >&2
        refuse $NO_CHECKER "the checker or the reference program does not build; the whole log is $log"
    fi
    checker=$work/reference/check_exercise
}

# Records the expected results of the seed into the build folder's cache of recordings,
# under the seed and the checksums of the programs that made them, or reuses a recording
# made so before. Sets `recorded`.
record() {
    local dir=$1 key
    key=$(cd "$work/reference" && sha256sum check_exercise tarnik_probe tarnik_start_probe | sha256sum)
    recorded=$dir/grading-recordings/seed-$seed-${key:0:16}
    if [ -f "$recorded/recorded.txt" ]; then
        echo "check-exercise: reusing the recording of seed $seed made before (same programs): $recorded"
        return
    fi
    echo "check-exercise: recording the expected results of seed $seed from the reference program"
    mkdir -p "$dir/grading-recordings"
    local fresh log=$work/record.log
    fresh=$(mktemp -d "$dir/grading-recordings/.recording-XXXXXX")
    recording=$fresh
    mkdir -p "$work/tmp"
    if ! waited env -u DISPLAY TMPDIR="$work/tmp" "$checker" --record "$fresh" --probe "$work/reference/tarnik_probe" \
        --starter "$work/reference/tarnik_start_probe" --seed "$seed" >"$log" 2>&1; then
        rm -rf "$fresh"
        recording=
        no_room "$dir" "$log" && refuse $NO_ROOM "no room left on the disk of $dir"
        tail -n 20 "$log" >&2
        refuse $NO_CHECKER "the reference program could not be recorded for seed $seed"
    fi
    # Whole or not at all: another run may have recorded the same meanwhile.
    mv -T "$fresh" "$recorded" 2>/dev/null || rm -rf "$fresh"
    recording=
}

# ---- The starter-only tree and its pristine build folder

# sandboxed BUILD MODULE SECONDS COMMAND...: runs COMMAND in kit/sandbox with the starter
# tree read-only at $TREE_INSIDE, the build folder BUILD writable at $BUILD_INSIDE and the
# module MODULE read-only at $MODULE_INSIDE, under the build limits.
sandboxed() {
    local build=$1 module=$2 seconds=$3 as=()
    shift 3
    [ -z "$sandbox_user" ] || as=(--user "$sandbox_user")
    timeout --foreground -k 5 "$seconds" "$root/kit/sandbox" "${as[@]}" \
        --ro "$work/starter:$TREE_INSIDE" --rw "$build:$BUILD_INSIDE" --ro "$module:$MODULE_INSIDE" \
        --cwd "$BUILD_INSIDE" --cpu $BUILD_CPU --memory $BUILD_MEMORY_MB --output $BUILD_OUTPUT_MB \
        -- "$@" </dev/null
}

# unsandboxed SECONDS COMMAND...: the same limits without the sandbox (--no-sandbox).
unsandboxed() {
    local seconds=$1
    shift
    timeout --foreground -k 5 "$seconds" prlimit --cpu=$BUILD_CPU \
        --as=$((BUILD_MEMORY_MB * 1024 * 1024)) --fsize=$((BUILD_OUTPUT_MB * 1024 * 1024)) \
        -- "$@" </dev/null
}

# Makes the starter-only tree in $work/starter and builds its pristine build folder in
# $work/pristine: the probe of the starter, built as a submission, so that a student's
# build compiles the student's module only. In the sandbox CMake sees the fixed paths
# above; without it the real ones (which must be paths CMake can take).
build_pristine() {
    echo "check-exercise: building the starter-only tree once, as every submission's base"
    mkdir -p "$work/starter" "$work/pristine" "$work/submission"
    # shellcheck source=starter-tree.sh
    . "$root/scripts/lib/starter-tree.sh"
    starter_tree "$root" "$work/starter" >"$work/starter.log" 2>&1 || {
        cat "$work/starter.log" >&2
        refuse $NO_CHECKER "the starter-only tree could not be made"
    }
    cp "$work/starter/app/main.cpp" "$work/submission/main.cpp"
    local log=$work/pristine.log status=0 sandbox_user=$first_user
    [ -z "$sandbox_user" ] || chown "$sandbox_user:$sandbox_user" "$work/pristine"
    if [ "$sandbox" = yes ]; then
        waited sandboxed "$work/pristine" "$work/submission/main.cpp" 1800 sh -c \
            'cmake -S "$1" -B "$2" -DTARNIK_TESTS=OFF -DTARNIK_SUBMISSION="$3" &&
             cmake --build "$2" -j"$4" --target tarnik_submission_probe' \
            - "$TREE_INSIDE" "$BUILD_INSIDE" "$MODULE_INSIDE" "$jobs" >"$log" 2>&1 || status=$?
    else
        waited unsandboxed 1800 sh -c \
            'cmake -S "$1" -B "$2" -DTARNIK_TESTS=OFF -DTARNIK_SUBMISSION="$3" &&
             cmake --build "$2" -j"$4" --target tarnik_submission_probe' \
            - "$work/starter" "$work/pristine" "$work/submission/main.cpp" "$jobs" >"$log" 2>&1 ||
            status=$?
    fi
    if [ $status -ne 0 ]; then
        no_room "$work" "$log" && refuse $NO_ROOM "no room left on the disk of $work"
        tail -n 20 "$log" >&2
        refuse $NO_CHECKER "the starter-only tree does not build (status $status)"
    fi
}

# forget_submission BUILD: removes the submission's object and program from a build folder,
# so that its next build compiles the module that is there now, whatever its time stamp.
forget_submission() {
    rm -f "$1/tarnik_submission_probe"
    find "$1/kit/CMakeFiles/tarnik_submission_probe.dir" -name 'main.cpp.o*' -delete 2>/dev/null || true
}

# ---- One student

# Rewrites a failed build's log so that the compiler's first error (and what follows it)
# comes first, the module named as the student handed it in.
tidy_log() {
    local log=$1 shown=$2 line path
    {
        # An error, or the compiler running out of memory or time, is the build's reason.
        local first
        first=$(grep -n -m 1 -E 'error|out of memory|Killed signal|did not end' "$log" | cut -d: -f1)
        if [ -n "$first" ]; then
            tail -n "+$first" "$log" | head -n 60
            echo "---- the whole build log:"
        fi
        cat "$log"
    } | head -c 10000000 | while IFS= read -r line; do
        # The module's path begins a compiler's message or follows a space in one; inside
        # a path (of an object file, say) it stays.
        for path in "$MODULE_INSIDE" "$work/submission/main.cpp"; do
            [[ $line != "$path"* ]] || line=$shown${line#"$path"}
            line=${line//" $path"/" $shown"}
        done
        printf '%s\n' "$line"
    done >"$log.tidy"
    mv "$log.tidy" "$log"
}

# grade NAME MODULE LABEL SHOWN CONSOLE: builds and checks one student in
# $work/students/NAME, LABEL naming the program in the results and SHOWN the module in its
# build log; the results go to $work/students/NAME/out/NAME.*, the summary row to .../row. With
# CONSOLE yes the check's messages go to standard output as it runs. Exit status: that of
# the check (0, 1, 2), 3 not built, $STOPPED, $NO_ROOM.
grade() {
    local name=$1 module=$2 label=$3 shown=$4 console=$5
    local dir=$work/students/$name
    local out=$dir/out
    mkdir -p "$out" || exit $NO_ROOM
    # A fresh copy with a fresh time stamp: the build takes it for a changed module.
    if ! cp -- "$module" "$dir/main.cpp" 2>"$out/$name.txt"; then
        no_room "$dir" && exit $NO_ROOM
        echo "check-exercise: $shown cannot be read" >>"$out/$name.txt"
        exit 2
    fi
    local log=$out/$name.build.log probe status=0 sandbox_user=
    [ -z "$first_user" ] || sandbox_user=$((first_user + students_started))
    if [ "$sandbox" = yes ]; then
        cp -a "$work/pristine" "$dir/build" || { no_room "$dir"; exit $NO_ROOM; }
        [ -z "$sandbox_user" ] || chown -R "$sandbox_user:$sandbox_user" "$dir/build"
        forget_submission "$dir/build"
        sandboxed "$dir/build" "$dir/main.cpp" $BUILD_SECONDS \
            cmake --build "$BUILD_INSIDE" -j1 --target tarnik_submission_probe >"$log" 2>&1 || status=$?
        probe=$dir/build/tarnik_submission_probe
    else
        # One pristine build folder, which cannot be copied to another path: the students'
        # builds take turns in it, each taking its program out.
        mkdir -p "$dir/program"
        (
            flock 9
            cp -- "$dir/main.cpp" "$work/submission/main.cpp" && forget_submission "$work/pristine" &&
                unsandboxed $BUILD_SECONDS cmake --build "$work/pristine" -j1 \
                    --target tarnik_submission_probe &&
                cp "$work/pristine/tarnik_submission_probe" "$work/pristine/vertex.glsl" \
                    "$work/pristine/fragment.glsl" "$dir/program/"
        ) >"$log" 2>&1 9>>"$work/pristine.lock" || status=$?
        probe=$dir/program/tarnik_submission_probe
    fi
    local common=(--name "$label" --seed "$seed" --json "$out/$name.json" --junit "$out/$name.junit.xml"
        --results-file "$out/$name.results.json" --summary-row "$dir/row")
    if [ $status -ne 0 ]; then
        no_room "$dir" "$log" && exit $NO_ROOM
        [ $status -ne 124 ] && [ $status -ne 137 ] ||
            echo "check-exercise: the build did not end in $BUILD_SECONDS s (or ran out of CPU time); it was stopped" >>"$log"
        tidy_log "$log" "$shown"
        {
            if [ "$console" = yes ]; then
                echo "check-exercise: $shown does not build:"
            else
                echo "check-exercise: $shown does not build; its build log is $name.build.log"
            fi
            head -n 60 "$log"
        } >"$out/$name.txt"
        [ "$console" != yes ] || cat "$out/$name.txt"
        "$checker" --not-built "${common[@]}" >>"$out/$name.txt" 2>&1
        exit 3
    fi
    tidy_log "$log" "$shown"
    local check=("$checker" --probe "$probe" --recorded "$recorded" "${common[@]}")
    [ "$sandbox" != yes ] || check+=(--sandbox)
    [ -z "$sandbox_user" ] || check+=(--sandbox-user "$sandbox_user")
    [ -z "$pictures" ] || check+=(--pictures "$pictures")
    [ "$console" = yes ] || check+=(--quiet)
    status=0
    local began=$SECONDS
    # The checker's own temporary files in the student's folder: a checker that was
    # stopped leaves them where the run's end removes them.
    mkdir -p "$dir/tmp"
    check=(env -u DISPLAY TMPDIR="$dir/tmp" "${check[@]}")
    if [ "$console" = yes ]; then
        timeout --foreground -k 10 $CHECK_SECONDS "${check[@]}" 2>&1 </dev/null |
            tee "$out/$name.txt" || status=${PIPESTATUS[0]}
    else
        timeout --foreground -k 10 $CHECK_SECONDS "${check[@]}" >"$out/$name.txt" 2>&1 \
            </dev/null || status=$?
    fi
    case $status in
        0 | 1) exit $status ;;
        2)
            no_room "$dir" "$out/$name.txt" && exit $NO_ROOM
            exit 2
            ;;
        *)
            if [ $status -eq 124 ] || [ $((SECONDS - began)) -ge $CHECK_SECONDS ]; then
                stopped "$name" "$label" "the check did not end in $CHECK_SECONDS s"
            elif [ $status -gt 128 ]; then
                stopped "$name" "$label" "the checker was ended by signal $((status - 128))"
            else
                stopped "$name" "$label" "the checker ended with status $status"
            fi
            ;;
    esac
}

# stopped NAME LABEL WHY: the result of a student whose program stopped the checker: no
# points, and the reason in every result file (written by the checker's --stopped, with
# the outputs grade asked the check for, `common`).
stopped() {
    local name=$1 label=$2 why=$3 out=$work/students/$1/out
    local text="the submission stopped the checker: $why; no points"
    # After the line the checker was writing when it stopped.
    printf '\ncheck-exercise: %s: %s\n' "$label" "$text" >>"$out/$name.txt"
    [ "$console" != yes ] || printf '\ncheck-exercise: %s: %s\n' "$label" "$text"
    "$checker" --stopped "$why" "${common[@]}" >/dev/null 2>&1 || true
    exit $STOPPED
}

# ---- The two grading modes

# The steps every grading run takes before its first student.
prepare() {
    cmake_can_take "$root" ||
        refuse $BAD_PATH "the tree's path, $root, holds a character CMake cannot take" \
            "(\", ;, \\, \$ or a line break); move or clone it to a plain path"
    make_work
    [ "$sandbox" = yes ] || cmake_can_take "$work" ||
        refuse $BAD_PATH "TMPDIR's path, $work, holds a character CMake cannot take" \
            "(\", ;, \\, \$ or a line break); without the sandbox CMake sees it"
    "$root/scripts/install-deps" run grading ||
        refuse $NO_CHECKER "what grading needs is not installed (scripts/packages/run and grading)"
    local why=
    if [ "$sandbox" = yes ] && { [ ! -x "$root/kit/sandbox" ] || ! why=$("$root/kit/sandbox" --available 2>&1); }; then
        refuse $NO_SANDBOX "no sandbox can be made here (${why:-kit/sandbox is missing});" \
            "a submission's code would run with your rights: give --no-sandbox to grade without one"
    fi
    if [ "$sandbox" = yes ]; then
        first_user=$("$root/kit/sandbox" --default-user)
        [ "$first_user" != "$EUID" ] || first_user=
    fi
    # The checker starts its own Xvfb; it must not draw on a display you have open.
    unset DISPLAY WAYLAND_DISPLAY
    build_reference "$grading_build"
    [ -n "$seed" ] || seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    echo "check-exercise: the cases of seed $seed (give --seed $seed to grade with them again)"
    record "$grading_build"
    build_pristine
}

# Starts grade in the background, in a process group of its own; what the shell itself says
# of the student's processes (a program it saw killed, say) goes to a log of the run.
start_grade() {
    students_started=$((students_started + 1))
    set -m
    grade "$@" 2>>"$work/students.log" &
    set +m
    running[$!]=$1
}

grade_submission() {
    local module=$1 shown=$2
    prepare
    echo "check-exercise: checking $module"
    local status=0
    start_grade submission "$module" "$shown" "$shown" yes
    wait "$!" || status=$?
    running=()
    local out=$work/students/submission/out
    # The results the user asked for.
    local i
    for ((i = 0; i < ${#pass[@]}; i += 2)); do
        case "${pass[i]}" in
            --json) cp "$out/submission.json" "${pass[i + 1]}" ;;
            --junit) cp "$out/submission.junit.xml" "${pass[i + 1]}" ;;
            --results-file) cp "$out/submission.results.json" "${pass[i + 1]}" ;;
        esac
    done
    case $status in
        3) echo "check-exercise: $shown does not build; the compiler's first error is shown above" ;;
        $NO_ROOM) refuse $NO_ROOM "no room left on the disk of $work" ;;
    esac
    exit $status
}

grade_class() {
    local dir=$1
    find_submissions "$dir"
    mkdir -p "$results" 2>/dev/null && [ -w "$results" ] ||
        refuse $USAGE "cannot write the results folder $results"
    results=$(cd "$results" && pwd)
    students_out=$results/students
    prepare
    rm -rf -- "$students_out" "$results/summary.txt"
    mkdir -p "$students_out"
    local began=$SECONDS name pid status all=0
    local count="${#names[@]} submissions"
    [ ${#names[@]} -ne 1 ] || count="1 submission"
    echo "check-exercise: checking $count in $dir, $jobs at once"
    declare -A status_of=()
    local next=0
    while [ $next -lt ${#names[@]} ] || [ ${#running[@]} -gt 0 ]; do
        while [ $next -lt ${#names[@]} ] && [ ${#running[@]} -lt "$jobs" ]; do
            name=${names[next]}
            local module=${module_of_name[$name]}
            pictures=
            [ "$want_pictures" != yes ] || pictures=$work/students/$name/out/$name.pictures
            start_grade "$name" "$module" "$name" "${module#"$dir"/}" no
            next=$((next + 1))
        done
        status=0
        wait -n -p pid || status=$?
        [ -n "${pid:-}" ] || continue
        name=${running[$pid]}
        unset "running[$pid]"
        status_of[$name]=$status
        [ $status -ne $NO_ROOM ] || { stop_jobs; refuse $NO_ROOM "no room left on the disk of $work"; }
        publish "$name" "$status"
    done
    {
        summary
        echo "$count checked in $(($SECONDS - began)) s; one result each in $students_out"
    } | tee "$results/summary.txt"
    for name in "${names[@]}"; do
        case ${status_of[$name]} in
            0) ;;
            1 | 3 | $STOPPED) all=1 ;;
            *) all=2 ;;
        esac
    done
    exit $all
}

# Stops the students' jobs still running (the disk is full).
stop_jobs() {
    local pid
    for pid in "${!running[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
    running=()
}

# Moves one student's results into the results folder and says in one line how it went.
publish() {
    local name=$1 status=$2 out=$work/students/$1/out
    publishing=$name
    if [ ! -f "$work/students/$name/row" ]; then
        # The check could not run (the checker said why in NAME.txt), or the student's
        # grading was killed from outside.
        local why="the check could not run (status $status); see $name.txt"
        [ "$status" -le 128 ] || why="its grading was ended by signal $((status - 128))"
        printf '%s\t%s\n' "$name" "not checked: $why" >"$work/students/$name/row"
    fi
    local file
    for file in "$out"/*; do
        [ -e "$file" ] && mv -- "$file" "$students_out/"
    done
    publishing=
    # The copy of the build folder is done with; the row stays for the summary.
    rm -rf -- "$work/students/$name/build" "$work/students/$name/program" "$work/students/$name/tmp"
    local line
    line=$(grep -E '^[0-9]+ of [0-9]+ (cases pass|points)|does not build|stopped the checker' \
        "$students_out/$name.txt" 2>/dev/null | tail -n 1)
    echo "== $name: ${line:-status $status}"
}

# The summary table: the name column as wide as the longest name (each row is NAME, a tab,
# the rest).
summary() {
    local width=8 name row cells
    for name in "${names[@]}"; do
        row=$work/students/$name/row
        [ -f "$row" ] || continue
        name=$(cut -f1 "$row")
        [ ${#name} -lt "$width" ] || width=$((${#name} + 1))
    done
    printf "%-${width}s%-12s%-12s%-12s%-12s%-12s%-8s\n" student calcUVN keySpecial tumble motion display total
    printf '%*s\n' $((width + 68)) '' | tr ' ' -
    for name in "${names[@]}"; do
        row=$work/students/$name/row
        if [ -f "$row" ]; then
            IFS=$'\t' read -r name cells <"$row"
        else
            cells="not checked: its check ended before it said anything"
        fi
        printf "%-${width}s%s\n" "$name" "$cells"
    done
    echo "(points/max per function; x: wrong, -: not started, ?: not checked)"
}

#!/usr/bin/env bash
# arguments.bash SOURCE_DIR: runs the scripts of SOURCE_DIR with the cases below and checks
# each one's exit status and what it says. Nothing here installs or builds: every case
# must be settled before a script gets that far.
set -uo pipefail
cd "$1" || exit 1
failures=0

# expect STATUS TEXT COMMAND...: COMMAND exits with STATUS and its output holds TEXT.
expect() {
    local status=$1 text=$2
    shift 2
    local out
    out=$(timeout 30 "$@" 2>&1)
    local got=$?
    if [ "$got" != "$status" ] || [[ $out != *"$text"* ]]; then
        echo "FAILED: $* -> status $got (expected $status), output:"
        printf '%s\n' "$out" | head -n 5 | sed 's/^/    /'
        echo "    expected to contain: $text"
        failures=$((failures + 1))
    fi
}

# Every script: --help is its usage (which names it) and status 0; an unknown option is
# status 2.
for script in scripts/autograder-package scripts/bench scripts/check-exercise scripts/handout \
    scripts/install-deps scripts/run scripts/screenshots scripts/check-picture scripts/test scripts/web \
    scripts/windows \
    .ci/run; do
    expect 0 "$script" "$script" --help  # the usage names the script
    expect 2 "" "$script" --no-such-option
done

# The autograder's package: a seed in range, a .zip to write.
for seed in 4294967296 -1 abc 07 ""; do
    expect 2 "autograder-package: --seed is a whole number from 0 to 4294967295" \
        scripts/autograder-package package.zip --seed "$seed"
done
expect 2 "the package is a .zip file" scripts/autograder-package package.tar

# A package list is named, never reached through a path.
expect 2 'no package list "../../../../../../../etc/hostname"' \
    scripts/install-deps ../../../../../../../etc/hostname
expect 2 'no package list "/etc/hostname"' scripts/install-deps /etc/hostname
expect 2 'no package list "nosuchlist"' scripts/install-deps nosuchlist

# A number of jobs is a whole number from 1 on.
for jobs in 0 -1 abc 6x ""; do
    expect 2 "usage: scripts/windows" scripts/windows --jobs "$jobs"
done

# A port is a whole number from 1 to 65535.
for port in 99999 65536 0 -1 abc 8000x 08 ""; do
    expect 2 "web: --port must be a whole number from 1 to 65535, not \"$port\"" \
        scripts/web --port "$port"
done

# The page server: a taken port is one line naming --port and status 1; what it serves is
# revalidated on every load, and compressed for a browser that accepts gzip (and only then).
folder=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$folder"' EXIT
echo page >"$folder/page.html"
head -c 20000 /dev/zero >"$folder/zeros.wasm"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 scripts/lib/serve.py "$folder" "$port" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
    headers=$(python3 - "$port" <<'PY' 2>/dev/null
import sys, urllib.request
with urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/page.html", timeout=5) as answer:
    print(answer.headers.get("Cache-Control"))
PY
) && break
    sleep 0.1
done
if [ "${headers:-}" != no-cache ]; then
    echo "FAILED: serve.py answered with Cache-Control \"${headers:-}\", not no-cache"
    failures=$((failures + 1))
fi
# Each line: Accept-Encoding sent; Content-Encoding, the bytes sent, whether they are the
# file's (after gunzip), a revalidation's status.
compression=$(python3 - "$port" "$folder/zeros.wasm" <<'PY' 2>&1
import gzip, sys, urllib.error, urllib.request
url = f"http://127.0.0.1:{sys.argv[1]}/zeros.wasm"
original = open(sys.argv[2], "rb").read()
for accept in ["gzip, deflate, br", "identity", "gzip;q=0", ""]:
    request = urllib.request.Request(url, headers={"Accept-Encoding": accept} if accept else {})
    with urllib.request.urlopen(request, timeout=5) as answer:
        body = answer.read()
        encoding = answer.headers.get("Content-Encoding")
        modified = answer.headers.get("Last-Modified")
        same = (gzip.decompress(body) if encoding == "gzip" else body) == original
    again = urllib.request.Request(url, headers={"Accept-Encoding": accept, "If-Modified-Since": modified})
    try:
        urllib.request.urlopen(again, timeout=5)
        revalidated = 200
    except urllib.error.HTTPError as error:
        revalidated = error.code
    print(f"{accept or '-'}: {encoding} {len(body) < 1000} {same} {revalidated}")
PY
)
expected_compression="gzip, deflate, br: gzip True True 304
identity: None False True 304
gzip;q=0: None False True 304
-: None False True 304"
if [ "$compression" != "$expected_compression" ]; then
    echo "FAILED: serve.py's compression:"
    printf '%s\n' "$compression" | sed 's/^/    /'
    failures=$((failures + 1))
fi
expect 1 "web: port $port is taken; choose another with --port N" \
    python3 scripts/lib/serve.py "$folder" "$port"

# The hand-out never lands in the source tree, however OUT or the script is named, never
# holds its own build folder, and a refused OUT is not left behind as an empty folder.
ln -s "$PWD" "$folder/tree"
inside="handout-refused-$$"
expect 1 "lies inside the source tree" scripts/handout "$folder/tree/$inside"
expect 1 "lies inside the source tree" "$folder/tree/scripts/handout" "$folder/tree/$inside"
expect 1 "lies inside the source tree" "$folder/tree/scripts/handout" "$inside"
expect 1 "lies inside the source tree" scripts/handout "$inside"
expect 1 "lies inside the hand-out" scripts/handout --build-dir "$folder/out/build" "$folder/out"
if [ -e "$inside" ] || [ -e "$folder/out" ]; then
    echo "FAILED: a refused hand-out left a folder behind"
    failures=$((failures + 1))
    rm -rf "$inside"
fi

# The build steps: a checkout path CMake cannot take is named as the cause; a second run
# in the same build folder waits for the first instead of building beside it.
steps=$PWD/scripts/lib/steps.bash
for name in 'a;b' 'a"b' 'a\b' $'a\nb'; do
    odd="$folder/$name"
    mkdir -p "$odd"
    expect 1 "holds a character CMake cannot take" \
        bash -c 'cd "$1" && source "$2" && configure build' - "$odd" "$steps"
done
locked="$folder/locked"
mkdir -p "$locked"
(cd "$locked" && source "$steps" && usable build && sleep 2) &
first=$!
sleep 0.5
expect 0 "build/: another build is using this folder; waiting for it" \
    bash -c 'cd "$1" && source "$2" && usable build' - "$locked" "$steps"
if kill -0 "$first" 2>/dev/null; then
    echo "FAILED: the second run did not wait for the first one's lock"
    failures=$((failures + 1))
fi
wait "$first"

# Grading refuses what it cannot grade, in one line with a status of its own, before it
# builds anything: a class folder with no submission or with two of one name, a TMPDIR it
# cannot use, a hand-out, a tree whose path CMake cannot take, a machine without a sandbox.
class="$folder/class"
mkdir -p "$class/empty" "$class/twice/alice/app"
echo 'int x;' >"$class/twice/alice.cpp"
cp "$class/twice/alice.cpp" "$class/twice/alice/app/main.cpp"
echo notes >"$class/empty/notes.txt"
expect 2 "holds no submission" scripts/check-exercise --submissions "$class/empty"
expect 5 'alice.cpp and alice/ are both the submission of "alice"' \
    scripts/check-exercise --submissions "$class/twice"
expect 6 "TMPDIR is $folder/missing, which is not a folder" \
    env TMPDIR="$folder/missing" scripts/check-exercise --submission "$class/twice/alice.cpp"
expect 6 "TMPDIR is $class/twice/alice.cpp, which is not a folder" \
    env TMPDIR="$class/twice/alice.cpp" scripts/check-exercise --submission "$class/twice/alice.cpp"
for seed in -1 4294967296 1e3 abc 007; do
    expect 2 "--seed is a whole number from 0 to 4294967295, not \"$seed\"" \
        scripts/check-exercise --seed "$seed" --submission "$class/twice/alice.cpp"
done
expect 2 "--jobs is a whole number from 1 to 1024, not \"0\"" \
    scripts/check-exercise --jobs 0 --submissions "$class/twice"
expect 2 "not to --json" scripts/check-exercise --submissions "$class/twice" --json "$folder/a.json"
expect 2 "are options of grading" scripts/check-exercise --seed 4
expect 2 "--json needs a value, not the option --submission" \
    scripts/check-exercise --json --submission "$class/twice/alice.cpp"
expect 2 "unknown argument --bogus" scripts/check-exercise --json "$folder/made/a.json" --bogus
if [ -e "$folder/made" ]; then
    echo "FAILED: check-exercise made the folder of --json before it refused an argument"
    failures=$((failures + 1))
fi
# The teacher's files are safe, and a name that cannot make its result files is refused, all
# before anything is built: a results folder holding a file the grader did not write (kept),
# a results folder inside the class folder or holding it, a name of 243 bytes.
mkdir -p "$class/one" "$folder/out/students"
echo 'int x;' >"$class/one/alice.cpp"
echo 'kept' >"$folder/out/students/grades-2025.csv"
expect 2 "holds students/grades-2025.csv, which this grader did not write" \
    scripts/check-exercise --submissions "$class/one" --results "$folder/out"
if [ "$(cat "$folder/out/students/grades-2025.csv")" != kept ]; then
    echo "FAILED: the teacher's file in the results folder did not stay as it was"
    failures=$((failures + 1))
fi
expect 2 "lie in each other" scripts/check-exercise --submissions "$class/one" --results "$class/one/out"
expect 2 "lie in each other" scripts/check-exercise --submissions "$class/one" --results "$class"
mkdir -p "$class/long"
long=$(printf 'a%.0s' $(seq 243))
echo 'int x;' >"$class/long/$long.cpp"
expect 2 "is 243 bytes long; its result files need a name of at most 242 bytes" \
    scripts/check-exercise --submissions "$class/long"
# Copies of the scripts grading runs first, in trees of their own: a hand-out, a tree in a
# folder CMake cannot take, and one on a machine where kit/sandbox cannot make a sandbox
# (install-deps finds everything there, so nothing is installed).
fake_tree() {
    mkdir -p "$1/scripts/lib" "$1/kit"
    cp scripts/check-exercise "$1/scripts/"
    cp scripts/lib/starter-tree.sh "$1/scripts/lib/"
    cp kit/grade kit/classpage.py "$1/kit/"
    printf '#!/bin/sh\nexit 0\n' >"$1/scripts/install-deps"
    printf '#!/bin/sh\necho "user namespaces are not available here" >&2\nexit 1\n' >"$1/kit/sandbox"
    chmod +x "$1/scripts/install-deps" "$1/kit/sandbox"
}
fake_tree "$folder/handout"
touch "$folder/handout/HANDOUT"
expect 2 "needs the full tree; this one is a hand-out" \
    "$folder/handout/scripts/check-exercise" --submission "$class/twice/alice.cpp"
fake_tree "$folder/a;b"
expect 7 "holds a character CMake cannot take" \
    "$folder/a;b/scripts/check-exercise" --submission "$class/twice/alice.cpp"
fake_tree "$folder/nosandbox"
expect 9 "no sandbox can be made here (user namespaces are not available here); a submission's code would run with your rights: give --no-sandbox" \
    env TMPDIR="$folder" "$folder/nosandbox/scripts/check-exercise" --submission "$class/twice/alice.cpp"
if [ -n "$(find "$folder" -maxdepth 1 -name 'tarnik-grading-*')" ]; then
    echo "FAILED: a refused grading left its work folder behind"
    failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "every case passed"

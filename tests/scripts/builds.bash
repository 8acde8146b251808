#!/usr/bin/env bash
# builds.bash SOURCE_DIR: the scripts that build, run in a small tree of their own: the
# scripts of SOURCE_DIR with a CMake project that builds in seconds and needs no compiler,
# a stand-in for xdrive and an install-deps that installs nothing. It checks that two
# hand-outs at once take turns in their build folder, that a folder left half-configured
# is configured afresh, that a refused or failed hand-out leaves no OUT, that a build that
# fails names its first error or the full disk, that the page server's port is checked
# before the build, that screenshots touches no file of the user's, and that every script
# works when started through a symbolic link.
set -uo pipefail
source_dir=$(cd "$1" && pwd) || exit 1
folder=$(mktemp -d --tmpdir tarnik-builds.XXXXXX)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
failures=0

failed() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# expect STATUS TEXT COMMAND...: COMMAND exits with STATUS and its output holds TEXT.
out=""
expect() {
    local status=$1 text=$2
    shift 2
    out=$(timeout 120 "$@" 2>&1)
    local got=$?
    if [ "$got" != "$status" ] || [[ $out != *"$text"* ]]; then
        failed "$* -> status $got (expected $status), output:"
        printf '%s\n' "$out" | tail -n 8 | sed 's/^/    /'
        echo "    expected to contain: $text"
    fi
}

# fake_tree DIR: a git checkout of the scripts with a stand-in project.
fake_tree() {
    local tree=$1
    mkdir -p "$tree"/{scripts/lib,.ci,app,kit/handout,docs}
    cp "$source_dir"/scripts/{run,test,web,screenshots,bench,handout} "$tree/scripts/"
    cp "$source_dir"/scripts/lib/{steps.bash,first-error.awk,starter-tree.sh,serve.py} "$tree/scripts/lib/"
    cp "$source_dir/.ci/run" "$tree/.ci/"
    # Installs nothing; with FAKE_STOP set it says so and stops the script that called it.
    cat >"$tree/scripts/install-deps" <<'EOF'
#!/bin/sh
[ -z "${FAKE_STOP:-}" ] || { echo "install-deps reached: $*"; exit 42; }
EOF
    # xdrive: no display to probe; writes each picture it is asked for.
    cat >"$tree/fake-xdrive" <<'EOF'
#!/bin/sh
[ "$1" != --probe-display ] || exit 1
for a; do case $a in shot:*) printf png >"${a#shot:}" ;; esac; done
EOF
    # The recording: slow enough for a second run to come meanwhile; fails while the file
    # "fail" exists.
    cat >"$tree/fake-record" <<'EOF'
#!/bin/sh
sleep 2
if [ -e "$1/fail" ]; then
    echo "fake.cpp:1:1: error: told to fail"
    exit 1
fi
mkdir -p "$2" && cd "$2" &&
    touch cases.txt display-start.png display-moved.png keySpecial-up.png tumble-ahead-right.png
EOF
    chmod +x "$tree/scripts/install-deps" "$tree/fake-xdrive" "$tree/fake-record"
    cat >"$tree/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(Fake NONE)
foreach(program tarnik tarnik_start tarnik_outside)
  add_custom_target(${program} COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/${program})
endforeach()
add_custom_target(xdrive
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/fake-xdrive ${CMAKE_BINARY_DIR}/xdrive)
add_custom_target(kit_recorded
  COMMAND ${CMAKE_SOURCE_DIR}/fake-record ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/kit-recorded)
EOF
    printf '#ifdef TARNIK_STARTER\nint starter;\n#else\nint full;\n#endif\n' >"$tree/app/main.cpp"
    echo "on: push" >"$tree/kit/handout/check.yml"
    echo "# The exercise" >"$tree/docs/handout-README.md"
    : >"$tree/docs/check-keySpecial-world-axes.png"  # the check's picture it shows
    git -C "$tree" init -q && git -C "$tree" add -A &&
        git -C "$tree" -c user.name=test -c user.email=test@example.org commit -qm tree ||
        failed "the fake tree could not be made"
}

# handout_whole OUT: OUT holds a whole hand-out of the fake tree.
handout_whole() {
    [ -f "$1/README.md" ] && [ -f "$1/kit/recorded/cases.txt" ] &&
        [ -f "$1/docs/expected-tumble-ahead-right.png" ] && [ -f "$1/docs/check-keySpecial-world-axes.png" ] &&
        [ -f "$1/kit/outside/StarterModule.cpp" ] && grep -q 'int starter' "$1/app/main.cpp" &&
        ! grep -q 'int full' "$1/app/main.cpp"
}

tree=$folder/tree
fake_tree "$tree"
handout=$tree/scripts/handout

# Two hand-outs at once into a fresh build folder: the second waits for the first, both
# are whole, and the folder is left configured.
"$handout" "$folder/first" >"$folder/first.log" 2>&1 &
first=$!
sleep 1
expect 0 "build-handout/: another build is using this folder; waiting for it" "$handout" "$folder/second"
wait "$first" || failed "the first of two hand-outs at once failed: $(tail -n 5 "$folder/first.log")"
for out in first second; do
    handout_whole "$folder/$out" || failed "the hand-out $out is not whole"
done
[ -f "$tree/build-handout/Makefile" ] || failed "two hand-outs left the build folder without a Makefile"

# A script started by one that holds the folder's lock (a test that scripts/test runs,
# making a hand-out in the build folder under test) builds under that lock: it would wait
# for its own parent for ever.
expect 0 "$folder/nested" bash -c 'cd "$1" && source scripts/lib/steps.bash && usable build-handout &&
    "$2" "$3"' - "$tree" "$handout" "$folder/nested"
[[ $out != *"waiting for it"* ]] || failed "a hand-out started by the holder of the lock waited for it"

# A configure that did not finish (a cache, but no Makefile) is started afresh.
rm -f "$tree/build-handout/Makefile"
expect 0 "the last configure did not finish; starting afresh" "$handout" "$folder/third"
handout_whole "$folder/third" || failed "the hand-out after a half-configured folder is not whole"

# Refused or failed hand-outs leave no OUT; a failed build names its first error. A tree
# that is no git checkout is refused before anything is built.
touch "$tree/fail"
expect 1 "the first error: fake.cpp:1:1: error: told to fail" "$handout" "$folder/failed"
rm "$tree/fail"
[ ! -e "$folder/failed" ] || failed "a failed hand-out left its OUT"
cp -r "$tree" "$folder/nogit"
rm -rf "$folder/nogit/.git" "$folder/nogit/build-handout"
expect 1 "$folder/nogit is not a git checkout" "$folder/nogit/scripts/handout" "$folder/refused"
[ ! -e "$folder/refused" ] || failed "a hand-out refused outside a git checkout left its OUT"
[ ! -e "$folder/nogit/build-handout" ] || failed "a hand-out refused outside a git checkout built first"
expect 1 "/dev/null exists and is not a folder" "$handout" /dev/null
expect 2 "--build-dir needs a folder" "$handout" "$folder/x" --build-dir
expect 2 "no OUT given" "$handout"
expect 2 "one OUT only, not also" "$handout" "$folder/x" "$folder/y"
# -- ends the options: what follows is OUT, even when it looks like an option.
(cd "$folder" && expect 0 "$folder/-named-like-an-option" "$handout" -- -named-like-an-option)
handout_whole "$folder/-named-like-an-option" || failed "-- did not end the options of scripts/handout"

# The page server's port is checked before anything is built or printed.
python3 -c 'import socket, time; s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(); print(s.getsockname()[1], flush=True); time.sleep(60)' >"$folder/port" &
holder=$!
for _ in $(seq 100); do [ -s "$folder/port" ] && break; sleep 0.1; done
port=$(cat "$folder/port")
expect 1 "web: port $port is taken; choose another with --port N" "$tree/scripts/web" --port "$port"
[ "$out" = "web: port $port is taken; choose another with --port N" ] ||
    failed "scripts/web said more than that the port is taken: $out"
[ ! -e "$tree/build-web" ] || failed "scripts/web built before it found the port taken"
kill "$holder"
wait "$holder" 2>/dev/null
# A build that fails names its first error (this tree has no preset "browser").
expect 1 "the first error: CMake Error" "$tree/scripts/web" --build

# A full disk is named as the cause, where a mount namespace with a small file system can
# be made here: a copy of the tree on 2 MiB, filled up.
if unshare --mount --map-root-user true 2>/dev/null; then
    mkdir "$folder/small"
    expect 1 "the disk is full" unshare --mount --map-root-user bash -c '
        mount -t tmpfs -o size=2m tmpfs "$1" && cp -a "$2" "$1/tree" &&
            head -c 4m /dev/zero >"$1/fill" 2>/dev/null
        "$1/tree/scripts/web" --build' - "$folder/small" "$tree"
else
    echo "skipped: the full disk (no mount namespace can be made here)"
fi

# scripts/screenshots touches only its own pictures in --out: a user's *.png.tmp stays.
mkdir "$folder/pictures"
echo "mine" >"$folder/pictures/notes.png.tmp"
expect 0 "$folder/pictures/tarnik_start-tumble.png" "$tree/scripts/screenshots" --out "$folder/pictures"
[ "$(cat "$folder/pictures/notes.png.tmp" 2>/dev/null)" = mine ] || failed "screenshots removed the user's notes.png.tmp"
[ "$(ls -A "$folder/pictures" | wc -l)" = 10 ] ||
    failed "screenshots left other files than its 9 pictures: $(ls -A "$folder/pictures")"

# Every script works when started through a symbolic link: scripts/run builds and runs,
# the others get as far as installing their packages (which FAKE_STOP stops there).
mkdir "$folder/bin"
for script in run test web screenshots bench handout; do
    ln -s "$tree/scripts/$script" "$folder/bin/$script"
done
ln -s "$tree/.ci/run" "$folder/bin/ci"
expect 0 "run: no X display, so tarnik ran under a virtual one" "$folder/bin/run"
expect 0 "$tree/build/tarnik-outside-first-frame.png" "$folder/bin/run" --outside
[ -f "$tree/build/tarnik-outside-first-frame.png" ] || failed "run --outside saved no outside view"
for link in test web screenshots bench ci; do
    expect 42 "install-deps reached" env FAKE_STOP=1 "$folder/bin/$link"
done
expect 42 "install-deps reached: run kit" env FAKE_STOP=1 "$folder/bin/handout" "$folder/linked"
ln -s "$source_dir/scripts/install-deps" "$folder/bin/install-deps"
expect 0 "kit run test" "$folder/bin/install-deps" --help
# And the arguments each refuses before it installs anything.
expect 2 'test: --jobs is a whole number from 1 to 1024, not "100000"' \
    env FAKE_STOP=1 "$folder/bin/test" --jobs 100000
expect 2 'test: --jobs is a whole number from 1 to 1024, not "0"' env FAKE_STOP=1 "$folder/bin/test" --jobs 0
expect 2 "test: --jobs needs a number" env FAKE_STOP=1 "$folder/bin/test" --jobs
expect 42 "install-deps reached" env FAKE_STOP=1 "$folder/bin/test" --jobs 1024
for link in web screenshots bench ci; do
    expect 2 "" env FAKE_STOP=1 "$folder/bin/$link" -- extra
done

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "every case passed"

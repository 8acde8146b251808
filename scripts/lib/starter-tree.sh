# The starter-only source tree of Tarnik (sourced by scripts/handout and by the grading of
# scripts/check-exercise; plain sh): every shared module, the shaders, the CMake project,
# the driving library (tools/), the exercise kit (kit/), the web build, and the application
# module in its starter form only. That form is made from app/main.cpp by unifdef, which
# resolves the TARNIK_STARTER switch as the compiler would and drops the full form of the
# five camera functions, so no code that computes a camera is in the tree. It is marked
# as a hand-out by the file HANDOUT, which the build reads.

# starter_tree_source ROOT: whether a starter-only tree can be made of ROOT: a git
# checkout, with git installed. Says why not on standard error, and returns 1, when not;
# quick, so that it can be asked before anything is built.
starter_tree_source() {
    if ! command -v git >/dev/null 2>&1; then
        echo "git is not installed; the starter tree is made of the files git tracks in $1" >&2
        return 1
    fi
    if ! git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        echo "$1 is not a git checkout; the starter tree is made of its tracked files" >&2
        return 1
    fi
}

# starter_tree ROOT OUT: writes the starter-only tree of the git checkout ROOT into the
# existing, empty folder OUT. Says why on standard error, and returns 1, when it cannot.
starter_tree() {
    _root=$1
    _out=$2
    starter_tree_source "$_root" || return 1
    # Only the files git tracks: never a scratch file, a backup or a build folder that
    # happens to lie there.
    git -C "$_root" ls-files -- algebra gpu primitives scene shaders tools kit web app \
        CMakeLists.txt CMakePresets.json .gitignore .clang-format .editorconfig \
        scripts/install-deps scripts/check-exercise scripts/web scripts/lib/serve.py scripts/lib/steps.bash \
        scripts/lib/first-error.awk \
        scripts/packages/run scripts/packages/web |
        while read -r _file; do
            [ -f "$_root/$_file" ] || continue
            mkdir -p "$_out/$(dirname "$_file")" && cp -p "$_root/$_file" "$_out/$_file" || return 1
        done || return 1
    rm -rf "$_out/kit/handout" "$_out/app/main.cpp"
    echo "This tree is a student hand-out of Tarnik: app/main.cpp holds the starter form only." \
        >"$_out/HANDOUT" || return 1
    # unifdef exits with 1 when it changed something, as it must here, with 0 when there
    # was nothing to resolve, 2 on trouble.
    _status=0
    unifdef -DTARNIK_STARTER -o "$_out/app/main.cpp" "$_root/app/main.cpp" || _status=$?
    case $_status in
        # The kit's own copy, which draws the outside view of the check's pictures: the
        # student's app/main.cpp never sees the expected camera.
        1) mkdir -p "$_out/kit/outside" &&
               cp -p "$_out/app/main.cpp" "$_out/kit/outside/StarterModule.cpp" || return 1
           return 0 ;;
        0) echo "app/main.cpp has no TARNIK_STARTER switch to resolve" >&2 ;;
        *) echo "unifdef failed on app/main.cpp" >&2 ;;
    esac
    return 1
}

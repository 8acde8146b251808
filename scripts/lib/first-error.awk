# first-error.awk: prints the first error of a build's or a configure's log, with the lines
# that belong to it, and exits with 0; exits with 1, printing nothing, when the log holds no
# error it knows. Used as  awk -f scripts/lib/first-error.awk LOG  (any awk: mawk, gawk).
#
# The errors it knows, each with what belongs to it:
#   - the compiler's (g++, clang, emcc): "FILE:LINE:COLUMN: error: ..." or "fatal error: ...",
#     with the lines before it that say where ("In file included from ...", "FILE: In
#     function ...") and after it the source line, the caret and the notes;
#   - the linker's: "... undefined reference to ...", "multiple definition of ...", "cannot
#     find -lNAME", with the linker's other lines around it ("ld: ...: in function ...",
#     "collect2: error: ld returned 1 exit status");
#   - CMake's: "CMake Error ..." with its indented explanation and call stack;
#   - make's: "*** No rule to make target ...".
# In a build of several jobs at once the lines of other jobs can come in between; the
# error's own lines end at the first line that is not one of them, or at the next error.
# At most MaxLines lines.

BEGIN { MaxLines = 24; found = 0 }

function isContext(line) {
    return line ~ /^In file included from / || line ~ /^ +from / ||
           line ~ /: In [a-z ]*(function|constructor|destructor|instantiation|substitution)/ ||
           line ~ /: At (global|namespace) scope:$/ || line ~ /: +required (from|by) / ||
           line ~ /(^|\/)ld(\.[a-z]+)?: [^ ]*: in function /
}

function isLinker(line) {
    return line ~ /(^|\/)(ld|ld\.[a-z]+|wasm-ld): / || line ~ /^collect2: / ||
           line ~ /\(\.[A-Za-z_.]+\+0x[0-9a-f]+\): /
}

function isError(line) {
    return line ~ /(^|: )(fatal )?error: / || line ~ /^CMake Error/ ||
           line ~ /\*\*\* No rule to make target / ||
           line ~ /: (undefined reference to|multiple definition of) / ||
           (isLinker(line) && line ~ /: (cannot find|undefined symbol)/)
}

# Whether `line` still belongs to the error whose first line was `first`: the compiler's
# source lines, carets and notes do, the next error (and the lines that say where it is)
# does not; the linker's lines all do.
function belongs(line, first) {
    if (first ~ /^CMake Error/)
        return line == "" || line ~ /^[ \t]/ || line ~ /^Call Stack/
    if (isLinker(first))
        return isLinker(line) || line ~ /: (undefined reference to|multiple definition of) /
    if (line ~ /: (fatal )?error: / || line ~ /: In [a-z ]*(function|constructor|destructor)/ ||
        line ~ /: At (global|namespace) scope:$/)
        return 0
    return line ~ /^[ \t]/ || line ~ /: (note|warning): / || isContext(line)
}

found {
    if (shown < MaxLines && belongs($0, first)) {
        block[++shown] = $0
        next
    }
    exit
}

isError($0) {
    found = 1
    first = $0
    # The lines before it that say where it is, as far back as they go.
    start = NR
    while (start > 1 && (NR - start) < MaxLines / 2 && (isContext(seen[(start - 1) % 64]) ||
           (isLinker($0) && isLinker(seen[(start - 1) % 64]))))
        start--
    shown = 0
    for (i = start; i < NR; i++)
        block[++shown] = seen[i % 64]
    block[++shown] = $0
    next
}

{ seen[NR % 64] = $0 }

END {
    if (!found)
        exit 1
    while (shown > 0 && block[shown] == "")
        shown--
    for (i = 1; i <= shown; i++)
        print block[i]
    exit 0
}

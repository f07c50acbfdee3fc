#!/usr/bin/env bash
# The real-editor test: Debian's SciTE loads the plug-in library as an external lexer library,
# styles and folds each file through real Scintilla under a private Xvfb server, and a Lua
# script writes what Scintilla stored. Every style byte and fold level must equal what
# `brindle dump` reports for the same file, and folding each fold header in SciTE must hide
# exactly the lines of its fold: the lines after the header whose level is greater than the
# header's, up to the first that is not.
#   run-scite-test.sh BRINDLE PLUGIN WORK_FOLDER LANGUAGE:FILE[:EDITS]...
# With EDITS (a file of edits, see scite-type.lua) SciTE opens a copy of FILE, types the edits
# into it one keystroke at a time and, styling only as Scintilla itself asks, writes its buffers
# and the final text: they must equal `brindle dump` of that final text.
# Exits 77 (skipped) when SciTE or Xvfb is not installed.
set -euo pipefail

if (($# < 4)); then
    echo "usage: $0 BRINDLE PLUGIN WORK_FOLDER LANGUAGE:FILE[:EDITS]..." >&2
    exit 2
fi
brindle=$1 plugin=$2 work=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)

for program in SciTE Xvfb; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "SKIP: $program is not installed (apt packages scite and xvfb)"
        exit 77
    fi
done

rm -rf "$work"
mkdir -p "$work/home"
xvfb_pid=
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# A server of our own on the first free display: Xvfb writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "Xvfb gave no display number"; exit 1; }
display=":$(head -n 1 "$work/display")"

# SciTE_HOME alone makes this folder the home of both the global and the user properties, so
# nothing of the machine's own SciTE set-up takes part.
cat >"$work/home/.SciTEUser.properties" <<PROPERTIES
lexilla.path=.;$plugin
ext.lua.startup.script=$here/scite-dump.lua
code.page=65001
fold=1
save.session=0
save.recent=0
check.if.already.open=0
PROPERTIES

# The folds of a dump's levels, one row a header: "header first last" of the lines its fold
# holds, as the script in SciTE writes the lines folding it hides. A fold holds the lines after
# its header whose level number is greater than the header's, up to the first that is not.
# Lines with the white flag (blank lines, which the toy library marks and Brindle never does)
# belong to the fold too, except a last one before a line shallower than the header.
folds_of() {
    awk '
        function number(hex,   i, v) {
            v = 0
            hex = tolower(substr(hex, 3))
            for (i = 1; i <= length(hex); i++)
                v = v * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1
            return v
        }
        function white(line) { return int(level[line] / 4096) % 2 == 1 }
        function depth(line) { return line < count ? level[line] % 4096 : 1024 }
        /^levels$/ { on = 1; next }
        on { level[count++] = number($2) }
        END {
            for (line = 0; line < count; line++) {
                if (int(level[line] / 8192) % 2 == 0) continue
                last = line
                while (last + 1 < count && (white(last + 1) || depth(last + 1) > depth(line)))
                    last++
                if (last > line && depth(line) > depth(last + 1) && white(last)) last--
                print line, (last > line ? (line + 1) " " last : "- -")
            }
        }' "$1"
}

failures=0
for pair in "$@"; do
    language=${pair%%:*} file=${pair#*:} edits=
    if [[ "$file" == *:* ]]; then
        edits=${file#*:} file=${file%%:*}
    fi
    name=$(basename "$file")
    extension=${name##*.}
    expected="$work/$name.brindle" actual="$work/$name.scite"
    script=()
    if [[ -n "$edits" ]]; then
        name="$name+$(basename "$edits")"
        expected="$work/$name.brindle" actual="$work/$name.scite"
        mkdir -p "$work/typed"
        cp "$file" "$work/typed/$(basename "$file")"
        file="$work/typed/$(basename "$file")"
        script=("-ext.lua.startup.script=$here/scite-type.lua")
    else
        "$brindle" --library "$plugin" dump "$file" --lang "$language" >"$expected"
    fi
    if [[ -n "$edits" ]]; then
        # The director's pipe: each "extender:BrindleStep" is one keystroke, sent a little apart
        # so that SciTE paints between them, until the script has written its result.
        pipe="$work/$name.pipe"
        rm -f "$pipe" "$actual" "$actual.error"
        DISPLAY="$display" SciTE_HOME="$work/home" BRINDLE_SCITE_OUT="$actual" \
            BRINDLE_SCITE_EDITS="$edits" timeout 60 SciTE "-lexer.*.$extension=treesitter.$language" \
            "${script[@]}" "-ipc.scite.name=$pipe" "$file" >"$work/$name.log" 2>&1 &
        scite_pid=$!
        for _ in $(seq 100); do [[ -p "$pipe" ]] && break; sleep 0.1; done
        sleep 0.5
        for _ in $(seq 2000); do
            [[ -f "$actual" || -f "$actual.error" ]] && break
            kill -0 "$scite_pid" 2>/dev/null || break
            timeout 5 bash -c 'echo "extender:BrindleStep" >"$1"' _ "$pipe" || break
            sleep 0.03
        done
        if ! wait "$scite_pid"; then
            echo "FAIL $name: SciTE did not finish:"
            cat "$work/$name.log"
            failures=$((failures + 1))
            continue
        fi
    elif ! DISPLAY="$display" SciTE_HOME="$work/home" BRINDLE_SCITE_OUT="$actual" \
        timeout 60 SciTE "-lexer.*.$extension=treesitter.$language" "$file" \
        >"$work/$name.log" 2>&1; then
        echo "FAIL $name: SciTE did not finish:"
        cat "$work/$name.log"
        failures=$((failures + 1))
        continue
    fi
    if [[ -n "$edits" && -f "$actual.text" ]]; then
        "$brindle" --library "$plugin" dump "$actual.text" --lang "$language" >"$expected"
    fi
    if [[ -f "$actual.error" ]]; then
        echo "FAIL $name: the Lua script failed: $(cat "$actual.error")"
        failures=$((failures + 1))
    elif [[ ! -s "$actual" ]]; then
        echo "FAIL $name: SciTE wrote nothing"
        failures=$((failures + 1))
    elif ! diff -u "$expected" "$actual" >"$work/$name.diff"; then
        echo "FAIL $name: SciTE and brindle differ (brindle first):"
        head -n 40 "$work/$name.diff"
        failures=$((failures + 1))
    elif ! folds_of "$expected" >"$expected.folds" ||
        ! diff -u "$expected.folds" "$actual.folds" >"$work/$name.folds.diff"; then
        echo "FAIL $name: folding a header in SciTE hides other lines than its fold (fold first):"
        head -n 40 "$work/$name.folds.diff"
        failures=$((failures + 1))
    else
        echo "ok   $name ($language): $(grep -c '' "$expected") lines of dump agree," \
            "$(grep -c '' "$expected.folds") folds hide their lines"
    fi
done
((failures == 0))

#!/usr/bin/env bash
# SciTE as a user sets it up from the Linux tarball, following docs/scite.md: the tarball is
# unpacked into a folder of its own, and the user options file holds the two lines the guide
# gives (lexilla.path and import) and nothing else but the dump hook. Each file is opened by
# its name alone; SciTE must pick the lexer the properties give its extension, and every style
# byte and fold level it stores must equal `brindle dump` of the same file.
#   run-scite-install-test.sh BRINDLE TARBALL WORK_FOLDER [SCREENSHOT.png] -- LANGUAGE:FILE...
# Exits 77 (skipped) when SciTE or Xvfb is not installed.
set -euo pipefail

if (($# < 5)); then
    echo "usage: $0 BRINDLE TARBALL WORK_FOLDER [SCREENSHOT.png] -- LANGUAGE:FILE..." >&2
    exit 2
fi
brindle=$1 tarball=$2 work=$3
shift 3
screenshot=
if [[ $1 != -- ]]; then
    screenshot=$1
    shift
fi
shift # --
here=$(cd "$(dirname "$0")" && pwd)

for program in SciTE Xvfb; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "SKIP: $program is not installed (apt packages scite and xvfb)"
        exit 77
    fi
done

rm -rf "$work"
mkdir -p "$work/home" "$work/install" "$work/files"
tar -xzf "$tarball" -C "$work/install"
folder="$work/install/Brindle"
[[ -f "$folder/Brindle.so" && -f "$folder/brindle.properties" ]] || {
    echo "FAIL: the tarball has no Brindle/Brindle.so and Brindle/brindle.properties"
    exit 1
}

xvfb_pid=
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "Xvfb gave no display number"; exit 1; }
display=":$(head -n 1 "$work/display")"

# SciTE_HOME makes this folder the home of the user options file, so nothing of the machine's
# own SciTE set-up takes part. The first two lines are the guide's; the third is the hook.
cat >"$work/home/.SciTEUser.properties" <<PROPERTIES
lexilla.path=.;$folder/Brindle.so
import $folder/brindle
ext.lua.startup.script=$here/scite-dump.lua
PROPERTIES

failures=0
first=
for pair in "$@"; do
    language=${pair%%:*} file=${pair#*:}
    name=$(basename "$file")
    # A copy in a folder of its own, so that no properties file beside the original takes part.
    cp "$file" "$work/files/$name"
    file="$work/files/$name"
    [[ -n "$first" ]] || first=$file
    expected="$work/$name.brindle" actual="$work/$name.scite"
    "$brindle" --library "$folder/Brindle.so" dump "$file" --lang "$language" >"$expected"
    if ! DISPLAY="$display" SciTE_HOME="$work/home" BRINDLE_SCITE_OUT="$actual" \
        timeout 60 SciTE "$file" >"$work/$name.log" 2>&1; then
        echo "FAIL $name: SciTE did not finish:"
        cat "$work/$name.log"
        failures=$((failures + 1))
        continue
    fi
    if [[ -f "$actual.error" ]]; then
        echo "FAIL $name: the Lua script failed: $(cat "$actual.error")"
        failures=$((failures + 1))
    elif [[ ! -s "$actual" ]]; then
        echo "FAIL $name: SciTE wrote nothing"
        failures=$((failures + 1))
    elif [[ $(head -n 1 "$actual") != "lexer treesitter.$language" ]]; then
        echo "FAIL $name: SciTE picked '$(head -n 1 "$actual")', not treesitter.$language"
        failures=$((failures + 1))
    elif ! diff -u "$expected" "$actual" >"$work/$name.diff"; then
        echo "FAIL $name: SciTE and brindle differ (brindle first):"
        head -n 40 "$work/$name.diff"
        failures=$((failures + 1))
    else
        echo "ok   $name: SciTE picked treesitter.$language; $(grep -c '' "$expected") lines of dump agree"
    fi
done

# The guide's screenshot: the first file in SciTE as the user sees it after installing.
if [[ -n "$screenshot" && -n "$first" ]] && command -v import >/dev/null 2>&1; then
    DISPLAY="$display" SciTE_HOME="$work/home" BRINDLE_SCITE_KEEP_OPEN=1 \
        BRINDLE_SCITE_OUT="$work/screenshot.dump" SciTE "$first" >/dev/null 2>&1 &
    scite_pid=$!
    sleep 3
    # The root window, trimmed of the empty screen around SciTE's window.
    DISPLAY="$display" import -window root -depth 8 -trim +repage "PNG8:$screenshot" ||
        echo "no screenshot taken"
    kill "$scite_pid" 2>/dev/null || true
    wait "$scite_pid" 2>/dev/null || true
fi
((failures == 0))

#!/usr/bin/env bash
# SciTE as a user sets it up from the Linux tarball, following docs/scite.md: the tarball is
# unpacked into a folder of its own, and the user options file holds the two lines the guide
# gives (lexilla.path and import) and nothing else but the dump hook. Each file is opened by
# its name alone; SciTE must pick the lexer the properties give its extension, and every style
# byte and fold level it stores must equal what the tarball's own `brindle dump` says of the
# same file. The tarball's `brindle scite-properties` must write the properties it ships; then
# a grammar is added as the guide says (its library, highlights and metadata into
# TreeSitterGrammars, brindle.properties written again by `brindle scite-properties`), and a
# file of it must open with its lexer and SciTE must show its fourteen styles in the palette's
# colours.
#   run-scite-install-test.sh TARBALL WORK_FOLDER ADDED [SCREENSHOT.png] -- LANGUAGE:FILE...
# ADDED is LIBRARY:HIGHLIGHTS:FILE, a grammar library (tree-sitter-<language>.dll), a
# highlights query for it, and a file of the language whose extension the metadata names.
# Exits 77 (skipped) when SciTE or Xvfb is not installed.
set -euo pipefail

if (($# < 5)); then
    echo "usage: $0 TARBALL WORK_FOLDER ADDED [SCREENSHOT.png] -- LANGUAGE:FILE..." >&2
    exit 2
fi
tarball=$1 work=$2 added=$3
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
brindle="$folder/brindle"
[[ -f "$folder/Brindle.so" && -f "$folder/brindle.properties" && -x "$brindle" ]] || {
    echo "FAIL: the tarball has no Brindle/Brindle.so, Brindle/brindle and Brindle/brindle.properties"
    exit 1
}
failures=0

# The command beside the library finds it and its grammars by itself.
if ! "$brindle" check >"$work/check.log" 2>&1; then
    echo "FAIL: Brindle/brindle check:"
    cat "$work/check.log"
    failures=$((failures + 1))
fi
for theme in light dark; do
    shipped="$folder/brindle.properties"
    [[ $theme == light ]] || shipped="$folder/brindle-dark.properties"
    if ! "$brindle" scite-properties --theme "$theme" >"$work/$theme.properties" ||
        ! cmp -s "$work/$theme.properties" "$shipped"; then
        echo "FAIL: brindle scite-properties --theme $theme is not $(basename "$shipped"):"
        diff -u "$shipped" "$work/$theme.properties" | head -n 20
        failures=$((failures + 1))
    fi
done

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

first=
# SciTE opens the file by its name alone; the lexer it picks, and what Scintilla stored, must
# be what brindle says. With a third argument, SciTE's colours of styles 0 to 13 are written
# there.
compare() {
    local language=$1 file=$2 colours=${3:-}
    local name expected actual
    name=$(basename "$file")
    expected="$work/$name.brindle" actual="$work/$name.scite"
    "$brindle" dump "$file" --lang "$language" >"$expected"
    if ! DISPLAY="$display" SciTE_HOME="$work/home" BRINDLE_SCITE_OUT="$actual" \
        BRINDLE_SCITE_COLOURS="$colours" timeout 60 SciTE "$file" >"$work/$name.log" 2>&1; then
        echo "FAIL $name: SciTE did not finish:"
        cat "$work/$name.log"
        failures=$((failures + 1))
        return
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
}

for pair in "$@"; do
    language=${pair%%:*} file=${pair#*:}
    name=$(basename "$file")
    # A copy in a folder of its own, so that no properties file beside the original takes part.
    cp "$file" "$work/files/$name"
    file="$work/files/$name"
    [[ -n "$first" ]] || first=$file
    compare "$language" "$file"
done

# A grammar added as the guide says: its files into the grammar folder, then the properties
# written again. Its lexer must get all fourteen styles, and SciTE must show them.
IFS=: read -r library highlights sample <<<"$added"
library_name=$(basename "$library")
language=${library_name#tree-sitter-}
language=${language%.dll}
extension=${sample##*.}
grammars="$folder/TreeSitterGrammars"
cp "$library" "$grammars/$library_name"
cp "$highlights" "$grammars/$language-highlights.scm"
printf 'file-types: %s\n' "$extension" >"$grammars/$language-language.txt"
"$brindle" scite-properties >"$work/brindle.properties.new"
mv "$work/brindle.properties.new" "$folder/brindle.properties"
styles=$(grep -c "^style\.treesitter\.$language\.[0-9]*=fore:#" "$folder/brindle.properties" || true)
if [[ $styles != 14 ]]; then
    echo "FAIL: the written properties give treesitter.$language $styles styles, not 14"
    failures=$((failures + 1))
fi
cp "$sample" "$work/files/"
added_file="$work/files/$(basename "$sample")"
compare "$language" "$added_file" "$work/added.colours"
if [[ -s "$work/added.colours" ]]; then
    while read -r style colour; do
        wanted=$(sed -n "s/^style\.treesitter\.$language\.$style=fore:#\([0-9A-F]*\).*/\1/p" \
            "$folder/brindle.properties")
        if [[ $colour != "$wanted" ]]; then
            echo "FAIL: SciTE shows style $style of treesitter.$language as #$colour, not #$wanted"
            failures=$((failures + 1))
        fi
    done <"$work/added.colours"
    echo "ok   treesitter.$language, added: SciTE shows its 14 styles in the palette's colours"
fi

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

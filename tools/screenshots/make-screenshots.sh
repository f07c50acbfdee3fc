#!/usr/bin/env bash
# Makes the pictures of the documentation from a build: a screenshot of SciTE (a real Scintilla
# editor) showing a file styled and folded by the plug-in, taken under a private Xvfb server, and
# the page `brindle html` makes of the same file.
#   tools/screenshots/make-screenshots.sh [BUILD_FOLDER [FILE [TEXT_OF_A_LINE_TO_FOLD]]]
# Needs SciTE, Xvfb and ImageMagick (apt packages scite, xvfb, imagemagick). Writes
# docs/images/scite-<language>.png and docs/images/brindle-<language>.html.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$root/build}")
file=$(realpath "${2:-$root/tests/tools/samples/sample.py}")
fold=${3:-def total}
here="$root/tools/screenshots"
out="$root/docs/images"
plugin="$build/Brindle.so"
brindle="$build/tools/brindle/brindle"
width=820 height=640

for program in SciTE Xvfb import; do
    command -v "$program" >/dev/null || { echo "make-screenshots: $program is missing" >&2; exit 1; }
done
[[ -x "$brindle" && -f "$plugin" ]] || { echo "make-screenshots: build $build first" >&2; exit 1; }

name=$(basename "$file")
extension=${name##*.}
language=$("$brindle" --library "$plugin" dump "$file" | sed -n 's/^lexer treesitter\.//p')
work=$(mktemp -d)
xvfb_pid= scite_pid=
# Each process is stopped by its id; a failing kill or wait must not cut the clean-up short.
cleanup() {
    local pid
    for pid in $scite_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The colours SciTE shows are the ones Notepad++ gets: the style file of the release pack.
"$build/tools/npp-xml/brindle-npp-xml" "$build/TreeSitterGrammars" "$work/Brindle.xml"
mkdir -p "$work/home"
{
    cat <<PROPERTIES
lexilla.path=.;$plugin
lexer.*.$extension=treesitter.$language
ext.lua.startup.script=$here/scite-show.lua
code.page=65001
fold=1
fold.symbols=3
fold.margin.width=16
fold.on.open=0
line.margin.visible=1
line.margin.width=3
margin.width=0
toolbar.visible=0
statusbar.visible=0
tabbar.visible=1
title.full.path=0
save.session=0
save.recent=0
check.if.already.open=0
position.left=0
position.top=0
position.width=$width
position.height=$height
font.base=font:DejaVu Sans Mono,size:11
style.*.32=\$(font.base),back:#FFFFFF
style.*.33=fore:#8A8A8A,back:#F3F3F3
caret.line.back=#F7F7F7
PROPERTIES
    awk -v lexer="treesitter.$language" '
        /<LexerType / { inside = index($0, "name=\"" lexer "\"") > 0 }
        /<\/LexerType>/ { inside = 0 }
        inside && /<WordsStyle / {
            match($0, /styleID="[0-9]+"/); id = substr($0, RSTART + 9, RLENGTH - 10)
            match($0, /fgColor="[0-9A-F]+"/); fg = substr($0, RSTART + 9, RLENGTH - 10)
            match($0, /fontStyle="[0-9]"/); fs = substr($0, RSTART + 11, 1)
            printf "style.%s.%s=fore:#%s%s\n", lexer, id, fg, fs == 1 ? ",bold" : fs == 2 ? ",italic" : ""
        }' "$work/Brindle.xml"
} >"$work/home/.SciTEUser.properties"

Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"

SciTE_HOME="$work/home" BRINDLE_SHOT_READY="$work/ready" BRINDLE_SHOT_FOLD="$fold" \
    SciTE "$file" >/dev/null 2>&1 &
scite_pid=$!
for _ in $(seq 100); do [[ -f "$work/ready" ]] && break; sleep 0.1; done
[[ -f "$work/ready" ]] || { echo "make-screenshots: SciTE did not get ready" >&2; exit 1; }
sleep 1 # let the window paint what the script did

mkdir -p "$out"
import -window root -depth 8 "PNG8:$out/scite-$language.png"
"$brindle" --library "$plugin" html "$file" -o "$out/brindle-$language.html"
echo "make-screenshots: wrote $out/scite-$language.png and $out/brindle-$language.html"

#!/usr/bin/env bash
# The suite in the real editor: Notepad++ 8.9.7 (x64) under wine and Xvfb, with the release
# pack's Brindle.dll and a test plug-in of ours (tests/notepad/NppDriver.cpp) that drives the
# editor from a script and writes back what it shows. Every case compares with `brindle dump`
# of the same text (the Linux build's tools) or states its expectation:
#   - each pack example file, opened and given its Brindle language: styles and levels;
#   - fold-all on each: the lines left visible are the top-level ones;
#   - started in light and in dark mode: the styles' colours are that mode's palette;
#   - a style changed and saved in the Style Configurator: the file the editor writes, the
#     change shown after a restart and Brindle's completion, remembered as the user's colour of
#     that mode; dark mode switched in the Preferences while the editor runs: each mode's
#     palette with the user's colours of that mode, a colour changed in dark mode too;
#   - bursts of random edits painted with no idle time between, then idle: the final text;
#   - a tab switch in the middle of such a burst (the new lexer takes over unstyled edits);
#   - a lexer that writes nothing leaves the editor calling it (told, not compared);
#   - Brindle's commands: Comment/Uncomment and its undo, the Languages dialog, a restart;
# and prints the figures a user feels (language chosen → painted, per key while typing, tab
# switch) for 100 KB and 1 MB files beside the editor's own Python lexer.
#   scripts/test-notepad.sh [linux build folder, default build]
# The editor's archive is $BRINDLE_NPP_ARCHIVE, else ../shared/notepad++/ beside the repository,
# else /work/shared/notepad++/; without one the suite is skipped (exit 0).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

archive_name=notepad++-8.9.7-mingw-x64.tar.xz
archive=
for candidate in "${BRINDLE_NPP_ARCHIVE:-}" "$root/../shared/notepad++/$archive_name" \
    "/work/shared/notepad++/$archive_name"; do
    if [[ -n "$candidate" && -f "$candidate" ]]; then
        archive=$candidate
        break
    fi
done
if [[ -z "$archive" ]]; then
    echo "test-notepad: SKIPPED: no Notepad++ archive ($archive_name) in \$BRINDLE_NPP_ARCHIVE," \
        "../shared/notepad++/ or /work/shared/notepad++/"
    exit 0
fi

linux_build="$(realpath "${1:-build}")"
brindle="$linux_build/tools/brindle/brindle"
if [[ ! -x "$brindle" ]]; then
    echo "test-notepad: no Linux build in $linux_build (run scripts/setup.sh first)" >&2
    exit 1
fi
for program in wine Xvfb wineserver; do
    command -v "$program" >/dev/null || {
        echo "test-notepad: $program is missing (scripts/install-deps.sh installs it)" >&2
        exit 1
    }
done

# The Windows build: the release pack and the test plug-in. The Windows suite, which runs after
# this one, reuses the build.
if [[ ! -f build-windows/build.ninja ]]; then
    cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
        -DBRINDLE_WERROR=ON -DBRINDLE_LINUX_BUILD_DIR="$linux_build" >/dev/null
fi
ninja -C build-windows release-pack npp-driver >/dev/null
zip=$(ls build-windows/Brindle-*-x64.zip)

work="$root/build-windows/notepad/run"
prefix="$root/build-windows/wineprefix"
rm -rf "$work"
mkdir -p "$work/app" "$work/files" "$work/out" "$work/expected"
cmake -E chdir "$work/app" cmake -E tar xf "$archive"
npp="$work/app/notepad++"
mkdir -p "$npp/plugins/Brindle" "$npp/plugins/NppDriver" "$npp/plugins/Config"
cmake -E chdir "$npp/plugins/Brindle" cmake -E tar xf "$root/$zip"
cp build-windows/notepad/NppDriver.dll "$npp/plugins/NppDriver/"
# The driver's probe lexer needs the editor's XML like any lexer plug-in.
cat >"$npp/plugins/Config/NppDriver.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" ?>
<NotepadPlus>
    <Languages><Language name="probe.stall" ext="" /></Languages>
    <LexerStyles>
        <LexerType name="probe.stall" desc="Probe" ext="">
            <WordsStyle styleID="0" name="PROBE_DEFAULT" fgColor="000000" bgColor="FFFFFF" fontStyle="0" />
            <WordsStyle styleID="1" name="PROBE_TEXT" fgColor="0000FF" bgColor="FFFFFF" fontStyle="0" />
        </LexerType>
    </LexerStyles>
</NotepadPlus>
XML

# Cases listed here (patterns) fail for a known reason: they are reported, not counted as
# failures, and a listed case that passes says so. None at present.
known_failures=()
is_known_failure() {
    local pattern
    for pattern in "${known_failures[@]}"; do
        # shellcheck disable=SC2053
        [[ "$1" == $pattern ]] && return 0
    done
    return 1
}

display=
xvfb_pid=
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
for number in $(seq 91 130); do
    [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
    Xvfb ":$number" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 0.5
    if kill -0 "$xvfb_pid" 2>/dev/null; then
        display=":$number"
        break
    fi
    xvfb_pid=
done
[[ -n "$display" ]] || { echo "test-notepad: no display for Xvfb" >&2; exit 1; }

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# run_editor NAME: runs the editor on $work/NAME.script; its report is $work/out/NAME.txt.
run_editor() {
    local name=$1
    local report="$work/out/$name.txt"
    if ! DISPLAY="$display" WINEPREFIX="$prefix" WINEDEBUG=-all \
        NPPDRIVER_SCRIPT="$(windows_path "$work/$name.script")" \
        NPPDRIVER_OUT="$(windows_path "$report")" \
        timeout 300 wine "$npp/notepad++.exe" -nosession >"$work/out/$name.wine.log" 2>&1; then
        echo "test-notepad: the editor failed or hung on $name" >&2
    fi
    if ! grep -qx 'done' "$report" 2>/dev/null; then
        echo "test-notepad: $name did not finish; its report:" >&2
        cat "$report" >&2 2>/dev/null || true
        exit 1
    fi
    if grep '^error' "$report" >&2; then
        echo "test-notepad: $name: the driver could not do a step" >&2
        exit 1
    fi
}

failures=0
# The first lines of what differs, indented (diff's status is not a failure of the suite).
show_difference() { { diff "$1" "$2" || true; } | head -"${3:-6}" | sed 's/^/        /'; }
# compare CASE EXPECTED SEEN: styles and levels, the style names left out.
compare() {
    local name=$1 expected=$2 seen=$3
    awk '/^runs$/ {r = 1; print; next} /^levels$/ {r = 0} r {print $1, $2, $3; next} {print}' \
        "$expected" >"$expected.plain"
    if cmp -s "$expected.plain" "$seen"; then
        if is_known_failure "$name"; then
            echo "  XPASS $name (listed as a known failure: take it off the list)"
        else
            echo "  ok    $name"
        fi
    elif is_known_failure "$name"; then
        echo "  XFAIL $name (known failure)"
        show_difference "$expected.plain" "$seen" 4
    else
        echo "  FAIL  $name: the editor shows otherwise than brindle dump"
        show_difference "$expected.plain" "$seen" 10
        failures=$((failures + 1))
    fi
}

# The pack's example files, one a language.
examples=()
for folder in tests/examples/*/; do
    for file in "$folder"*; do
        [[ "$file" == *.golden ]] || examples+=("$file")
    done
done

# --- 1. The example files, each styled, folded and unfolded ---------------------------------
suite_examples() {
    {
        for file in "${examples[@]}"; do
            language=$(basename "$(dirname "$file")")
            name=$(basename "$file")
            cp "$file" "$work/files/$name"
            echo "open $(windows_path "$work/files/$name")"
            echo "lang treesitter.$language"
            echo "wait-styled settled 10000"
            echo "dump $(windows_path "$work/out/example-$name.dump")"
            echo "foldall"
            echo "visible $(windows_path "$work/out/example-$name.visible")"
            echo "unfoldall"
        done
        echo "exit"
    } >"$work/examples.script"
    echo "-- example files in the editor"
    run_editor examples
    for file in "${examples[@]}"; do
        name=$(basename "$file")
        "$brindle" dump "$work/files/$name" >"$work/expected/$name.dump"
        compare "example-$name" "$work/expected/$name.dump" "$work/out/example-$name.dump"
        # Fold-all leaves the lines at the top level visible, and only those.
        awk '/^levels$/ {l = 1; next} l && level($2) % 4096 == 1024 {print $1}
             function level(hex,   v, i) {
                 for (i = 3; i <= length(hex); i++)
                     v = v * 16 + index("0123456789ABCDEF", substr(hex, i, 1)) - 1
                 return v
             }' "$work/expected/$name.dump" >"$work/expected/$name.visible"
        if cmp -s "$work/expected/$name.visible" "$work/out/example-$name.visible"; then
            echo "  ok    fold-all-$name"
        else
            echo "  FAIL  fold-all-$name: other lines visible after fold-all"
            show_difference "$work/expected/$name.visible" "$work/out/example-$name.visible"
            failures=$((failures + 1))
        fi
    done
}

# --- Light and dark mode: the colours the editor shows are the palette's ---------------------
suite_modes() {
    cp tests/examples/python/inventory.py "$work/files/modes.py"
    local mode expected
    for mode in light dark; do
        {
            echo "open $(windows_path "$work/files/modes.py")"
            echo "lang treesitter.python"
            echo "wait 200"
            echo "darkmode"
            echo "colours $(windows_path "$work/out/colours-$mode.txt")"
            echo "exit"
        } >"$work/$mode.script"
        if [[ $mode == dark ]]; then
            # The editor starts in dark mode when its settings say so; it wrote them at the
            # end of the light run.
            sed -i 's/<GUIConfig name="DarkMode" enable="no"/<GUIConfig name="DarkMode" enable="yes"/' \
                "$npp/config.xml"
        fi
        echo "-- $mode mode"
        run_editor "$mode"
        expected="$linux_build/brindle.properties"
        [[ $mode == dark ]] && expected="$linux_build/brindle-dark.properties"
        # Brindle.xml lists for Python only the styles its queries can paint; the editor gives
        # the others the default style's colours, and nothing is painted with them.
        sed -n '/<LexerType name="treesitter.python"/,/<\/LexerType>/s/.*<WordsStyle styleID="\([1-9][0-9]*\)".*/\1/p' \
            "$npp/plugins/Config/Brindle.xml" >"$work/expected/listed-$mode.txt"
        sed -n 's/^style\.treesitter\.python\.\([1-9][0-9]*\)=fore:#\([0-9A-Fa-f]\{6\}\).*/\1 \2/p' \
            "$expected" | awk 'NR == FNR { listed[$1] = 1; next } $1 <= 13 && listed[$1]' \
            "$work/expected/listed-$mode.txt" - | sort -n >"$work/expected/colours-$mode.txt"
        awk 'NR == FNR { listed[$1] = 1; next } listed[$1]' "$work/expected/listed-$mode.txt" \
            "$work/out/colours-$mode.txt" >"$work/out/colours-$mode.seen"
        if [[ $(grep -c '^darkmode 1$' "$work/out/$mode.txt") == $([[ $mode == dark ]] && echo 1 || echo 0) ]] &&
            cmp -s "$work/expected/colours-$mode.txt" "$work/out/colours-$mode.seen"; then
            echo "  ok    colours-$mode"
        else
            echo "  FAIL  colours-$mode: the editor's mode or colours are not the $mode palette's"
            { grep darkmode "$work/out/$mode.txt" || true; } | sed 's/^/        /'
            show_difference "$work/expected/colours-$mode.txt" "$work/out/colours-$mode.seen"
            failures=$((failures + 1))
        fi
    done
    sed -i 's/<GUIConfig name="DarkMode" enable="yes"/<GUIConfig name="DarkMode" enable="no"/' \
        "$npp/config.xml"
}

# --- The Style Configurator's saved file, and dark mode switched while the editor runs --------
suite_styles() {
    # A user changes Python's comments in Settings > Style Configurator (a colour from the
    # picker's list, bold, a font and a size) and saves; the editor writes Brindle.xml. After a
    # restart, with a language taken out of the file for Brindle to complete, the change shows and
    # is remembered as the user's light colour. Then dark mode is switched in Settings >
    # Preferences > Dark Mode while the editor runs: the dark palette shows, a colour changed
    # there is the user's dark one, and each switch brings back each mode's colours, after a
    # restart too. Expected colours are the palettes' (brindle.properties, brindle-dark.properties)
    # with the user's choices over them.
    local config="$npp/plugins/Config"
    local file="$work/files/styles.py" title="Style Configurator"
    cp tests/examples/python/inventory.py "$file"
    # The other suites' runs find the files as they were (a first run finds none).
    local kept
    for kept in Brindle.xml Brindle-colours.txt; do
        rm -f "$work/$kept.before"
        [[ -f "$config/$kept" ]] && cp "$config/$kept" "$work/$kept.before"
    done
    # The editor's commands and controls: Settings > Style Configurator and Preferences, the
    # configurator's language and style lists, bold, font, size, Save & Close; the dark mode
    # page's Light mode and Dark mode.
    local configurator=46001 preferences=48011 languages=2304 styles=2305 bold=2204 font=2202
    local size=2203 save=2301 light=7131 dark=7132
    opening() {
        echo "notifications on"
        echo "open $(windows_path "$file")"
        echo "lang treesitter.python"
        echo "wait 300"
    }
    # configure STYLE INDEX: the style's text colour, the picker list's item INDEX.
    configure() {
        echo "menu $configurator"
        echo "wait 300"
        echo "dialog-select $languages Python\\s(Tree-sitter) $title"
        echo "dialog-select $styles $1 $title"
        echo "colour-pick fg $2 $title"
        echo "wait 200"
    }
    save() {
        echo "dialog-click $save $title"
        echo "wait 500"
    }
    # switch MODE LABEL: the mode's button in the Preferences, then the colours shown.
    switch() {
        echo "dialog-click ${!1} Preferences"
        echo "wait 800"
        echo "darkmode"
        echo "colours $(windows_path "$work/out/styles-$2.colours")"
    }
    {
        opening
        configure Comment 5
        echo "dialog-click $bold $title"
        echo "wait 200"
        echo "dialog-select $font * $title"
        echo "dialog-select $size 14 $title"
        echo "wait 200"
        save
        echo "copy $(windows_path "$config/Brindle.xml") $(windows_path "$work/out/styles-saved.xml")"
        echo "colours $(windows_path "$work/out/styles-configured.colours")"
        echo "fonts $(windows_path "$work/out/styles-configured.fonts")"
        echo "exit"
    } >"$work/styles-configured.script"
    echo "-- the Style Configurator's saved file, and dark mode switched while the editor runs"
    run_editor styles-configured
    local report="$work/out/styles-configured.txt"
    local comment keyword chosen_font
    comment=$(sed -n 's/^picked fg //p' "$report")
    chosen_font=$(sed -n "s/^selected $font //p" "$report")

    # The styles Brindle.xml lists for Python (the default style is the theme's), and the palette
    # colours of a mode with the user's choices (STYLE=RRGGBB) over them.
    local listed="$work/expected/styles-listed.txt"
    sed -n '/<LexerType name="treesitter.python"/,/<\/LexerType>/s/.*<WordsStyle styleID="\([1-9][0-9]*\)".*/\1/p' \
        "$work/out/styles-saved.xml" >"$listed"
    expected_colours() {
        local properties="$linux_build/brindle.properties"
        [[ $1 == dark ]] && properties="$linux_build/brindle-dark.properties"
        shift
        sed -n 's/^style\.treesitter\.python\.\([1-9][0-9]*\)=fore:#\([0-9A-Fa-f]\{6\}\).*/\1 \2/p' \
            "$properties" |
            awk -v overrides="$*" 'NR == FNR { listed[$1] = 1; next }
                BEGIN { n = split(overrides, pairs, " ")
                        for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); chosen[kv[1]] = kv[2] } }
                $1 <= 13 && listed[$1] { print $1, ($1 in chosen ? chosen[$1] : toupper($2)) }' \
                "$listed" - | sort -n
    }
    palette_colour() { expected_colours "$1" | awk -v style="$2" '$1 == style {print $2}'; }
    # check_colours CASE MODE [STYLE=RRGGBB...]: the colours shown in out/styles-CASE.colours.
    check_colours() {
        local name=$1
        shift
        expected_colours "$@" >"$work/expected/styles-$name.colours"
        awk 'NR == FNR { listed[$1] = 1; next } listed[$1]' "$listed" \
            "$work/out/styles-$name.colours" >"$work/out/styles-$name.seen" 2>/dev/null
        if cmp -s "$work/expected/styles-$name.colours" "$work/out/styles-$name.seen"; then
            echo "  ok    styles-$name"
        else
            echo "  FAIL  styles-$name: not the $1 palette with the user's colours ($*)"
            show_difference "$work/expected/styles-$name.colours" "$work/out/styles-$name.seen"
            failures=$((failures + 1))
        fi
    }
    # check_case CASE COMMAND...: passes when the command succeeds.
    check_case() {
        local name=$1
        shift
        if "$@"; then
            echo "  ok    styles-$name"
        else
            echo "  FAIL  styles-$name"
            failures=$((failures + 1))
        fi
    }
    # The attribute of a Python style in a style file (the editor writes CRLF lines).
    style_attribute() {
        tr -d '\r' <"$1" | sed -n '/<LexerType name="treesitter.python"/,/<\/LexerType>/p' |
            sed -n "s/.*<WordsStyle styleID=\"$2\" .* $3=\"\([^\"]*\)\".*/\1/p"
    }
    # The comment style as saved: the colour picked, bold added to the palette's italic (2), the
    # font and size chosen; and the same in the view.
    saved_comment() {
        [[ "$(style_attribute "$1" 1 fgColor)" == "$comment" &&
            "$(style_attribute "$1" 1 fontStyle)" == 3 &&
            "$(style_attribute "$1" 1 fontName)" == "$chosen_font" &&
            "$(style_attribute "$1" 1 fontSize)" == 14 ]]
    }
    shown_comment() { grep -qx "1 bold 1 italic 1 size 14 font $chosen_font" "$1"; }
    check_case picked-colour-is-no-palette-colour \
        test -n "$comment" -a -n "$chosen_font" -a "$comment" != "$(palette_colour light 1)" \
        -a "$comment" != "$(palette_colour dark 1)"
    check_case configurator-saves-brindle-xml saved_comment "$work/out/styles-saved.xml"
    check_colours configured light "1=$comment"
    check_case configured-font-shown shown_comment "$work/out/styles-configured.fonts"

    # Restarted, with YAML taken out of the saved file: Brindle puts it back and keeps the change.
    sed -i -e '/<Language name="treesitter.yaml"/d' \
        -e '/<LexerType name="treesitter.yaml"/,/<\/LexerType>/d' "$config/Brindle.xml"
    {
        opening
        echo "colours $(windows_path "$work/out/styles-restarted.colours")"
        echo "fonts $(windows_path "$work/out/styles-restarted.fonts")"
        echo "exit"
    } >"$work/styles-restarted.script"
    run_editor styles-restarted
    cp "$config/Brindle.xml" "$work/out/styles-completed.xml"
    check_colours restarted light "1=$comment"
    check_case restarted-font-shown shown_comment "$work/out/styles-restarted.fonts"
    check_case completed-file-keeps-the-change saved_comment "$config/Brindle.xml"
    check_case completed-file-has-yaml-again \
        grep -q '<LexerType name="treesitter.yaml"' "$config/Brindle.xml"
    check_case remembered-as-the-users-light-colour \
        grep -qx "light treesitter.python 1 fg $comment" "$config/Brindle-colours.txt"

    # Dark mode switched while the editor runs, a colour changed there, and back to light.
    {
        opening
        echo "menu $preferences"
        echo "wait 500"
        switch dark dark
        configure Keyword 10
        save
        echo "colours $(windows_path "$work/out/styles-dark-configured.colours")"
        switch light light-again
        switch dark dark-again
        echo "exit"
    } >"$work/styles-switched.script"
    run_editor styles-switched
    report="$work/out/styles-switched.txt"
    keyword=$(sed -n 's/^picked fg //p' "$report")
    check_case switched-modes-are-told \
        test "$(grep '^darkmode' "$report" | tr '\n' ' ')" == "darkmode 1 darkmode 0 darkmode 1 "
    check_case picked-dark-colour-is-no-palette-colour \
        test -n "$keyword" -a "$keyword" != "$(palette_colour dark 3)" \
        -a "$keyword" != "$(palette_colour light 3)"
    check_colours dark dark
    check_colours dark-configured dark "3=$keyword"
    check_colours light-again light "1=$comment"
    check_colours dark-again dark "3=$keyword"
    check_case remembered-as-the-users-dark-colour \
        grep -qx "dark treesitter.python 3 fg $keyword" "$config/Brindle-colours.txt"
    echo "  (the editor's notices to plug-ins when the mode is switched: $(awk '$1 == "darkmode" {exit}
        $1 == "notification" && $2 != "buffer-activated" && $2 != "language-changed" {print $2}' \
        "$report" | tr '\n' ' '))"

    # The editor saved its settings in dark mode: it starts dark, with the user's dark colour;
    # switched to light, the light one.
    {
        opening
        echo "colours $(windows_path "$work/out/styles-dark-start.colours")"
        echo "fonts $(windows_path "$work/out/styles-dark-start.fonts")"
        echo "menu $preferences"
        echo "wait 500"
        switch light light-after-dark-start
        echo "exit"
    } >"$work/styles-dark-start.script"
    run_editor styles-dark-start
    check_colours dark-start dark "3=$keyword"
    check_case dark-start-font-shown shown_comment "$work/out/styles-dark-start.fonts"
    check_colours light-after-dark-start light "1=$comment"

    for kept in Brindle.xml Brindle-colours.txt; do
        rm -f "$config/$kept"
        [[ -f "$work/$kept.before" ]] && cp "$work/$kept.before" "$config/$kept"
    done
    sed -i 's/<GUIConfig name="DarkMode" enable="yes"/<GUIConfig name="DarkMode" enable="no"/' \
        "$npp/config.xml"
}

# --- 2. Typing: bursts of edits, each painted, with no idle time between; then idle ---------
suite_typing() {
    # A tab switch in the middle of a burst hands the document to a new lexer with edits it has not
    # styled yet.
    seeds=(1 2 3)
    switch_seeds=$(seq 1 20)
    typed=()
    {
        for file in "${examples[@]}"; do
            language=$(basename "$(dirname "$file")")
            name=$(basename "$file")
            for seed in "${seeds[@]}"; do
                typed+=("$language:typing-$name-$seed")
                cp "$file" "$work/files/typing-$seed-$name"
                echo "open $(windows_path "$work/files/typing-$seed-$name")"
                echo "lang treesitter.$language"
                echo "wait 100"
                for burst in 1 2 3; do
                    echo "edits $((seed * 10 + burst)) 10"
                    echo "wait 150"
                done
                echo "wait-styled settled 10000"
                echo "dump $(windows_path "$work/out/typing-$name-$seed.dump")"
                echo "save-text $(windows_path "$work/out/typing-$name-$seed.text")"
            done
        done
        for file in tests/examples/rust/shapes.rs tests/examples/python/inventory.py; do
            language=$(basename "$(dirname "$file")")
            name=$(basename "$file")
            other=$(windows_path "$work/files/other-$name")
            cp "$file" "$work/files/other-$name"
            echo "open $other"
            echo "lang treesitter.$language"
            for seed in $switch_seeds; do
                typed+=("$language:tab-switch-$name-$seed")
                edited=$(windows_path "$work/files/switch-$seed-$name")
                cp "$file" "$work/files/switch-$seed-$name"
                echo "open $edited"
                echo "lang treesitter.$language"
                echo "wait 100"
                echo "edits $((seed * 7)) 10 $( ((seed % 2)) && echo unpainted)"
                echo "activate $other"
                echo "activate $edited"
                echo "wait 100"
                echo "edits $((seed * 7 + 1)) 5"
                echo "wait-styled settled 10000"
                echo "dump $(windows_path "$work/out/tab-switch-$name-$seed.dump")"
                echo "save-text $(windows_path "$work/out/tab-switch-$name-$seed.text")"
            done
        done
        echo "exit"
    } >"$work/typing.script"
    echo "-- typing in the editor"
    run_editor typing
    for entry in "${typed[@]}"; do
        language=${entry%%:*}
        case=${entry#*:}
        "$brindle" dump --lang "$language" "$work/out/$case.text" >"$work/expected/$case.dump"
        compare "$case" "$work/expected/$case.dump" "$work/out/$case.dump"
    done
}

# --- 3. What the editor does with a lexer that writes nothing --------------------------------
suite_probe() {
    # The driver's probe lexer can leave the styled end where it was. Brindle relies on these facts
    # of the host; each is checked here.
    seq 1 6000 | sed 's/^/line of the probe /' >"$work/files/probe.txt"
    cp "$work/files/probe.txt" "$work/files/probe-other.txt"
    probe=$(windows_path "$work/files/probe.txt")
    probe_other=$(windows_path "$work/files/probe-other.txt")
    cat >"$work/probe.script" <<SCRIPT
open $probe_other
lang probe.stall
open $probe
lang probe.stall
wait 300
probe-stall 1000000
probe-mark
insert 0 x
wait 1000
probe-log stalled-after-edit
probe-stall 0
wait 300
probe-log written
endstyled after-written
probe-stall 1000000
probe-mark
activate $probe_other
wait 500
probe-log tab-switch-styled
probe-mark
lang Normal text
lang probe.stall
wait 1000
probe-log language-chosen-stalled
endstyled after-language-chosen-stalled
exit
SCRIPT
    echo "-- a lexer that writes nothing"
    run_editor probe
    probe_report="$work/out/probe.txt"
    probe_calls() { awk -v label="$1" '$1 == "probe" && $2 == label {print $4}' "$probe_report"; }
    # check NAME COMMAND...: the case passes when the command succeeds.
    check() {
        local name=$1
        shift
        if "$@"; then
            echo "  ok    $name"
        else
            echo "  FAIL  $name"
            { grep -A3 "^probe " "$probe_report" || true; } | sed 's/^/        /'
            failures=$((failures + 1))
        fi
    }
    check "after an edit, idle styling calls a lexer that wrote nothing again and again" \
        test "$(probe_calls stalled-after-edit)" -gt 20
    check "once it writes, the editor styles to the end" \
        grep -q "^endstyled after-written \([0-9]*\) of \1$" "$probe_report"
    check "a tab switch to a styled document calls no Lex" \
        test "$(probe_calls tab-switch-styled)" -eq 0
    check "choosing a language calls Lex once, and never again while it writes nothing" \
        test "$(probe_calls language-chosen-stalled)" -eq 1
}

# --- 4. The figures a user feels ------------------------------------------------------------
suite_figures() {
    # The example Python file repeated to 100 KB and 1 MB, opened as plain text and given a language,
    # with Brindle and with the editor's own Python lexer.
    sample=tests/examples/python/inventory.py
    for size in 100K:102400 1M:1048576; do
        label=${size%%:*} bytes=${size#*:}
        : >"$work/files/big-$label.py"
        while (($(stat -c %s "$work/files/big-$label.py") < bytes)); do
            cat "$sample" >>"$work/files/big-$label.py"
        done
        cp "$work/files/big-$label.py" "$work/files/brindle-$label.txt"
        cp "$work/files/big-$label.py" "$work/files/builtin-$label.txt"
    done
    {
        for label in 100K 1M; do
            middle=$(($(wc -l <"$work/files/big-$label.py") / 2))
            for lexer in brindle:treesitter.python builtin:Python; do
                who=${lexer%%:*} language=${lexer#*:}
                path=$(windows_path "$work/files/$who-$label.txt")
                echo "mark"
                echo "time-open open-$label-$who $path $language"
                echo "wait-styled styled-$label-$who 20000"
                echo "wait 300"
                printf '%s\n' "type key-$label-$who $middle 40 total = compute(1, 2)  # typed\\n"
                echo "wait 300"
            done
            echo "time-activate switch-$label-brindle $(windows_path "$work/files/brindle-$label.txt")"
            echo "time-activate switch-$label-builtin $(windows_path "$work/files/builtin-$label.txt")"
            echo "mark"
            echo "activate $(windows_path "$work/files/brindle-$label.txt")"
            echo "wait-styled restyled-$label-brindle 20000"
            echo "dump $(windows_path "$work/out/typed-$label.dump")"
            echo "save-text $(windows_path "$work/out/typed-$label.text")"
        done
        echo "exit"
    } >"$work/figures.script"
    echo "-- figures (milliseconds; per key: insert and paint)"
    run_editor figures
    for label in 100K 1M; do
        "$brindle" dump --lang python "$work/out/typed-$label.text" >"$work/expected/typed-$label.dump"
        compare "typed-$label" "$work/expected/typed-$label.dump" "$work/out/typed-$label.dump"
    done
    awk '$1 == "time" {
            split($2, part, "-"); what = part[1]; size = part[2]; who = part[3]
            if ($3 == "ms") value = sprintf("%.1f", $4)
            else value = sprintf("%.2f median, %.2f p90, %.2f max", $4, $6, $8)
            printf "  %-28s %-8s %-8s %s\n", (what == "open" ? "language chosen → painted" : what == "styled" ? "whole file styled" : what == "restyled" ? "styled after switching back" : what == "key" ? "per key while typing" : "tab switch"), size, who, value
        }' "$work/out/figures.txt"
}

# --- 5. Brindle's commands: Comment/Uncomment, Languages... and the first-line choice ----------
suite_commands() {
    # check_file NAME EXPECTED SEEN: the text the editor holds after a command.
    check_file() {
        if cmp -s "$2" "$3"; then
            echo "  ok    $1"
        else
            echo "  FAIL  $1"
            show_difference "$2" "$3"
            failures=$((failures + 1))
        fi
    }
    local html='<p>x</p>\n<script>\n  let a = 1;\n</script>\n'
    # name, file's extension, its text, the language chosen (- : the editor's own), anchor and
    # caret, the text after the command. Lua is past the few languages the editor's own toggle
    # knows; C keeps the editor's own lexer and gets the editor's own toggle.
    local cases=(
        "script-in-html|html|$html|treesitter.html|22 22|<p>x</p>\n<script>\n  // let a = 1;\n</script>\n"
        "markup-in-html|html|$html|treesitter.html|0 0|<!-- <p>x</p> -->\n<script>\n  let a = 1;\n</script>\n"
        "python-lines|py|def f():\n    return 1\n|treesitter.python|0 20|# def f():\n#     return 1\n"
        "lua-line|lua|x = 1\n|treesitter.lua|0 0|-- x = 1\n"
        "css-block|css|p {}\n|treesitter.css|0 0|/* p {} */\n"
        "editors-own-c|c|int x;\n|-|0 0|// int x;\n"
        # Rust's line comment as the user changed it in the style file (below).
        "users-marker-rust|rs|fn f() {}\n|treesitter.rust|0 0|//~ fn f() {}\n"
    )
    local entry name extension text language selection after
    {
        for entry in "${cases[@]}"; do
            IFS='|' read -r name extension text language selection after <<<"$entry"
            printf -- "$text" >"$work/files/comment-$name.$extension"
            printf -- "$text" >"$work/expected/comment-$name-undone.text"
            printf -- "$after" >"$work/expected/comment-$name.text"
            echo "open $(windows_path "$work/files/comment-$name.$extension")"
            [[ $language == - ]] || echo "lang $language"
            echo "wait 100"
            echo "select $selection"
            echo "plugin-command Comment/Uncomment"
            echo "save-text $(windows_path "$work/out/comment-$name.text")"
            # IDM_EDIT_UNDO: one undo takes the whole toggle back.
            echo "menu 42003"
            echo "save-text $(windows_path "$work/out/comment-$name-undone.text")"
        done
        echo "exit"
    } >"$work/comments.script"
    echo "-- Brindle's commands"
    # A marker the user filled in the style file the editor loaded wins over the pack's. Without
    # a file from an earlier run, the build's copy stands in for the one the first start writes.
    local style_file="$npp/plugins/Config/Brindle.xml"
    [[ -f $style_file ]] || cp "$linux_build/Brindle.xml" "$style_file"
    local rust_entry='\(<Language name="treesitter.rust"[^>]* commentLine="\)'
    sed -i "s|$rust_entry//\"|\1//~\"|" "$style_file"
    grep -q 'name="treesitter.rust".* commentLine="//~"' "$style_file" ||
        { echo "test-notepad: no Rust entry to change in $style_file" >&2; exit 1; }
    run_editor comments
    sed -i "s|$rust_entry//~\"|\1//\"|" "$style_file"
    for entry in "${cases[@]}"; do
        IFS='|' read -r name _ <<<"$entry"
        check_file "comment-$name" "$work/expected/comment-$name.text" "$work/out/comment-$name.text"
        check_file "comment-$name-undone" "$work/expected/comment-$name-undone.text" \
            "$work/out/comment-$name-undone.text"
    done

    # The Languages dialog: tick Lua and Python and the first-line option, OK. Its rows are the
    # pack's languages by name, with the ids 1000 on; the option is 999.
    local config="$npp/plugins/Config"
    cp "$config/Brindle.xml" "$work/Brindle.xml.before"
    rm -f "$config/Brindle.ini"
    local rows=() row lua_row python_row
    mapfile -t rows < <(ls tests/examples | LC_ALL=C sort)
    for row in "${!rows[@]}"; do
        [[ ${rows[$row]} == lua ]] && lua_row=$((1000 + row))
        [[ ${rows[$row]} == python ]] && python_row=$((1000 + row))
    done
    cat >"$work/languages.script" <<SCRIPT
plugin-command-posted Languages
wait 1500
dialog-click $lua_row Brindle languages
dialog-click $python_row Brindle languages
dialog-click 999 Brindle languages
wait 300
dialog-click 1 Brindle languages
wait 500
exit
SCRIPT
    run_editor languages
    local ext_of
    ext_of() { sed -n "s/.*<LexerType name=\"treesitter\.$1\"[^>]* ext=\"\([^\"]*\)\".*/\1/p" "$config/Brindle.xml"; }
    check_ext() { [[ "$(ext_of lua)" == lua && "$(ext_of python)" == "py pyw pyi" && -z "$(ext_of rust)" ]]; }
    if check_ext && grep -qx 'detect-by-first-line=yes' "$config/Brindle.ini" 2>/dev/null; then
        echo "  ok    languages-dialog-writes-user-extensions"
    else
        echo "  FAIL  languages-dialog-writes-user-extensions: lua '$(ext_of lua)'," \
            "python '$(ext_of python)', rust '$(ext_of rust)'"
        failures=$((failures + 1))
    fi
    # After a restart the editor opens those files with Brindle's lexers, and a script without an
    # extension by its first line; Rust, not ticked, keeps the editor's own lexer.
    printf 'x = 1\n' >"$work/files/ticked.lua"
    printf '#!/usr/bin/env python3\nprint(1)\n' >"$work/files/tool"
    printf 'fn main() {}\n' >"$work/files/unticked.rs"
    {
        for file in ticked.lua tool unticked.rs; do
            echo "open $(windows_path "$work/files/$file")"
            echo "wait 200"
            echo "lexer"
        done
        echo "exit"
    } >"$work/restarted.script"
    run_editor restarted
    local seen
    seen=$(grep '^lexer ' "$work/out/restarted.txt" | tr '\n' ' ')
    if [[ "$seen" == "lexer treesitter.lua lexer treesitter.python lexer rust " ]]; then
        echo "  ok    ticked-languages-open-with-brindle-after-a-restart"
    else
        echo "  FAIL  ticked-languages-open-with-brindle-after-a-restart: $seen"
        failures=$((failures + 1))
    fi
    cp "$work/Brindle.xml.before" "$config/Brindle.xml"
    rm -f "$config/Brindle.ini"
}

for suite in ${BRINDLE_NPP_SUITES:-examples modes styles typing probe figures commands}; do
    "suite_$suite"
done

if ((failures > 0)); then
    echo "test-notepad: $failures case(s) failed; the editor's reports are in $work/out" >&2
    exit 1
fi
echo "test-notepad: all cases passed"

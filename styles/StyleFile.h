// The Notepad++ style file of the plug-in (Brindle.xml): written whole from a list of
// languages, completed with the languages a user's file lacks, and switched between the light
// and dark palettes in the entries the user never changed. The build's generator and the
// plug-in both use these functions, so the two write the same file for the same folder.
// Every function works on text; reading and writing the file is the caller's.
#pragma once

#include "styles/QueryStyles.h"
#include "styles/StylePalette.h"

#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// The lexer names of the style file: this prefix and the language name.
inline constexpr std::string_view kStyleFileLexerPrefix = "treesitter.";

// Fields:
//   palette          the colours written for every style.
//   claimExtensions  give each language of the pack its file extensions (never "h", which is
//                    as often C++ as C), so those files open with these lexers instead of the
//                    editor's own. Off by default: installing the plug-in then takes no file
//                    from the built-in lexers.
//   fileTypes        per language, the file types of its metadata (<language>-language.txt);
//                    when claiming, a language listed here claims those of its types that are
//                    extensions (whole names such as ".bashrc" or "Makefile" cannot be claimed
//                    in the editor's "ext"), one not listed the pack's extensions.
//   styles           per language, the styles its lexer type lists (producedStyles of its
//                    queries); a language not listed here lists all fourteen.
struct StyleFileOptions {
    PaletteKind palette = PaletteKind::Light;
    bool claimExtensions = false;
    std::map<std::string, std::vector<std::string>> fileTypes = {};
    std::map<std::string, StyleSet> styles = {};
};

// The whole file for the languages, in the order given: one Language and one LexerType each,
// with the styles of options.styles. Comment markers and the names shown come from the pack's
// table; a language it does not know gets empty markers, for its user to fill in as for any
// language of the editor (styleFileComments reads them back), and its name with a capital. The
// default style takes the theme's colours (colorStyle 0), every other style its foreground only
// (colorStyle 1), so the theme's background shows through. Every style has a fontName and a
// fontSize, empty (the theme's): the editor's Style Configurator offers font, size, bold, italic
// and underline only for a style that has them.
std::string styleFileText(const std::vector<std::string>& languages,
                          const StyleFileOptions& options);

// The file with a Language and a LexerType added for each language that has none, at the end
// of their sections (a missing section is added); in the languages' lexer types already there,
// the styles of options.styles they lack added at the end, and an empty fontName and fontSize
// given to each style that has none. Every other byte stays as it was: the user's fonts,
// colours, comment markers and styles beyond the list are kept. The added lines end as the
// file's do: with CRLF when the file has a CRLF (the editor saves it so), else with LF. The same
// text when nothing is
// missing; nullopt when the text is not well-formed XML with a root NotepadPlus, so that the caller
// leaves such a file alone.
std::optional<std::string> styleFileWithLanguages(std::string_view file,
                                                  const std::vector<std::string>& languages,
                                                  const StyleFileOptions& options);

// A Language entry's comment markers as the file gives them: each attribute's value, its
// references decoded (empty: the language has none of that kind), or nullopt where the entry
// lacks the attribute or its value is not UTF-8 (the file's encoding, and the editor's text's).
struct StyleFileComments {
    std::optional<std::string> line;
    std::optional<std::string> blockStart;
    std::optional<std::string> blockEnd;
    bool operator==(const StyleFileComments&) const = default;
};

using StyleFileCommentMap = std::map<std::string, StyleFileComments, std::less<>>;

// The comment markers (commentLine, commentStart, commentEnd) of the "treesitter." Language
// entries of the file's Languages sections, by language (the lexer name without the prefix); of
// two entries of one name, the first, as for every other reading of the file. nullopt when the
// text is not a style file.
std::optional<StyleFileCommentMap> styleFileComments(std::string_view file);

// The style number a styleID gives: one of the fourteen, written in decimal digits alone;
// nullopt for anything else.
std::optional<int> styleNumberOf(std::string_view styleId);

// One colour of the style file: a lexer's style, its text colour or its background.
struct ColourKey {
    std::string lexerName;
    int style = 0;
    bool background = false;
    auto operator<=>(const ColourKey&) const = default;
};

// One colour attribute of the file (a fgColor or bgColor that holds a colour): its key, its
// colour, where its value lies in the text (between the quotes), and whether the editor applies
// it (the colorStyle bit of the foreground or of the background; both when colorStyle is
// absent).
struct StyleColour {
    ColourKey key;
    Rgb colour = 0;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    bool applied = true;
};

// Every colour of the styles of the "treesitter." lexer types, in the order of the text; a
// style whose styleID is not one of the fourteen is passed over. The one reader of the file's
// colours, for the palette switch here and for the colours kept per mode (ModeColours). nullopt
// when the text is not a style file.
std::optional<std::vector<StyleColour>> styleFileColourSites(std::string_view file);

// One style whose colour a palette switch changed: the lexer, the style number, its new
// foreground and whether the editor applies the foreground (the colorStyle bit 1, on when the
// attribute is absent).
struct RestyledStyle {
    std::string lexerName;
    int style = 0;
    Rgb foreground = 0;
    bool foregroundApplied = true;
};

// The file after a switch to the palette, and the styles whose foreground changed.
struct PaletteSwitch {
    std::string text;
    std::vector<RestyledStyle> restyled;
};

// Switches every style of the "treesitter." lexer types whose colour is still the other
// palette's colour for that style (foreground, and the background) to this palette's; a
// colour the user chose is neither of them and stays. Nothing else changes. nullopt when the
// text is not a style file (as above).
std::optional<PaletteSwitch> styleFileWithPalette(std::string_view file, PaletteKind target);

} // namespace brindle

// A stand-in for the editor, built from the same source for Linux and for Windows: lays out a
// plug-in folder, loads the plug-in library, drives its exports and lexers the way the editor
// does, and writes what came back (names, styles, fold levels) to a dump file. Two dumps of the
// same samples, one per platform, must be equal byte for byte.
//
//   brindle_plugin_host --plugin <library> --grammars <folder> --folder <new plug-in folder>
//                       --samples <root> [--samples <root>...] [--skip-suffix <suffix>...]
//                       --out <dump file>
//
// Samples are the files <root>/<language>/*, lexed with the lexer "treesitter.<language>".
// Exit status: 0 when every call behaved, 1 when the plug-in misbehaved (faults are in the
// dump), 2 when the run could not be set up.
#include "EditorChecks.h"
#include "GrammarFolderChecks.h"
#include "HostDump.h"
#include "PlatformChecks.h"
#include "host/ILexer.h"
#include "host/LexerHandle.h"
#include "host/NppPluginInterface.h"
#include "platform/DynamicLibrary.h"
#include "tools/common/HostDocument.h"
#include "tools/common/PluginExports.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;
using namespace brindle;
using host::Dump;
using tools::HostDocument;
using tools::PluginExports;

namespace {

constexpr std::string_view kLexerPrefix = "treesitter.";
// A folder name that puts the plug-in library more than 260 UTF-16 units deep, so a module
// path cut at the classic Win32 path limit would name the wrong folder.
const std::string kDeepFolder = "plugins-" + std::string(240, 'd') + "/Brindle";
// Room for any lexer name; the editor's own buffer is of this order.
constexpr int kNameBufferLength = 256;
// Documents start with a style byte no lexer writes and a level no fold pass sets, so the dump
// shows every byte left unstyled and every line left without a level.
using tools::kNoLevel;
using tools::kUnstyled;
using tools::kUnwrittenMarks;

struct Options {
    fs::path plugin;
    fs::path grammars;
    fs::path folder;
    std::vector<fs::path> sampleRoots;
    std::vector<std::string> skipSuffixes;
    fs::path out;
};

// Text as printable ASCII for the dump, one line per value: other units are written as \uXXXX
// (UTF-16) or \xNN (bytes).
template <typename Unit> std::string printable(const Unit* text) {
    if (text == nullptr)
        return "(null)";
    std::string out;
    for (; *text != Unit{0}; ++text) {
        const auto unit = static_cast<std::make_unsigned_t<Unit>>(*text);
        if (unit >= 0x20 && unit < 0x7F) {
            out.push_back(static_cast<char>(unit));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, sizeof(Unit) == 1 ? "\\x%02X" : "\\u%04X",
                          static_cast<unsigned>(unit));
            out += escaped;
        }
    }
    return out;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--plugin")
            options.plugin = value;
        else if (flag == "--grammars")
            options.grammars = value;
        else if (flag == "--folder")
            options.folder = value;
        else if (flag == "--samples")
            options.sampleRoots.emplace_back(value);
        else if (flag == "--skip-suffix")
            options.skipSuffixes.emplace_back(value);
        else if (flag == "--out")
            options.out = value;
        else
            return std::nullopt;
    }
    if (argc % 2 == 0 || options.plugin.empty() || options.grammars.empty() ||
        options.folder.empty() || options.out.empty())
        return std::nullopt;
    return options;
}

// Copies the plug-in library and the grammar folder into a fresh plug-in folder, as the
// editor's plug-in installation lays them out. Returns the path of the copied library.
std::optional<fs::path> layOutPluginFolder(const Options& options) {
    std::error_code error;
    const fs::path folder = options.folder / fs::path(kDeepFolder).make_preferred();
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return std::nullopt;
    }
    const fs::path library = folder / options.plugin.filename();
    fs::copy_file(options.plugin, library, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::copy(options.grammars, folder / "TreeSitterGrammars",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "cannot lay out %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return std::nullopt;
    }
    return library;
}

// The start-up calls of the editor's plug-in loader. The About command is not run: it would
// open a modal box.
void startPlugin(const PluginExports& exports, Dump& dump) {
    dump.line("isUnicode " + std::to_string(exports.isUnicode()));
    // Handles that name no window: what the plug-in asks of them is answered by nobody, so it
    // writes no style file (checked after start-up; the fake editor's windows come later).
    NppData windows;
    windows._nppHandle = reinterpret_cast<WindowHandle>(std::uintptr_t{0x1010});
    windows._scintillaMainHandle = reinterpret_cast<WindowHandle>(std::uintptr_t{0x2020});
    windows._scintillaSecondHandle = reinterpret_cast<WindowHandle>(std::uintptr_t{0x3030});
    exports.setInfo(windows);

    int count = -1;
    FuncItem* items = exports.getFuncsArray(&count);
    dump.line("menu items " + std::to_string(count));
    if (items == nullptr) {
        dump.fault("getFuncsArray returned null");
    } else {
        for (int i = 0; i < count; ++i) {
            // The editor hands out command ids and writes them into the plug-in's array.
            items[i]._cmdID = 22000 + i;
            char16_t name[kMenuItemNameLength + 1] = {};
            std::copy_n(items[i]._itemName, kMenuItemNameLength, name);
            dump.line("menu item " + std::to_string(i) + " \"" + printable(name) + "\"" +
                      (items[i]._pFunc != nullptr ? " command" : " no command") +
                      (items[i]._init2Check ? " checked" : "") +
                      (items[i]._pShKey != nullptr ? " shortcut" : ""));
        }
        int again = -1;
        if (exports.getFuncsArray(&again) != items || again != count)
            dump.fault("a second getFuncsArray gave another array");
    }
    dump.line("name \"" + printable(exports.getName()) + "\"");
    // The editor then notifies the plug-in (that it is ready, and so on); the plug-in reads only
    // the code of a notification, so a zeroed block of its size stands in for one it ignores.
    alignas(std::max_align_t) unsigned char notification[256] = {};
    exports.beNotified(reinterpret_cast<SCNotification*>(notification));
    dump.line("notified");
    // WM_USER-range messages of the editor; the plug-in answers every message the same way.
    dump.line("messageProc " + std::to_string(exports.messageProc(0x0400 + 1000, 0, 0)));
}

std::vector<std::string> lexerNames(const PluginExports& exports, Dump& dump) {
    const int count = exports.GetLexerCount();
    dump.line("lexers " + std::to_string(count));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[kNameBufferLength];
        std::fill(std::begin(name), std::end(name), '\x7F');
        exports.GetLexerName(static_cast<unsigned int>(i), name, kNameBufferLength);
        if (std::find(std::begin(name), std::end(name), '\0') == std::end(name)) {
            dump.fault("lexer name " + std::to_string(i) + " not terminated");
            continue;
        }
        names.emplace_back(name);
        dump.line("lexer " + std::to_string(i) + " " + names.back());
    }
    char past[kNameBufferLength] = "x";
    exports.GetLexerName(static_cast<unsigned int>(count), past, kNameBufferLength);
    if (past[0] != '\0')
        dump.fault("a lexer name past the count");
    return names;
}

// The lexer's description of itself, through every slot the editor reads it by.
void describeLexer(ILexer5& lexer, Dump& dump) {
    dump.line("  version " + std::to_string(lexer.Version()));
    dump.line("  name " + printable(lexer.GetName()));
    dump.line("  identifier " + std::to_string(lexer.GetIdentifier()));
    dump.line("  properties \"" + printable(lexer.PropertyNames()) + "\"");
    dump.line("  fold type " + std::to_string(lexer.PropertyType("fold")) + " value \"" +
              printable(lexer.PropertyGet("fold")) + "\" \"" +
              printable(lexer.DescribeProperty("fold")) + "\"");
    dump.line("  word lists \"" + printable(lexer.DescribeWordListSets()) + "\"");
    dump.line("  line ends " + std::to_string(lexer.LineEndTypesSupported()));
    dump.line("  substyle bases \"" + printable(lexer.GetSubStyleBases()) + "\"");
    const int styles = lexer.NamedStyles();
    dump.line("  named styles " + std::to_string(styles));
    for (int style = 0; style < styles; ++style) {
        dump.line("  style " + std::to_string(style) + " " + printable(lexer.NameOfStyle(style)) +
                  " \"" + printable(lexer.TagsOfStyle(style)) + "\" \"" +
                  printable(lexer.DescriptionOfStyle(style)) + "\"");
    }
}

std::vector<fs::path> samplesOf(const Options& options, const fs::path& root,
                                const std::string& language) {
    std::vector<fs::path> files;
    std::error_code error;
    const fs::path folder = root / language;
    if (!fs::is_directory(folder, error))
        return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error))
            continue;
        const std::string name = entry.path().filename().string();
        const bool skipped = std::any_of(
            options.skipSuffixes.begin(), options.skipSuffixes.end(), [&](const std::string& s) {
                return name.size() >= s.size() &&
                       name.compare(name.size() - s.size(), s.size(), s) == 0;
            });
        if (!skipped)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<std::string> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hexByte(unsigned value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
}

// The editor styles and folds a document piece by piece as it scrolls, each piece from a line
// start, with the style before it as the initial style. Every piece must come out as the
// whole-document run did.
void checkInPieces(const PluginExports& exports, const std::string& lexerName,
                   const std::string& label, const std::string& text, const HostDocument& whole,
                   Dump& dump) {
    constexpr Position kPieces = 3;
    HostDocument document(text, kUnwrittenMarks);
    const LexerHandle lexer(exports.CreateLexer(lexerName.c_str()));
    if (lexer == nullptr) {
        dump.fault("CreateLexer(" + lexerName + ") for a sample returned null");
        return;
    }
    const Position lines = document.lineCount();
    for (Position piece = 0; piece < kPieces; ++piece) {
        const Position start = document.LineStart(lines * piece / kPieces);
        const Position end = document.LineStart(lines * (piece + 1) / kPieces);
        const Position stop = piece + 1 == kPieces ? document.Length() : end;
        if (stop <= start)
            continue;
        const int initStyle = start > 0 ? document.StyleAt(start - 1) : 0;
        lexer->Lex(static_cast<PositionU>(start), stop - start, initStyle, &document);
        lexer->Fold(static_cast<PositionU>(start), stop - start, initStyle, &document);
    }

    const auto [styleAt, ignored] =
        std::mismatch(whole.styles().begin(), whole.styles().end(), document.styles().begin());
    if (styleAt != whole.styles().end())
        dump.fault(label + ": styled in pieces, byte " +
                   std::to_string(styleAt - whole.styles().begin()) + " differs");
    const auto [levelAt, unused] =
        std::mismatch(whole.levels().begin(), whole.levels().end(), document.levels().begin());
    if (levelAt != whole.levels().end())
        dump.fault(label + ": folded in pieces, line " +
                   std::to_string(levelAt - whole.levels().begin()) + " differs");
    for (const std::string& fault : document.faults())
        dump.fault(label + " in pieces: " + fault);
}

// One sample through a new lexer, as the editor styles and folds a freshly opened document.
void lexSample(const PluginExports& exports, const std::string& lexerName, const std::string& label,
               const std::string& text, Dump& dump) {
    HostDocument document(text, kUnwrittenMarks);
    dump.line("sample " + label + " bytes " + std::to_string(text.size()) + " lines " +
              std::to_string(document.lineCount()));
    LexerHandle lexer(exports.CreateLexer(lexerName.c_str()));
    if (lexer == nullptr) {
        dump.fault("CreateLexer(" + lexerName + ") for a sample returned null");
        return;
    }
    const Position length = document.Length();
    lexer->Lex(0, length, 0, &document);
    lexer->Fold(0, length, 0, &document);
    lexer.reset();
    checkInPieces(exports, lexerName, label, text, document, dump);

    const std::string& styles = document.styles();
    for (Position line = 0; line < document.lineCount(); ++line) {
        const int level = document.levels()[static_cast<std::size_t>(line)];
        char head[32];
        if (level == kNoLevel)
            std::snprintf(head, sizeof head, "%6lld --------", static_cast<long long>(line));
        else
            std::snprintf(head, sizeof head, "%6lld %08x", static_cast<long long>(line),
                          static_cast<unsigned>(level));
        std::string row = head;
        row += ' ';
        const Position end =
            line + 1 < document.lineCount() ? document.LineStart(line + 1) : length;
        for (Position at = document.LineStart(line); at < end; ++at) {
            const char style = styles[static_cast<std::size_t>(at)];
            row += style == kUnstyled ? "--" : hexByte(static_cast<unsigned char>(style));
        }
        dump.line(row);
    }
    for (const std::string& fault : document.faults())
        dump.fault(label + ": " + fault);
}

void driveLexers(const Options& options, const PluginExports& exports,
                 const std::vector<std::string>& names, Dump& dump) {
    for (const std::string& name : names) {
        dump.line("create " + name);
        {
            const LexerHandle lexer(exports.CreateLexer(name.c_str()));
            if (lexer == nullptr) {
                dump.fault("CreateLexer(" + name + ") returned null for a listed lexer");
                continue;
            }
            describeLexer(*lexer, dump);
        }

        if (name.compare(0, kLexerPrefix.size(), kLexerPrefix) != 0)
            continue;
        const std::string language = name.substr(kLexerPrefix.size());
        for (const fs::path& root : options.sampleRoots) {
            for (const fs::path& sample : samplesOf(options, root, language)) {
                const std::string label =
                    root.filename().string() + "/" + language + "/" + sample.filename().string();
                const std::optional<std::string> text = readBytes(sample);
                if (!text) {
                    dump.fault("cannot read " + label);
                    continue;
                }
                lexSample(exports, name, label, *text, dump);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --plugin <library> --grammars <folder> --folder <folder> "
                     "--samples <root>... [--skip-suffix <suffix>...] --out <dump>\n",
                     argc > 0 ? argv[0] : "brindle_plugin_host");
        return 2;
    }
    const std::optional<fs::path> libraryPath = layOutPluginFolder(*options);
    if (!libraryPath)
        return 2;

    Dump dump;
    {
        platform::LibraryHandle library = platform::loadLibrary(libraryPath->u16string());
        if (!library) {
            std::fprintf(stderr, "cannot load %s\n", libraryPath->string().c_str());
            return 2;
        }
        std::vector<std::string> missing;
        const PluginExports exports = tools::bindPluginExports(library, &missing);
        for (const std::string& name : missing)
            std::fprintf(stderr, "the plug-in does not export %s\n", name.c_str());
        if (!missing.empty())
            return 2;
        startPlugin(exports, dump);
        host::checkNoStyleFileWritten(options->folder, dump);
        const std::vector<std::string> names = lexerNames(exports, dump);
        if (names.empty())
            dump.fault("no lexers: the grammar folder beside the plug-in was not found");
        driveLexers(*options, exports, names, dump);
        host::checkEditorWindows(exports, *libraryPath, names, options->folder, dump);
        // Every lexer is released; unloading the library now ends the catalogue.
    }
    host::checkPlatform(libraryPath->parent_path(), *libraryPath, options->grammars, dump);
    // The probe library is a fixture of the build that made the plug-in.
    host::checkDamagedGrammars(libraryPath->parent_path(), *libraryPath, options->grammars,
                               options->plugin.parent_path() / "fixtures" / "error-mode-probe.dll",
                               dump);

    std::ofstream out(options->out, std::ios::binary | std::ios::trunc);
    const std::string text = dump.text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", options->out.string().c_str());
        return 2;
    }
    if (dump.faults() > 0) {
        std::fprintf(stderr, "%d faults, see %s\n", dump.faults(), options->out.string().c_str());
        return 1;
    }
    return 0;
}

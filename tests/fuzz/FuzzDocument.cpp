// Fuzz target: arbitrary bytes as a document, styled and folded by the pack's python,
// javascript (locals and injections) and html (injections) lexers, whole and in sub-ranges,
// with LF or CRLF line ends, with every call on the document checked. A byte's style and a
// line's fold level depend only on the whole text, so every sub-range must agree with the
// whole document, whether the lexer styled the whole before, styles a fresh text, or starts
// with the sub-range.
//
// Input: one byte of options (language, line ends, fold off), six bytes of cut points, the text.
#include "FuzzSupport.h"

#include "host/LexerHandle.h"
#include "lexer/TreeSitterILexer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace brindle;

namespace {

constexpr const char* kLanguages[] = {"python", "javascript", "html"};
constexpr std::size_t kHeaderSize = 7;

fuzz::PackLookup& lookup() {
    static fuzz::PackLookup pack;
    return pack;
}

using LexerPtr = LexerHandleOf<TreeSitterILexer>;

struct Range {
    Position start;
    Position end;
};

// A sub-range of a text of the given length from two 16-bit cut points.
Range cut(const std::uint8_t* bytes, Position length) {
    Position from = static_cast<Position>((bytes[0] << 8 | bytes[1]) % (length + 1));
    Position to = static_cast<Position>((bytes[2] << 8 | bytes[3]) % (length + 1));
    if (from > to)
        std::swap(from, to);
    return {from, to};
}

void style(ILexer5& lexer, fuzz::CheckingDocument& document, Range range) {
    document.expectStyling(range.start, range.end);
    lexer.Lex(static_cast<PositionU>(range.start), range.end - range.start, 0, &document);
    if (document.Length() > 0)
        document.finishStyling();
}

// Folds the range; when levels are not expected (folding off, or nothing parsed) the lexer
// must not set any.
void fold(ILexer5& lexer, fuzz::CheckingDocument& document, Range range, bool expectLevels) {
    if (expectLevels)
        document.expectFold(document.LineFromPosition(range.start),
                            document.LineFromPosition(range.end));
    lexer.Fold(static_cast<PositionU>(range.start), range.end - range.start, 0, &document);
    if (expectLevels)
        document.finishFold();
}

// The bytes of the range in a document's styles, and the levels of the range's lines.
std::string stylesOf(const fuzz::CheckingDocument& document, Range range) {
    return document.styles().substr(static_cast<std::size_t>(range.start),
                                    static_cast<std::size_t>(range.end - range.start));
}

std::vector<int> levelsOf(const fuzz::CheckingDocument& document, Range range) {
    const auto first = static_cast<std::size_t>(document.LineFromPosition(range.start));
    const auto last = static_cast<std::size_t>(document.LineFromPosition(range.end));
    return {document.levels().begin() + static_cast<std::ptrdiff_t>(first),
            document.levels().begin() + static_cast<std::ptrdiff_t>(last) + 1};
}

std::string withCrlf(const std::string& text) {
    std::string converted;
    converted.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n')
            converted.push_back('\r');
        converted.push_back(c);
    }
    return converted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize)
        return 0;
    const std::uint8_t options = data[0];
    const Grammar* grammar = lookup().getGrammar(kLanguages[options % 3]);
    fuzz::require(grammar != nullptr, "the pack's grammars load");
    std::string text(reinterpret_cast<const char*>(data + kHeaderSize), size - kHeaderSize);
    if (options & 0x10)
        text = withCrlf(text);
    const bool foldOff = (options & 0x20) != 0;

    fuzz::CheckingDocument whole(text);
    const Position length = whole.Length();
    const Range all{0, length};
    const Range first = cut(data + 1, length);
    // The second cut reuses the first's low bytes: ranges that share an end are common.
    const Range second = cut(data + 3, length);

    // Whole document, then sub-ranges on the same lexer (the text is unchanged).
    LexerPtr lexer(new TreeSitterILexer(grammar, &lookup()));
    if (foldOff)
        lexer->PropertySet("fold", "0");
    const bool parsed = length > 0 && !foldOff;
    style(*lexer, whole, all);
    fold(*lexer, whole, all, parsed);
    const std::string wholeStyles = whole.styles();
    const std::vector<int> wholeLevels = whole.levels();
    for (const Range range : {first, second}) {
        style(*lexer, whole, range);
        fold(*lexer, whole, range, parsed);
        fuzz::require(whole.styles() == wholeStyles, "a sub-range styles as the whole does");
        fuzz::require(whole.levels() == wholeLevels, "a sub-range folds as the whole does");
    }

    // A fresh lexer that only ever sees the sub-range.
    {
        fuzz::CheckingDocument part(text);
        LexerPtr fresh(new TreeSitterILexer(grammar, &lookup()));
        if (foldOff)
            fresh->PropertySet("fold", "0");
        style(*fresh, part, first);
        fold(*fresh, part, first, parsed);
        fuzz::require(stylesOf(part, first) == stylesOf(whole, first),
                      "a first Lex of a sub-range styles as the whole does");
        if (parsed)
            fuzz::require(levelsOf(part, first) == levelsOf(whole, first),
                          "a first Fold of a sub-range folds as the whole does");
    }

    // An edit as the editor restyles it: a lexer that styled and folded the text whole is
    // handed the text without the bytes of the second range, in a document that still holds
    // the old styles and levels before the edited line, and is asked from that line on. What
    // the edit changed before the line it must repaint: the document then holds what a fresh
    // lexer gives for the new text.
    const Range removed = second;
    if (removed.end > removed.start && removed.end - removed.start < length) {
        std::string edited = text;
        edited.erase(static_cast<std::size_t>(removed.start),
                     static_cast<std::size_t>(removed.end - removed.start));
        LexerPtr editing(new TreeSitterILexer(grammar, &lookup()));
        LexerPtr fresh(new TreeSitterILexer(grammar, &lookup()));
        if (foldOff) {
            editing->PropertySet("fold", "0");
            fresh->PropertySet("fold", "0");
        }
        fuzz::CheckingDocument before(text);
        style(*editing, before, all);
        fold(*editing, before, all, parsed);

        fuzz::CheckingDocument resumed(edited);
        const Position editedLine = resumed.LineFromPosition(removed.start);
        const Position from = resumed.LineStart(editedLine);
        resumed.tools::HostDocument::StartStyling(0);
        resumed.tools::HostDocument::SetStyles(from, before.styles().data());
        for (Position line = 0; line < editedLine; ++line)
            resumed.tools::HostDocument::SetLevel(line,
                                                  before.levels()[static_cast<std::size_t>(line)]);
        const Range rest{from, resumed.Length()};
        style(*editing, resumed, rest);
        fold(*editing, resumed, rest, !foldOff);

        fuzz::CheckingDocument reference(edited);
        style(*fresh, reference, Range{0, reference.Length()});
        fold(*fresh, reference, Range{0, reference.Length()}, !foldOff);
        fuzz::require(resumed.styles() == reference.styles(),
                      "an edit repaints what it restyled before the edited line");
        if (!foldOff)
            fuzz::require(resumed.levels() == reference.levels(),
                          "an edit refolds what it changed above the edited line");
    }

    // An edit: the same lexer on the text cut short at the second range's end must give what
    // a fresh lexer gives for that text. (An empty text is not styled at all, and the lexer
    // keeps the tree of the last one.)
    if (second.end > 0) {
        const std::string edited = text.substr(0, static_cast<std::size_t>(second.end));
        fuzz::CheckingDocument after(edited);
        fuzz::CheckingDocument reference(edited);
        LexerPtr fresh(new TreeSitterILexer(grammar, &lookup()));
        if (foldOff)
            fresh->PropertySet("fold", "0");
        const Range editedAll{0, after.Length()};
        const bool editedParsed = !foldOff;
        style(*lexer, after, editedAll);
        fold(*lexer, after, editedAll, editedParsed);
        style(*fresh, reference, editedAll);
        fold(*fresh, reference, editedAll, editedParsed);
        fuzz::require(after.styles() == reference.styles(), "an edited text styles afresh");
        fuzz::require(after.levels() == reference.levels(), "an edited text folds afresh");
    }
    return 0;
}

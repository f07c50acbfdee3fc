// Fuzz target: arbitrary bytes as a document, styled and folded by the pack's python, javascript
// (locals and injections) and html (injections) lexers, whole and in sub-ranges, with every call
// on the document checked.
#include "FuzzSupport.h"

#include "lexer/TreeSitterILexer.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace brindle;

namespace {

constexpr const char* kLanguages[] = {"python", "javascript", "html"};

fuzz::PackLookup& lookup() {
    static fuzz::PackLookup pack;
    return pack;
}

void styleAndFold(ILexer5& lexer, fuzz::CheckingDocument& document, Position start, Position end) {
    document.expectStyling(start, end);
    lexer.Lex(static_cast<PositionU>(start), end - start, 0, &document);
    if (document.Length() > 0)
        document.finishStyling();
    const Position firstLine = document.LineFromPosition(start);
    const Position lastLine = document.LineFromPosition(end);
    document.expectFold(firstLine, lastLine);
    lexer.Fold(static_cast<PositionU>(start), end - start, 0, &document);
    if (document.Length() > 0)
        document.finishFold();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const Grammar* grammar = lookup().getGrammar(kLanguages[data[0] % 3]);
    fuzz::require(grammar != nullptr, "the pack's grammars load");
    const std::uint32_t cutA = static_cast<std::uint32_t>(data[1] << 8 | data[2]);
    const std::uint32_t cutB = static_cast<std::uint32_t>(data[3] << 8 | data[4]);
    fuzz::CheckingDocument document(std::string(reinterpret_cast<const char*>(data + 5), size - 5));

    auto* lexer = new TreeSitterILexer(grammar, &lookup());
    const Position length = document.Length();
    styleAndFold(*lexer, document, 0, length);
    if (length > 0) {
        Position from = static_cast<Position>(cutA % (length + 1));
        Position to = static_cast<Position>(cutB % (length + 1));
        if (from > to)
            std::swap(from, to);
        styleAndFold(*lexer, document, from, to);
    }
    lexer->Release();
    return 0;
}

// Fuzz target: the lexer-provider exports with arbitrary lexer names for CreateLexer and
// arbitrary index / buffer length pairs for GetLexerName (within the buffer this target owns).
// The grammar folder beside this program is the pack's, as beside the plug-in library.
#include "FuzzSupport.h"

#include "host/ILexer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace brindle;

extern "C" int GetLexerCount();
extern "C" void GetLexerName(unsigned int index, char* name, int length);
extern "C" ILexer5* CreateLexer(const char* name);

namespace {

std::uint32_t read32(const std::uint8_t* data) {
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

void lexerName(const std::uint8_t* data) {
    constexpr int kBufferSize = 64;
    // Guard bytes on both sides of the region the export may write.
    std::vector<char> buffer(kBufferSize + 16, '\x5A');
    const std::uint32_t index = read32(data);
    int length = static_cast<int>(read32(data + 4));
    if (length > kBufferSize)
        length = kBufferSize - (length % 8); // stay within the buffer we own
    GetLexerName(index, buffer.data() + 8, length);
    for (int i = 0; i < 8; ++i)
        fuzz::require(buffer[i] == '\x5A', "nothing written before the buffer");
    for (std::size_t i = 8 + kBufferSize; i < buffer.size(); ++i)
        fuzz::require(buffer[i] == '\x5A', "nothing written after the buffer");
    if (length > 0) {
        const char* written = buffer.data() + 8;
        fuzz::require(std::memchr(written, '\0', static_cast<std::size_t>(length)) != nullptr,
                      "the name is NUL-terminated within the length");
    } else {
        fuzz::require(buffer[8] == '\x5A', "nothing written for a length of 0 or less");
    }
}

void createLexer(const std::uint8_t* data, std::size_t size, bool prefixed) {
    std::string name = prefixed ? "treesitter." : "";
    name.append(reinterpret_cast<const char*>(data), size);
    ILexer5* lexer = CreateLexer(name.c_str());
    if (lexer == nullptr)
        return;
    fuzz::require(std::strncmp(lexer->GetName(), "treesitter.", 11) == 0, "lexer name prefix");
    fuzz::CheckingDocument document("x = [1, 2]\n");
    document.expectStyling(0, document.Length());
    lexer->Lex(0, document.Length(), 0, &document);
    lexer->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int count = GetLexerCount();
    fuzz::require(count > 0, "the pack's grammars are listed");
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0:
        if (size >= 9)
            lexerName(data + 1);
        break;
    case 1:
        createLexer(data + 1, size - 1, true);
        break;
    default:
        createLexer(data + 1, size - 1, false);
        break;
    }
    return 0;
}

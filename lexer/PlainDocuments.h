// The documents the lexer showed plain because their parse went past its limit: the last few,
// process-wide, so that the Grammar status command can say why a file has no colours.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brindle {

// One document shown plain: its language and why.
struct PlainDocument {
    std::string language;
    std::string reason;
};

// Remembers that a document of the language was shown plain, for the reason given; only the
// last kPlainDocumentsKept are kept. Safe from any thread; never throws.
void recordPlainDocument(const std::string& language, const std::string& reason) noexcept;

// The documents remembered, oldest first.
std::vector<PlainDocument> plainDocuments();

inline constexpr std::size_t kPlainDocumentsKept = 8;

} // namespace brindle

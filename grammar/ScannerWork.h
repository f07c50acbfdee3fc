// The work of a grammar's external scanner that the runtime's progress reports do not show:
// before every token the runtime lexes with the scanner, it hands the scanner back the state it
// serialized after the last such token, and a scanner's deserialize costs what that state holds
// (HTML's rebuilds its whole stack of open elements, a push for each of them). A text of many
// unclosed elements made one parse of a few thousand reports take a quarter of a minute. A
// counted language is a copy of the grammar's language whose scanner counts the bytes of every
// state it is handed, so that the parse's bounds can see that work.
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <memory>

namespace brindle {

// A copy of a language whose external scanner's deserialize counts every state it is handed to
// the count open on the calling thread (ScannerStateCount), then calls the grammar's own.
// Everything else is the grammar's: the copy holds the same tables and functions, so that parses
// and queries over it give what the language gives. Only a few hundred counted copies can be alive
// at once (each needs a function of its own); past them, and for a language without an external
// scanner, language() is the grammar's own language. The copy refers to the grammar library's
// tables: it must go before that library is unloaded.
class CountedLanguage {
public:
    explicit CountedLanguage(const TSLanguage* language);
    CountedLanguage(const CountedLanguage&) = delete;
    CountedLanguage& operator=(const CountedLanguage&) = delete;
    ~CountedLanguage();

    const TSLanguage* language() const { return counted ? counted.get() : original_; }
    // Whether the scanner's work is counted.
    bool counts() const { return counted != nullptr; }
    // The grammar's own language, as given.
    const TSLanguage* original() const { return original_; }

private:
    struct CopyDeleter {
        void operator()(TSLanguage* copy) const;
    };
    const TSLanguage* original_;
    std::unique_ptr<TSLanguage, CopyDeleter> counted;
    std::size_t slot = 0;
};

// Each state handed to a scanner counts a unit per kStateBytesPerUnit of its bytes, rounded up
// (none for an empty state): restoring a byte of state costs a scanner about a fifth of what
// lexing a byte of text costs the runtime (HTML's, some 10 ns a byte of its stack of open
// elements), so that a unit weighs about what a byte of text read weighs.
inline constexpr std::uint64_t kStateBytesPerUnit = 4;
// A state this long fills what the runtime keeps of a state (1 KB) but for a few bytes: its
// scanner may hold more than it could write (HTML's keeps the count of its open elements, up to
// 65 535, and writes as many as fit), and restoring it costs what it holds. It counts as
// kFullStateUnits, as if it held some sixty times what it says.
inline constexpr std::uint64_t kFullState = 1016;
inline constexpr std::uint64_t kFullStateUnits = 16384;
inline constexpr std::uint64_t stateUnits(std::uint64_t bytes) {
    return bytes >= kFullState ? kFullStateUnits
                               : (bytes + kStateBytesPerUnit - 1) / kStateBytesPerUnit;
}

// While it lives, the scanner states handed to counted languages on this thread are counted to
// `units`. Counts nest: an inner one counts until it ends, then the outer one again.
class ScannerStateCount {
public:
    explicit ScannerStateCount(std::uint64_t& units);
    ScannerStateCount(const ScannerStateCount&) = delete;
    ScannerStateCount& operator=(const ScannerStateCount&) = delete;
    ~ScannerStateCount();

private:
    std::uint64_t* previous;
};

} // namespace brindle

// Document states that outlive their lexer: the editor makes a new lexer for a document each
// time its tab is activated, and the new lexer finds the old one's work here by the text.
#pragma once

#include "lexer/DocumentState.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>

namespace brindle {

struct Grammar;

// A bounded set of document states no lexer holds, least recently released out first. Each
// state belongs either to one lexer or to the cache, never to two owners, so a lexer released
// in any order never disturbs another's state.
class DocumentCache {
public:
    // The editor releases the lexer of every tab it leaves, so the cache holds the states of
    // all open documents but the shown ones. Going round the tabs in turn always wants next the
    // state released longest ago: with fewer places than open tabs, every switch would miss and
    // parse its document afresh. Small documents' states are small, and the byte budget bounds
    // the whole: it holds the states of two 10 MB documents (some 45 bytes a byte each).
    static constexpr std::size_t kMaxDocuments = 64;
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 30;

    explicit DocumentCache(std::size_t maxDocuments = kMaxDocuments,
                           std::size_t maxBytes = kMaxBytes);
    DocumentCache(const DocumentCache&) = delete;
    DocumentCache& operator=(const DocumentCache&) = delete;

    // Keeps the state of a released lexer as the most recently used one, under the text of its
    // unfinished parse if it has one, else that of its results; states with neither are
    // dropped. The least recently used go while more than maxDocuments are
    // kept or they hold more than maxBytes (a single state above maxBytes is not kept).
    void put(std::unique_ptr<DocumentState> state);

    // Takes out the state of the grammar that holds exactly these bytes: found by length and a
    // hash of the text, then compared in full. Failing that, the state of the grammar whose text
    // shares the most with these bytes at its start and end, when that is at least half of
    // them (the document was edited while no lexer held it, and an incremental pass brings the
    // state up to date). Null when there is none.
    std::unique_ptr<DocumentState> take(const Grammar* grammar, std::string_view text);

    std::size_t size() const;
    std::size_t bytes() const;
    void clear();

private:
    struct Entry {
        std::unique_ptr<DocumentState> state;
        std::size_t hash;
        std::size_t bytes;
    };

    std::size_t maxDocuments_;
    std::size_t maxBytes_;
    mutable std::mutex mutex_;
    std::list<Entry> entries_; // least recently used first
    std::size_t bytes_ = 0;
};

} // namespace brindle

// The cache of document states between lexers.
#include "lexer/DocumentCache.h"

#include "lexer/passes/ByteRange.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace brindle {

namespace {

std::size_t hashOf(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

// The text a state is found by: that of its unfinished parse, the last the editor showed, when
// there is one (a long document whose parse goes on in slices, left before it was done), else
// that of its results.
std::string_view keyOf(const DocumentState& state) {
    const std::string_view pending = state.pendingText();
    return pending.empty() ? state.text() : pending;
}

} // namespace

DocumentCache::DocumentCache(std::size_t maxDocuments, std::size_t maxBytes)
    : maxDocuments_(maxDocuments), maxBytes_(maxBytes) {}

void DocumentCache::put(std::unique_ptr<DocumentState> state) {
    if (!state || keyOf(*state).empty())
        return;
    const std::size_t stateBytes = state->approximateBytes();
    const std::size_t hash = hashOf(keyOf(*state));
    // States go outside the lock: a state that is dropped frees its trees there.
    std::list<Entry> dropped;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back({std::move(state), hash, stateBytes});
        bytes_ += stateBytes;
        while (!entries_.empty() && (entries_.size() > maxDocuments_ || bytes_ > maxBytes_)) {
            bytes_ -= entries_.front().bytes;
            dropped.splice(dropped.end(), entries_, entries_.begin());
        }
    }
}

std::unique_ptr<DocumentState> DocumentCache::take(const Grammar* grammar, std::string_view text) {
    if (text.empty())
        return nullptr;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.empty())
        return nullptr;
    const std::size_t hash = hashOf(text);
    // The same text first, by its hash: the common case (a tab coming back) compares no other
    // state's bytes.
    auto best = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.hash == hash && entry.state->documentGrammar() == grammar &&
               keyOf(*entry.state) == text;
    });
    if (best == entries_.end()) {
        std::size_t bestShared = 0;
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->state->documentGrammar() != grammar)
                continue;
            const TextEdit edit = findEdit(keyOf(*entry->state), text);
            const std::size_t shared = text.size() - (edit.newEnd - edit.start);
            if (shared > bestShared) {
                best = entry;
                bestShared = shared;
            }
        }
        if (best == entries_.end() || bestShared * 2 < text.size())
            return nullptr;
    }
    std::unique_ptr<DocumentState> state = std::move(best->state);
    bytes_ -= best->bytes;
    entries_.erase(best);
    return state;
}

std::size_t DocumentCache::size() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

std::size_t DocumentCache::bytes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

void DocumentCache::clear() {
    // Declared before the lock, so it is destroyed after the unlock and the states are freed
    // outside it.
    std::list<Entry> dropped;
    const std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(entries_);
    bytes_ = 0;
}

} // namespace brindle

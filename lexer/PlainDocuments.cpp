// The process-wide record of documents shown plain.
#include "lexer/PlainDocuments.h"

#include <deque>
#include <mutex>

namespace brindle {

namespace {

std::mutex plainMutex;
std::deque<PlainDocument>& plainList() {
    static std::deque<PlainDocument> list;
    return list;
}

} // namespace

void recordPlainDocument(const std::string& language, const std::string& reason) noexcept {
    try {
        const std::lock_guard<std::mutex> lock(plainMutex);
        std::deque<PlainDocument>& list = plainList();
        list.push_back({language, reason});
        while (list.size() > kPlainDocumentsKept)
            list.pop_front();
    } catch (...) {
        // Out of memory: the record is only for telling the user, and goes.
    }
}

std::vector<PlainDocument> plainDocuments() {
    const std::lock_guard<std::mutex> lock(plainMutex);
    return {plainList().begin(), plainList().end()};
}

} // namespace brindle

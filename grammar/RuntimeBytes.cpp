// The counting layer over the runtime's allocator.
#include "grammar/RuntimeBytes.h"

#include "platform/HeapBlockSize.h"

#include <tree_sitter/api.h>

#include <cstdint>
#include <mutex>

extern "C" {
// The runtime's allocator of the moment, as ts_set_allocator left it.
extern void* (*ts_current_malloc)(std::size_t size);
extern void* (*ts_current_calloc)(std::size_t count, std::size_t size);
extern void* (*ts_current_realloc)(void* block, std::size_t size);
extern void (*ts_current_free)(void* block);
}

namespace brindle {

namespace {

thread_local RuntimeBytes* current = nullptr;
// Where freed blocks wait, while a DeferredFrees lives on this thread.
thread_local DeferredFrees* deferring = nullptr;

// What the heap keeps beside each block for itself (a word of size and flags in the C
// library's heaps): the runtime makes many small blocks, so this is a real part of its bytes.
constexpr std::size_t kBlockOverhead = sizeof(void*);

// The allocator the layer hands on to, read once when it is installed.
void* (*nextMalloc)(std::size_t) = nullptr;
void* (*nextCalloc)(std::size_t, std::size_t) = nullptr;
void* (*nextRealloc)(void*, std::size_t) = nullptr;
void (*nextFree)(void*) = nullptr;

} // namespace

struct RuntimeBytesCounter {
    static std::size_t sizeOf(void* block) {
        return block != nullptr ? platform::heapBlockSize(block) + kBlockOverhead : 0;
    }
    static void add(void* block) {
        if (RuntimeBytes* account = current; account != nullptr && block != nullptr)
            account->bytes.fetch_add(static_cast<std::int64_t>(sizeOf(block)),
                                     std::memory_order_relaxed);
    }
    static void asked(std::size_t size) {
        if (RuntimeBytes* account = current; account != nullptr)
            account->made_.fetch_add(size, std::memory_order_relaxed);
    }
    static void take(std::size_t size) {
        if (RuntimeBytes* account = current; account != nullptr && size != 0)
            account->bytes.fetch_sub(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    }

    static void* countedMalloc(std::size_t size) {
        asked(size);
        void* block = nextMalloc(size);
        add(block);
        return block;
    }
    static void* countedCalloc(std::size_t count, std::size_t size) {
        asked(count * size);
        void* block = nextCalloc(count, size);
        add(block);
        return block;
    }
    static void* countedRealloc(void* block, std::size_t size) {
        asked(size);
        const std::size_t old = current != nullptr ? sizeOf(block) : 0;
        void* moved = nextRealloc(block, size);
        // A failed realloc leaves the block as it was; one to 0 bytes may have freed it.
        if (moved != nullptr) {
            take(old);
            add(moved);
        } else if (size == 0) {
            take(old);
        }
        return moved;
    }
    static void countedFree(void* block) {
        if (block != nullptr && current != nullptr && deferring != nullptr &&
            current == deferring->account && deferring->blocks.size() < DeferredFrees::kMaxBlocks) {
            try {
                deferring->blocks.push_back(block);
                return;
            } catch (...) {
                // No room to wait: freed now.
            }
        }
        if (current != nullptr)
            take(sizeOf(block));
        nextFree(block);
    }
};

RuntimeBytes::RuntimeBytes() {
    installRuntimeByteCounting();
}

RuntimeBytes::~RuntimeBytes() {
    releaseDeferred(SIZE_MAX);
}

bool RuntimeBytes::releaseDeferred(std::size_t blocks) {
    const std::lock_guard lock(deferredMutex);
    const std::size_t waiting = deferred.size() - deferredFrom;
    const std::size_t end = waiting > blocks ? deferredFrom + blocks : deferred.size();
    for (std::size_t index = deferredFrom; index < end; ++index) {
        bytes.fetch_sub(static_cast<std::int64_t>(RuntimeBytesCounter::sizeOf(deferred[index])),
                        std::memory_order_relaxed);
        nextFree(deferred[index]);
    }
    deferredFrom = end;
    if (deferredFrom < deferred.size())
        return true;
    std::vector<void*>().swap(deferred);
    deferredFrom = 0;
    return false;
}

std::size_t RuntimeBytes::deferredBlocks() const {
    const std::lock_guard lock(deferredMutex);
    return deferred.size() - deferredFrom;
}

DeferredFrees::DeferredFrees(RuntimeBytes& owner) : account(&owner), previous(deferring) {
    deferring = this;
}

// The blocks join the account's, for whichever thread releases them.
DeferredFrees::~DeferredFrees() {
    deferring = previous;
    if (blocks.empty())
        return;
    const std::lock_guard lock(account->deferredMutex);
    try {
        account->deferred.insert(account->deferred.end(), blocks.begin(), blocks.end());
        return;
    } catch (...) {
        // No room for them in the account: freed now.
    }
    for (void* block : blocks) {
        account->bytes.fetch_sub(static_cast<std::int64_t>(RuntimeBytesCounter::sizeOf(block)),
                                 std::memory_order_relaxed);
        nextFree(block);
    }
}

std::size_t RuntimeBytes::held() const {
    const std::int64_t now = bytes.load(std::memory_order_relaxed);
    return now > 0 ? static_cast<std::size_t>(now) : 0;
}

RuntimeBytesScope::RuntimeBytesScope(RuntimeBytes& account) : previous(current) {
    current = &account;
}

RuntimeBytesScope::~RuntimeBytesScope() {
    current = previous;
}

void installRuntimeByteCounting() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        nextMalloc = ts_current_malloc;
        nextCalloc = ts_current_calloc;
        nextRealloc = ts_current_realloc;
        nextFree = ts_current_free;
        ts_set_allocator(RuntimeBytesCounter::countedMalloc, RuntimeBytesCounter::countedCalloc,
                         RuntimeBytesCounter::countedRealloc, RuntimeBytesCounter::countedFree);
    });
}

} // namespace brindle

// What the Tree-sitter runtime holds for one owner (a document's trees, parsers and cursors),
// counted by the allocator: a tree's real size varies with its grammar and its text (hidden
// nodes, children arrays, the parser's stacks), so no figure per node describes it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace brindle {

// The runtime bytes of one owner. While a RuntimeBytesScope of the account is open on a
// thread, every block the runtime makes, grows or frees on that thread moves the figure by the
// block's size. Blocks made under one account are expected to be freed under the same one or
// under none (an owner's objects are used only by its own calls, and by the thread that frees
// the trees handed over with the account: see TreeRelease); what is freed outside any
// scope is left counted, so the figure errs high, never low, and goes when the account goes.
class RuntimeBytes {
public:
    // Installs the counting allocator, once per process (installRuntimeByteCounting).
    RuntimeBytes();
    RuntimeBytes(const RuntimeBytes&) = delete;
    RuntimeBytes& operator=(const RuntimeBytes&) = delete;

    // Frees the blocks whose freeing waits (see DeferredFrees).
    ~RuntimeBytes();

    // Bytes counted and not freed; 0 when frees outweighed (a block made before counting began).
    // Blocks whose freeing waits count until they are freed.
    std::size_t held() const;

    // Bytes the runtime asked for under this account so far, every block made or grown counted
    // at the size asked (a grown block at its new size), whatever was freed since: a figure of
    // the runtime's work that its progress reports miss (see DocumentState's kSliceMadeBytes).
    // It depends on the sizes asked alone, not on the heap that serves them.
    std::uint64_t made() const { return made_.load(std::memory_order_relaxed); }

    // Frees up to `blocks` of the blocks whose freeing waits, the oldest first, counted to this
    // account; returns whether any still wait.
    bool releaseDeferred(std::size_t blocks);
    std::size_t deferredBlocks() const;

private:
    friend class RuntimeBytesScope;
    friend class DeferredFrees;
    friend struct RuntimeBytesCounter;
    std::atomic<std::int64_t> bytes{0};
    std::atomic<std::uint64_t> made_{0};
    // Blocks whose freeing waits; those before deferredFrom are freed already. A DeferredFrees
    // on another thread (the one that frees trees) hands its blocks over under the lock.
    mutable std::mutex deferredMutex;
    std::vector<void*> deferred;
    std::size_t deferredFrom = 0;
};

// While one lives on a thread, the blocks the runtime frees there in a scope of the account
// wait, up to kMaxBlocks of them (later ones are freed at once), and join the account's when it
// ends, until releaseDeferred frees them: the heap's work of freeing a tree that shares no node
// with another (a few milliseconds a megabyte) can then go to later calls of the thread that
// parses, whose next trees reuse the blocks (blocks a thread of its own gave back to the heap
// make the next parse slower by as much again: their memory was last written by that thread).
class DeferredFrees {
public:
    static constexpr std::size_t kMaxBlocks = std::size_t{1} << 20;
    explicit DeferredFrees(RuntimeBytes& owner);
    DeferredFrees(const DeferredFrees&) = delete;
    DeferredFrees& operator=(const DeferredFrees&) = delete;
    ~DeferredFrees();

private:
    friend struct RuntimeBytesCounter;
    RuntimeBytes* account;
    DeferredFrees* previous;
    std::vector<void*> blocks;
};

// Counts the runtime's allocations on this thread to the account while it lives. Scopes nest:
// the inner account counts until it ends, then the outer one again.
class RuntimeBytesScope {
public:
    explicit RuntimeBytesScope(RuntimeBytes& account);
    RuntimeBytesScope(const RuntimeBytesScope&) = delete;
    RuntimeBytesScope& operator=(const RuntimeBytesScope&) = delete;
    ~RuntimeBytesScope();

private:
    RuntimeBytes* previous;
};

// Puts a counting layer over the runtime's allocator of the moment (ts_set_allocator), once;
// later calls do nothing. The layer hands every call on to that allocator, so one a host or a
// test installed first still sees every block; it sizes blocks as the C library's heap does,
// which holds for the runtime's own allocator and for any that hands out malloc's blocks.
// Call it before threads use the runtime: the allocator is process-wide.
void installRuntimeByteCounting();

} // namespace brindle

// The release thread: one for the module, started with the first tree handed over. Where the
// platform keeps the module loaded until the process ends (Win32: the host freeing the plug-in
// never unmaps the code the thread runs), the thread is never stopped; elsewhere it is stopped,
// once it has freed what it was handed, when the module is unloaded, and a later load of the
// module starts a thread of its own.
#include "grammar/TreeRelease.h"

#include "platform/ModulePath.h"

#include <tree_sitter/api.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace brindle {

namespace {

struct Release {
    TSTree* tree;
    std::shared_ptr<RuntimeBytes> account;
};

class ReleaseThread {
public:
    ReleaseThread() = default;
    ReleaseThread(const ReleaseThread&) = delete;
    ReleaseThread& operator=(const ReleaseThread&) = delete;
    ~ReleaseThread() { stop(); }

    // Queues the release; false when there is no thread to do it.
    bool hand(TSTree* tree, std::shared_ptr<RuntimeBytes>& account) {
        std::unique_lock lock(mutex);
        if (stopping || (!started && !start()))
            return false;
        releases.push_back(Release{tree, account});
        lock.unlock();
        queued.notify_one();
        return true;
    }

    // Frees what was handed over and ends the thread, unless it outlives the module.
    void stop() {
        std::unique_lock lock(mutex);
        if (!started || pinned || stopping)
            return;
        stopping = true;
        lock.unlock();
        queued.notify_all();
        if (worker.joinable())
            worker.join();
    }

    // Waits until no release of `account` (of any, when null) is queued or under way.
    void await(const RuntimeBytes* account) {
        std::unique_lock lock(mutex);
        freed.wait(lock, [&] { return !pendingFor(account); });
    }

    // Waits at most `limit` for the releases of `account`; returns whether some are still queued
    // or under way.
    bool pending(const RuntimeBytes& account, std::chrono::microseconds limit) {
        std::unique_lock lock(mutex);
        return !freed.wait_for(lock, limit, [&] { return !pendingFor(&account); });
    }

private:
    // Called with the lock held.
    bool pendingFor(const RuntimeBytes* account) const {
        if (account == nullptr)
            return freeing != nullptr || !releases.empty();
        return freeing == account ||
               std::any_of(releases.begin(), releases.end(), [&](const Release& release) {
                   return release.account.get() == account;
               });
    }

    // Called with the lock held.
    bool start() {
        if (failed)
            return false;
        try {
            pinned = platform::keepLoadedUntilExit(platform::currentModule());
            worker = std::thread(&ReleaseThread::run, this);
            if (pinned)
                worker.detach();
            started = true;
        } catch (...) {
            failed = true;
        }
        return started;
    }

    void run() {
        for (;;) {
            std::unique_lock lock(mutex);
            queued.wait(lock, [&] { return !releases.empty() || stopping; });
            if (releases.empty())
                return;
            Release release = std::move(releases.front());
            releases.pop_front();
            freeing = release.account.get();
            lock.unlock();
            {
                const RuntimeBytesScope counting(*release.account);
                const DeferredFrees deferring(*release.account);
                ts_tree_delete(release.tree);
            }
            lock.lock();
            freeing = nullptr;
            // The account may go as soon as its last release is counted.
            release.account.reset();
            lock.unlock();
            freed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable freed;
    std::deque<Release> releases;
    // The account of the release under way, if any.
    const RuntimeBytes* freeing = nullptr;
    std::thread worker;
    bool started = false;
    bool failed = false;
    bool pinned = false;
    bool stopping = false;
};

// Made with the first tree handed over; when the module is unloaded it stops the thread
// first, where the thread does not outlive the module.
ReleaseThread& releaseThread() {
    static ReleaseThread thread;
    return thread;
}

} // namespace

void releaseTree(TreePtr tree, std::shared_ptr<RuntimeBytes> account) noexcept {
    if (!tree)
        return;
    try {
        if (account && releaseThread().hand(tree.get(), account)) {
            static_cast<void>(tree.release());
            return;
        }
    } catch (...) {
        // The queue could not grow: the tree is freed here instead.
    }
    if (account) {
        const RuntimeBytesScope counting(*account);
        tree.reset();
    }
}

void awaitTreeReleases(const RuntimeBytes& account) noexcept {
    try {
        releaseThread().await(&account);
    } catch (...) {
        // A wait that cannot be made leaves the figure high, never low.
    }
}

bool treeReleasesPending(const RuntimeBytes& account, std::chrono::microseconds wait) noexcept {
    try {
        return releaseThread().pending(account, wait);
    } catch (...) {
        return false;
    }
}

void awaitAllTreeReleases() noexcept {
    try {
        releaseThread().await(nullptr);
    } catch (...) {
    }
}

} // namespace brindle

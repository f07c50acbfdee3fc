// Freeing trees away from the editor's thread. The runtime frees a tree by walking every node
// it does not share with another tree: some ten to thirty milliseconds a megabyte when a fresh
// parse replaces a tree, or an edit changed how most of a text parses. A tree handed over here
// is freed by a thread of the plug-in's own while the editor goes on.
//
// The runtime lets trees that share nodes be used and freed on different threads (its nodes
// count their owners atomically), and freeing one touches nothing but its own blocks, never
// its language: the thread needs no lock the lexers take.
#pragma once

#include "grammar/RuntimeBytes.h"
#include "grammar/TreeSitterHandles.h"

#include <chrono>
#include <memory>

namespace brindle {

// Hands the tree over; its frees count to `account`, which the thread keeps alive until they
// are done. The thread walks the tree and leaves its blocks waiting in the account (see
// DeferredFrees), for the owner's thread to give back to the heap a share at a time. Where no
// thread could be started, frees it at once on the caller's thread.
void releaseTree(TreePtr tree, std::shared_ptr<RuntimeBytes> account) noexcept;

// Waits until every tree handed over with `account` has been walked: its blocks are then freed
// or waiting in the account.
void awaitTreeReleases(const RuntimeBytes& account) noexcept;

// Whether a tree handed over with `account` is still queued or being walked, after waiting for
// them at most `wait`.
bool treeReleasesPending(const RuntimeBytes& account,
                         std::chrono::microseconds wait = std::chrono::microseconds(0)) noexcept;

// Waits until every tree handed over so far is freed, whatever its account.
void awaitAllTreeReleases() noexcept;

} // namespace brindle

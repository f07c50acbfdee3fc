// BRINDLE_ASSERT(condition): a precondition a caller must keep, checked where checks are on
// (BRINDLE_ASSERTIONS: the Linux builds the tests, sanitizers and fuzzers run) and compiled out
// in the plug-in that is shipped, where the code after it must still cope with a broken
// condition without a crash. A failed check names the condition and its place and aborts.
#pragma once

#if defined(BRINDLE_ASSERTIONS) && BRINDLE_ASSERTIONS

#include <cstdio>
#include <cstdlib>

namespace brindle::platform {

[[noreturn]] inline void assertionFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: precondition failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace brindle::platform

#define BRINDLE_ASSERT(condition)                                                                  \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::brindle::platform::assertionFailed(#condition, __FILE__, __LINE__))

#else

// Not evaluated, but still compiled: a check that no longer compiles is found in every build.
#define BRINDLE_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))

#endif

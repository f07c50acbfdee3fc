// A named pipe in the grammar folder, under the name of a query file or a grammar library, must
// be refused rather than waited on: opening a pipe for reading blocks until a writer comes,
// which would freeze the editor. Each call runs in a child process, so that a call that blocks
// shows as a failure instead of stopping the suite.
#include "grammar/Grammar.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brindle::test {
namespace {

// True when the call returns in the child; a child still blocked after a generous while is
// ended by its alarm and counts as blocked.
bool returnsWithoutBlocking(const std::function<void()>& call) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        call();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(NamedPipe, IsNeitherReadAsAQueryNorLoadedAsALibrary) {
    TempFolder folder;
    const std::string pipeQuery = (folder.path() / "p-highlights.scm").string();
    const std::string pipeLibrary = (folder.path() / "tree-sitter-p.dll").string();
    ASSERT_EQ(mkfifo(pipeQuery.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(pipeLibrary.c_str(), 0600), 0);

    EXPECT_TRUE(returnsWithoutBlocking([&] {
        if (platform::readFileBytes(widePath(pipeQuery)))
            _exit(2);
    })) << "reading a pipe as a query file";
    EXPECT_TRUE(returnsWithoutBlocking([&] {
        if (platform::loadLibrary(widePath(pipeLibrary)))
            _exit(2);
    })) << "loading a pipe as a grammar library";
    EXPECT_TRUE(returnsWithoutBlocking([&] {
        Grammar grammar;
        if (grammar.load(widePath(folder.path()), u"p"))
            _exit(2);
    })) << "loading the grammar of a pipe";
}

} // namespace
} // namespace brindle::test

// A plug-in library that the host opened by a relative path keeps finding its own grammar
// folder after the host changes its working folder: the folder is fixed where the library lies,
// not wherever the working folder happens to be when a grammar is first loaded.
#include "host/ILexer.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace brindle::test {
namespace {

TEST(RelativeLoad, GrammarsStillLoadAfterTheWorkingFolderChanges) {
    const pid_t child = fork();
    if (child == 0) {
        // The plug-in as the editor would open it from its own folder: "./Brindle.so".
        if (chdir(kPluginPath.parent_path().c_str()) != 0)
            _exit(3);
        void* library = dlopen(("./" + kPluginPath.filename().string()).c_str(), RTLD_NOW);
        if (library == nullptr)
            _exit(4);
        const auto count = reinterpret_cast<int (*)()>(dlsym(library, "GetLexerCount"));
        const auto create =
            reinterpret_cast<ILexer5* (*)(const char*)>(dlsym(library, "CreateLexer"));
        if (count == nullptr || create == nullptr || count() == 0)
            _exit(5);
        // The host moves on to the folder of a file it opened.
        if (chdir("/") != 0)
            _exit(6);
        ILexer5* lexer = create("treesitter.json");
        if (lexer == nullptr)
            _exit(7);
        lexer->Release();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "7: the grammar was looked for under the new working "
                                         "folder";
}

} // namespace
} // namespace brindle::test

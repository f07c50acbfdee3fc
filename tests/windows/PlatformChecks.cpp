// Checks of the platform layer, for the backend the host was built with: entry kinds, folder
// enumeration by pattern, whole-file reads while another writer holds the file, atomic writes
// and folders, window messages to handles that name no window, and symbols.
#include "PlatformChecks.h"

#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"
#include "platform/FileWriting.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace brindle::host {

namespace {

std::u16string wide(const fs::path& path) {
    return path.u16string();
}

std::string show(const std::optional<platform::EntryKind>& kind) {
    if (!kind)
        return "nothing";
    return *kind == platform::EntryKind::Directory ? "directory" : "file";
}

std::string show(const std::optional<std::vector<std::u16string>>& names) {
    if (!names)
        return "no enumeration";
    std::vector<std::string> sorted;
    for (const std::u16string& name : *names)
        sorted.push_back(fs::path(name).string());
    std::sort(sorted.begin(), sorted.end());
    std::string out = "[";
    for (const std::string& name : sorted)
        out += (out.size() > 1 ? " " : "") + name;
    return out + "]";
}

std::string show(const std::optional<std::string>& bytes) {
    return bytes ? std::to_string(bytes->size()) + " bytes" : "unreadable";
}

void expect(Dump& dump, const std::string& what, const std::string& actual,
            const std::string& expected) {
    if (actual == expected)
        dump.line("platform " + what + ": " + actual);
    else
        dump.fault("platform " + what + ": " + actual + ", expected " + expected);
}

} // namespace

void checkPlatform(const fs::path& pluginFolder, const fs::path& library,
                   const fs::path& grammarSource, Dump& dump) {
    const fs::path grammars = pluginFolder / "TreeSitterGrammars";
    const fs::path scratch = pluginFolder / "platform-checks";
    // The scratch folder stays: the run's folder is cleared before every run (std::filesystem's
    // remove_all of GCC 12 for Windows does not return on paths this long under wine).
    std::error_code ignored;
    fs::create_directories(scratch / "tree-sitter-folder.dll", ignored);
    // Bytes a text-mode read would change: CRLF, a lone CR, a NUL, a byte-order mark, a ^Z.
    const std::string raw = std::string("\xEF\xBB\xBF(a)\r\n(b)\r") + '\0' + "\x1A(c)\n";
    {
        std::ofstream(scratch / "raw.scm", std::ios::binary) << raw;
        std::ofstream(scratch / "empty.scm", std::ios::binary);
        std::ofstream(scratch / "tree-sitter-x.dll.txt", std::ios::binary) << "not a match";
        std::ofstream(scratch / "tree-sitter-y.dll", std::ios::binary) << "a match";
    }

    // Entry kinds.
    const struct {
        const char* what;
        fs::path path;
        const char* expected;
    } kinds[] = {
        {"kind of the grammar folder", grammars, "directory"},
        {"kind of the plug-in library", library, "file"},
        {"kind of a missing entry", scratch / "missing.scm", "nothing"},
        {"kind of an entry in a missing folder", scratch / "missing" / "x.scm", "nothing"},
        {"kind of an empty path", fs::path(), "nothing"},
    };
    for (const auto& row : kinds)
        expect(dump, row.what, show(platform::entryKind(wide(row.path))), row.expected);

    // Enumeration: entries of every kind, matched by the whole name.
    expect(dump, "tree-sitter-*.dll in the scratch folder",
           show(platform::listFolder(wide(scratch), u"tree-sitter-*.dll")),
           "[tree-sitter-folder.dll tree-sitter-y.dll]");
    expect(dump, "a pattern without a match", show(platform::listFolder(wide(scratch), u"*.xyz")),
           "[]");
    expect(dump, "enumeration of a missing folder",
           show(platform::listFolder(wide(scratch / "missing"), u"*.dll")), "no enumeration");
    const auto grammarLibraries = platform::listFolder(wide(grammars), u"tree-sitter-*.dll");
    std::vector<std::u16string> expectedLibraries;
    // Listed from the folder the grammars were copied from: std::filesystem of GCC 12 for
    // Windows cannot enumerate folders as deep as the plug-in folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(grammarSource, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("tree-sitter-", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".dll") == 0)
            expectedLibraries.push_back(entry.path().filename().u16string());
    }
    expect(dump, "grammar libraries", show(grammarLibraries), show(expectedLibraries));

    // Whole-file reads, byte for byte.
    const auto rawRead = platform::readFileBytes(wide(scratch / "raw.scm"));
    expect(dump, "raw bytes read unchanged", rawRead && *rawRead == raw ? "equal" : show(rawRead),
           "equal");
    expect(dump, "an empty file", show(platform::readFileBytes(wide(scratch / "empty.scm"))),
           "0 bytes");
    expect(dump, "a folder read as a file",
           show(platform::readFileBytes(wide(scratch / "tree-sitter-folder.dll"))), "unreadable");
    expect(dump, "a missing file", show(platform::readFileBytes(wide(scratch / "missing.scm"))),
           "unreadable");
    {
        // Another program may hold the file open for writing meanwhile.
        std::ofstream writer(scratch / "busy.scm", std::ios::binary);
        writer << "(busy)";
        writer.flush();
        expect(dump, "a file another writer holds open",
               show(platform::readFileBytes(wide(scratch / "busy.scm"))), "6 bytes");
    }

    // Atomic writes: a new file, never over an existing one unless asked, nothing left beside.
    {
        const fs::path folder = scratch / "writes";
        fs::create_directories(folder, ignored);
        const std::u16string target = wide(folder / "Brindle.xml");
        using platform::ExistingFile;
        expect(dump, "a new file written",
               platform::writeFileAtomically(target, "first", ExistingFile::Keep) ? "written"
                                                                                  : "failed",
               "written");
        expect(dump, "an existing file kept",
               platform::writeFileAtomically(target, "second", ExistingFile::Keep) ? "written"
                                                                                   : "failed",
               "failed");
        expect(dump, "the kept file's bytes", show(platform::readFileBytes(target)), "5 bytes");
        expect(dump, "an existing file replaced",
               platform::writeFileAtomically(target, "third!", ExistingFile::Replace) ? "written"
                                                                                      : "failed",
               "written");
        expect(dump, "the replaced file's bytes", show(platform::readFileBytes(target)), "6 bytes");
        expect(dump, "a file in a missing folder",
               platform::writeFileAtomically(wide(folder / "missing" / "x.xml"), "x",
                                             ExistingFile::Replace)
                   ? "written"
                   : "failed",
               "failed");
        expect(dump, "what the writes left", show(platform::listFolder(wide(folder), u"Brindle*")),
               "[Brindle.xml]");
        // A file the user made read-only is not replaced (on Windows the read-only attribute).
        // Writes through symbolic links are checked on POSIX only: wine makes none.
        const fs::path readOnly = folder / "read-only.xml";
        std::ofstream(readOnly, std::ios::binary) << "mine";
        fs::permissions(readOnly, fs::perms::owner_read, ignored);
        expect(dump, "a read-only file replaced",
               platform::writeFileAtomically(wide(readOnly), "new", ExistingFile::Replace)
                   ? "written"
                   : "failed",
               "failed");
        expect(dump, "the read-only file's bytes", show(platform::readFileBytes(wide(readOnly))),
               "4 bytes");
        fs::permissions(readOnly, fs::perms::owner_all, ignored);
        fs::remove(readOnly, ignored);
        expect(dump, "nested folders made",
               platform::makeFolders(wide(folder / "a" / "b" / "c")) ? "made" : "failed", "made");
        expect(dump, "a folder made again",
               platform::makeFolders(wide(folder / "a" / "b" / "c")) ? "made" : "failed", "made");
        expect(dump, "a folder under a file",
               platform::makeFolders(wide(folder / "Brindle.xml" / "sub")) ? "made" : "failed",
               "failed");
    }

    // Window messages reach no window through handles that name none.
    const auto answer = [](void* window) {
        return platform::sendWindowMessage(window, 0x0400 + 1000 + 107, 0, 0) ? "answered"
                                                                              : "no window";
    };
    expect(dump, "a message to a null window", answer(nullptr), "no window");
    expect(dump, "a message to a handle of no window",
           answer(reinterpret_cast<void*>(std::uintptr_t{0x1010})), "no window");

    // Libraries and symbols.
    const platform::LibraryHandle handle = platform::loadLibrary(wide(library));
    expect(dump, "symbol GetLexerCount",
           platform::findSymbol(handle, "GetLexerCount") ? "found" : "missing", "found");
    expect(dump, "an unknown symbol",
           platform::findSymbol(handle, "tree_sitter_nothing") ? "found" : "missing", "missing");
    expect(dump, "a symbol of no library",
           platform::findSymbol(platform::LibraryHandle(), "GetLexerCount") ? "found" : "missing",
           "missing");
    expect(dump, "a library that is not one",
           platform::loadLibrary(wide(scratch / "tree-sitter-y.dll")) ? "loaded" : "not loaded",
           "not loaded");
    expect(dump, "a missing library",
           platform::loadLibrary(wide(scratch / "missing.dll")) ? "loaded" : "not loaded",
           "not loaded");
}

} // namespace brindle::host

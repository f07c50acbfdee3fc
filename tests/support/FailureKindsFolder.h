// A grammar folder holding one grammar for each way that loading one can fail, one that loads
// whole and one that loads without its locals query, with what each must report.
#pragma once

#include "grammar/LoadFailure.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brindle::test {

// One grammar of the folder.
//   language  its name, as in tree-sitter-<language>.dll
//   usable    whether a lexer can be made of it (a language and a highlights query)
//   kind      its first problem; none when everything loaded
//   reason    describeLoadFailure of that problem (empty when there is none); when
//             reasonIsPrefix, only the start of it (the rest is the system's own message)
struct FailureKindRow {
    std::string language;
    bool usable;
    std::optional<LoadFailureKind> kind;
    std::string reason;
    bool reasonIsPrefix = false;
};

// The rows, sorted by language name.
const std::vector<FailureKindRow>& failureKindRows();

// Fills the folder (created if missing) with the grammars of the rows.
void writeFailureKindsFolder(const std::filesystem::path& folder);

} // namespace brindle::test

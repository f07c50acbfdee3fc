// One edit as each keeper of a document's state sees it.
#pragma once

#include "lexer/passes/ByteRange.h"

#include <tree_sitter/api.h>

#include <span>
#include <string_view>

namespace brindle {

// Fields:
//   edit        the replacement that turned oldText into text.
//   oldText, text  the document's bytes before and after it (borrowed for the call).
//   oldRoot, root  the roots of the trees of the two texts (the old one unedited).
//   changed     the changed stretches of the new text, sorted and disjoint; oldChanged the same
//               stretches in the old text's offsets. A node outside them, not touching them, is
//               the same node in both trees, over the same bytes moved by the edit.
struct EditRecord {
    TextEdit edit;
    std::string_view oldText;
    std::string_view text;
    TSNode oldRoot;
    TSNode root;
    std::span<const ByteRange> changed;
    std::span<const ByteRange> oldChanged;
};

} // namespace brindle

// The editing state of one document: everything a lexer works out about the document's whole
// text, kept from one request to the next. The lexer asks it to catch up with the text the
// editor holds, then writes what the editor asked for from the whole-document results; how
// they are written to the document is the lexer's business, never this state's.
#pragma once

#include "grammar/TreeSitterHandles.h"
#include "lexer/CaptureStyleMap.h"
#include "lexer/Folding.h"
#include "lexer/Injections.h"
#include "lexer/Locals.h"
#include "lexer/PreparedQuery.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

struct Grammar;
class GrammarLookup;

// Fields:
//   grammar        borrowed from the catalogue, never freed here; may be null.
//   grammars       where injected languages are looked up; borrowed, may be null.
//   captureStyles  the capture-name map, also used for injected languages.
//   parser         owned; null only when none could be created.
//   tree           owned; null until a pass has parsed, and after a failed parse.
//   queries        the prepared form of every highlights query run so far, the grammar's own
//                  and injected languages'.
//   text, styles   the text of the last complete pass and the style of each of its bytes;
//                  valid says they belong together and to tree.
//   lastSpanCount  spans of the last pass: the next one reserves that many.
//   localsQuery, injectionsQuery  the capture kinds and pattern properties of the grammar's
//                  locals and injections queries, worked out by the first pass that runs them.
//   injectedTrees  the trees of the injection sites of the last pass, kept for folding (which
//                  never parses); they go with tree.
//   foldQueries    the prepared folds queries of the grammar's own and injected languages.
//   levels_        the fold level of every line of text, made on first demand after a parse;
//                  foldValid says they belong to tree.
class DocumentState {
public:
    DocumentState(const Grammar* grammar, GrammarLookup* grammars);
    DocumentState(const DocumentState&) = delete;
    DocumentState& operator=(const DocumentState&) = delete;
    ~DocumentState();

    // Brings the whole-document results up to text: afterwards styles() and foldLevels() are
    // those of a fresh pass over text. Returns false when text could not be styled (no
    // grammar, parser or highlights query; a parse or query cursor that failed; a text of
    // 4 GiB or more): styles() is then empty and what an earlier text left is gone. An
    // empty text is never styled and leaves the state untouched (returns false).
    bool update(std::string_view text);

    // Whether the results belong to exactly these bytes.
    bool holds(std::string_view text) const;

    // The style of every byte of the text of the last successful update; empty when none.
    std::string_view styles() const {
        return valid ? std::string_view(styles_) : std::string_view();
    }
    std::string_view text() const { return valid ? std::string_view(text_) : std::string_view(); }

    // The fold level of every line of the text of the last successful update (one more than
    // its line ends), made on first demand from the tree and the injected trees. Empty when
    // there are no valid results.
    const std::vector<int>& foldLevels();

    // The tree of the last successful parse (borrowed; valid until the next update), or null.
    const TSTree* syntaxTree() const { return tree.get(); }
    const Grammar* documentGrammar() const { return grammar; }

private:
    bool highlightDocument(std::string_view text);
    void dropTree();

    const Grammar* grammar;
    GrammarLookup* grammars;
    CaptureStyleMap captureStyles;
    ParserPtr parser;
    TreePtr tree;
    PreparedQueries queries;
    std::string text_;
    std::string styles_;
    bool valid = false;
    std::size_t lastSpanCount = 0;
    std::optional<LocalsQuery> localsQuery;
    std::optional<InjectionsQuery> injectionsQuery;
    std::vector<InjectedTree> injectedTrees;
    FoldQueries foldQueries;
    std::vector<int> levels_;
    bool foldValid = false;
};

} // namespace brindle

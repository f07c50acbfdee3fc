// The editing state of one document: everything a lexer works out about the document's whole
// text, kept from one request to the next. The lexer asks it to catch up with the text the
// editor holds, then writes what the editor asked for from the whole-document results; how
// they are written to the document is the lexer's business, never this state's.
#pragma once

#include "grammar/RuntimeBytes.h"
#include "grammar/TreeSitterHandles.h"
#include "lexer/ByteRange.h"
#include "lexer/CaptureStyleMap.h"
#include "lexer/Folding.h"
#include "lexer/HighlightSpan.h"
#include "lexer/Injections.h"
#include "lexer/Locals.h"
#include "lexer/PreparedQuery.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

struct Grammar;
class GrammarLookup;

// An injection site as kept between passes: the content bytes [start, end) of the document,
// the injected grammar, and the tree of those bytes parsed as a document of their own (offsets
// count from start). Only sites that can be highlighted are kept: a grammar with a language
// and a highlights query, content inside the text and not empty, a tree.
struct KeptSite {
    std::uint32_t start;
    std::uint32_t end;
    std::string language;
    const Grammar* grammar;
    TreePtr tree;
    // The site's folds, made on first demand; valid while foldsValid.
    std::vector<FoldCandidate> folds;
    bool foldsValid = false;
};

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
//   sites          the injection sites of the text, in the order the injections query found
//                  them (a site found again after an edit goes by its start among them); their
//                  trees also give folds (folding never parses). They go with tree.
//   siteParsers    one parser per injected language.
//   localsQuery, injectionsQuery  the capture kinds and pattern properties of the grammar's
//                  locals and injections queries, worked out by the first pass that runs them.
//   foldQueries    the prepared folds queries of the grammar's own and injected languages.
//   levels_        the fold level of every line of text, made on first demand after a parse;
//                  foldValid says they belong to tree.
//   lines          the editor's lines of text; linesValid says they are.
//   hostFolds, hostFoldNodes  the folds of tree and the bytes of the node of each, made on
//                  first demand and then kept up to date by each edit; hostFoldsValid says
//                  they are.
//   report         what the last update did, for tests and tools.
//   runtimeBytes   what the runtime holds for the state's trees, parsers and cursors.
class DocumentState {
public:
    // Painting goes a stretch at a time: of kPaintStretch bytes, or a quarter of the text when
    // that is more. Small stretches hold few spans at once; a few long ones on a long text keep
    // the number of query runs small, each of which costs at least the depth of the tree (on a
    // text nested a hundred thousand levels deep, far more than its spans). A state made with
    // a paintStretch paints stretches of exactly that many bytes (tests make them small).
    static constexpr std::uint32_t kPaintStretch = 32u << 10;
    static constexpr std::uint32_t kStretchesPerText = 4;

    DocumentState(const Grammar* grammar, GrammarLookup* grammars,
                  std::optional<std::uint32_t> paintStretch = std::nullopt);
    DocumentState(const DocumentState&) = delete;
    DocumentState& operator=(const DocumentState&) = delete;
    ~DocumentState();

    // Brings the whole-document results up to text: afterwards styles() and foldLevels() are
    // those of a fresh pass over text with the tree the parse gave. The text kept from the last
    // update tells what changed (common prefix and suffix): the kept tree is edited and parsed
    // again with it, and only what the change can reach is queried and painted again. Returns
    // false when text could not be styled (no grammar, parser or highlights query; a parse or
    // query cursor that failed; a text of 4 GiB or more): styles() is then empty. An empty
    // text is never styled and leaves the state untouched (returns false).
    bool update(std::string_view text);

    // Names the current results: an update that changes them gives a stamp no results of any
    // state had before; 0 when there are none. Results with the same stamp are the same styles
    // and fold levels.
    std::uint64_t stamp() const { return stamp_; }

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
    std::span<const KeptSite> injectionSites() const { return sites; }

    // What the last update that changed anything did: the bytes it painted again, merged and in
    // order, and whether it parsed with the kept tree.
    struct UpdateReport {
        std::vector<ByteRange> painted;
        bool incremental = false;
    };
    const UpdateReport& lastUpdate() const { return report; }

    // For tests: the styles of the whole text painted afresh from the kept trees and sites, as
    // a pass over the whole text with those trees gives them. The kept styles stay as they are.
    std::string paintWhole();

    // Heap bytes the state holds: its texts and records, and what the runtime's allocator
    // counted for its trees, parsers and cursors (runtimeBytes). For the cache's budget.
    std::size_t approximateBytes() const;

private:
    bool fullPass(std::string_view text);
    bool editPass(std::string_view text);
    void paintInStretches(ByteRange range, std::span<const ByteRange> scopes,
                          std::string_view text);
    void paint(ByteRange range, std::string_view text);
    void releaseWorkingLists();
    void outermostScopes(TSNode root, ByteRange range, std::vector<ByteRange>& out);
    void updateSites(const TextEdit& edit, std::string_view oldText, std::string_view text,
                     TSNode oldRoot, ByteRange oldRange, ByteRange range,
                     std::vector<ByteRange>& repaint);
    bool keepSite(const InjectionSite& site, std::string_view text, TreePtr tree,
                  std::vector<KeptSite>& into, std::size_t at);
    TSParser* siteParser(const TSLanguage* language);
    FoldQuery* foldQueryOf(const Grammar* of);
    void updateFolds(const TextEdit& edit, std::string_view oldText, std::string_view text,
                     TSNode oldRoot, ByteRange oldRange, ByteRange range);
    void dropTree();

    const Grammar* grammar;
    GrammarLookup* grammars;
    std::optional<std::uint32_t> paintStretch;
    CaptureStyleMap captureStyles;
    ParserPtr parser;
    TreePtr tree;
    PreparedQueries queries;
    std::string text_;
    std::string styles_;
    bool valid = false;
    std::uint64_t stamp_ = 0;
    std::vector<KeptSite> sites;
    std::vector<std::pair<const TSLanguage*, ParserPtr>> siteParsers;
    std::optional<LocalsQuery> localsQuery;
    std::optional<InjectionsQuery> injectionsQuery;
    FoldQueries foldQueries;
    std::vector<int> levels_;
    bool foldValid = false;
    FoldLines lines;
    bool linesValid = false;
    std::vector<FoldCandidate> hostFolds;
    std::vector<ByteRange> hostFoldNodes;
    bool hostFoldsValid = false;
    UpdateReport report;
    // Every runtime block made for this state is counted here: each call that runs the runtime
    // on its objects counts in a scope of it.
    RuntimeBytes runtimeBytes;
    // Working lists of a pass, kept for their capacity.
    std::vector<HighlightSpan> spans;
    std::vector<LocalCapture> localCaptures;
};

} // namespace brindle

// The floor of a highlighting pass, on the bare Tree-sitter API.
#include "bench/Floor.h"

#include "grammar/Grammar.h"
#include "lexer/passes/Predicates.h"

#include <algorithm>
#include <cstring>

// The array of changed ranges comes from the runtime's allocator.
extern "C" {
// This is a variable that holds a function pointer, not a function, so it has to be declared as a
// pointer; a call through it follows whatever allocator ts_set_allocator has installed.
extern void (*ts_current_free)(void* pointer);
}

namespace brindle::bench {

namespace {

// Returns UINT32_MAX when the query has no capture of that name. No capture index of a match
// equals that value, so findSites needs no separate test for a missing name.
std::uint32_t captureId(const TSQuery* query, std::string_view name) {
    const std::uint32_t count = ts_query_capture_count(query);
    for (std::uint32_t id = 0; id < count; ++id) {
        std::uint32_t length = 0;
        const char* captured = ts_query_capture_name_for_id(query, id, &length);
        if (std::string_view(captured, length) == name)
            return id;
    }
    return UINT32_MAX;
}

} // namespace

Floor::Floor(const Grammar& grammar, GrammarLookup& grammars)
    : grammar_(grammar), grammars_(grammars), parser_(ts_parser_new()),
      cursor_(ts_query_cursor_new()), injectionPredicates_(grammar.injectionsQuery.get()) {
    ts_parser_set_language(parser_.get(), grammar.language);
    if (const TSQuery* query = grammar.injectionsQuery.get()) {
        const std::uint32_t patterns = ts_query_pattern_count(query);
        // A row is added even for a pattern that sets neither property, because findSites indexes
        // the rows with match.pattern_index.
        for (std::uint32_t pattern = 0; pattern < patterns; ++pattern) {
            InjectionPattern row;
            row.language = patternPropertyView(query, pattern, "injection.language");
            row.self = !patternPropertyView(query, pattern, "injection.self").empty();
            injectionPatterns_.push_back(std::move(row));
        }
        contentCapture_ = captureId(query, "injection.content");
        languageCapture_ = captureId(query, "injection.language");
    }
}

// Starting the cursor on a query does not clear its byte range, so inside keystroke() the same
// call counts only the matches that touch the screen.
std::uint64_t Floor::drain(const TSQuery* query, TSNode root) {
    std::uint64_t matches = 0;
    ts_query_cursor_exec(cursor_.get(), query, root);
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor_.get(), &match))
        ++matches;
    return matches;
}

// Appends to siteList_, so callers clear it first, and they call this only when the grammar has an
// injections query. Sites are collected before any is parsed, because run() drains further queries
// through the same cursor.
void Floor::findSites(TSNode root, std::string_view text) {
    const TSQuery* query = grammar_.injectionsQuery.get();
    const auto length = static_cast<std::uint32_t>(text.size());
    ts_query_cursor_exec(cursor_.get(), query, root);
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor_.get(), &match)) {
        // The query cursor reports matches by structure only; text predicates have to be evaluated
        // here.
        if (!injectionPredicates_.evaluate(match, text.data(), length))
            continue;
        const InjectionPattern& pattern = injectionPatterns_[match.pattern_index];
        std::string_view language = pattern.language;
        if (language.empty() && pattern.self)
            language = grammar_.name;
        bool hasContent = false;
        Site site;
        // The last content capture wins, since each one overwrites the range, while the first
        // non-empty language capture wins, since it ends the language.empty() condition. A
        // language from the pattern keeps captured names out altogether.
        for (std::uint16_t i = 0; i < match.capture_count; ++i) {
            const TSQueryCapture& capture = match.captures[i];
            const std::uint32_t start = ts_node_start_byte(capture.node);
            const std::uint32_t end = ts_node_end_byte(capture.node);
            if (capture.index == contentCapture_) {
                hasContent = true;
                site.start = start;
                site.end = end;
            } else if (capture.index == languageCapture_ && language.empty() && start < length &&
                       end <= length) {
                language = text.substr(start, end - start);
            }
        }
        if (hasContent && !language.empty()) {
            site.language = language;
            siteList_.push_back(site);
        }
    }
}

// Keeps one parser per grammar, so a page with twenty script blocks sets up a single script
// parser. The returned pointer is borrowed and stays good when the vector grows, because growth
// moves the owning handles and not the parsers.
TSParser* Floor::parserFor(const TSLanguage* language) {
    for (auto& [known, parser] : injectedParsers_) {
        if (known == language)
            return parser.get();
    }
    ParserPtr parser(ts_parser_new());
    ts_parser_set_language(parser.get(), language);
    injectedParsers_.emplace_back(language, std::move(parser));
    return injectedParsers_.back().second.get();
}

std::uint64_t Floor::run(std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    TreePtr tree(ts_parser_parse_string(parser_.get(), nullptr, text.data(), length));
    if (!tree)
        return 0;
    const TSNode root = ts_tree_root_node(tree.get());

    std::uint64_t matches = 0;
    if (grammar_.localsQuery)
        matches += drain(grammar_.localsQuery.get(), root);
    matches += drain(grammar_.highlightsQuery.get(), root);

    // Reset before the early return, so that a grammar without injections reports no sites.
    sites_ = 0;
    if (!grammar_.injectionsQuery)
        return matches;
    // The sites hold views into the text of the run that found them, so old entries must go before
    // a new text is searched.
    siteList_.clear();
    findSites(root, text);
    std::string copy;
    for (const Site& site : siteList_) {
        const Grammar* injected = grammars_.getGrammar(site.language);
        if (injected == nullptr || !injected->highlightsQuery)
            continue;
        // Empty ranges and ranges beyond the text are passed over before the copy; a site of 120
        // to 150 copies 30 bytes.
        if (site.start >= length || site.end > length || site.start >= site.end)
            continue;
        copy.assign(text.data() + site.start, site.end - site.start);
        TreePtr siteTree(ts_parser_parse_string(parserFor(injected->language), nullptr, copy.data(),
                                                static_cast<std::uint32_t>(copy.size())));
        if (!siteTree)
            continue;
        ++sites_;
        matches += drain(injected->highlightsQuery.get(), ts_tree_root_node(siteTree.get()));
    }
    return matches;
}

// The null old tree forces a full parse. keystroke() returns 0 until this has stored a tree.
void Floor::begin(std::string_view text) {
    tree_.reset(ts_parser_parse_string(parser_.get(), nullptr, text.data(),
                                       static_cast<std::uint32_t>(text.size())));
}

std::uint64_t Floor::keystroke(std::string_view text, const TSInputEdit& edit,
                               std::uint32_t screenStart, std::uint32_t screenEnd) {
    if (!tree_)
        return 0;
    const auto length = static_cast<std::uint32_t>(text.size());
    // The edit must lead from the text of the kept tree to the new text. It shifts the old tree's
    // offsets to the new positions, which the parser needs to reuse unchanged subtrees and the
    // range comparison needs to line up both trees.
    ts_tree_edit(tree_.get(), &edit);
    TreePtr parsed(ts_parser_parse_string(parser_.get(), tree_.get(), text.data(), length));
    if (!parsed)
        return 0;
    std::uint32_t changedCount = 0;
    TSRange* changed = ts_tree_get_changed_ranges(tree_.get(), parsed.get(), &changedCount);
    std::uint64_t matches = changedCount;
    ts_current_free(changed);
    // Only now may the old tree be released, as the comparison above reads both. The new one
    // becomes the base of the next keystroke.
    tree_ = std::move(parsed);
    const TSNode root = ts_tree_root_node(tree_.get());

    ts_query_cursor_set_byte_range(cursor_.get(), screenStart, screenEnd);
    if (grammar_.localsQuery)
        matches += drain(grammar_.localsQuery.get(), root);
    matches += drain(grammar_.highlightsQuery.get(), root);
    if (grammar_.injectionsQuery) {
        siteList_.clear();
        findSites(root, text);
        for (const Site& site : siteList_) {
            const Grammar* injected = grammars_.getGrammar(site.language);
            if (injected == nullptr || site.start >= length || site.end > length ||
                site.start >= site.end)
                continue;
            // Unlike run(), this parses the site in place, without a copy.
            TreePtr siteTree(ts_parser_parse_string(parserFor(injected->language), nullptr,
                                                    text.data() + site.start,
                                                    site.end - site.start));
            matches += siteTree ? 1 : 0;
        }
    }
    // The cursor is shared with run(), which would otherwise see only this screen's matches.
    ts_query_cursor_set_byte_range(cursor_.get(), 0, UINT32_MAX);

    // Fold levels of the screen's rows: every node reaching into the screen that spans rows
    // raises the rows after its first, down the nodes that reach into the screen only.
    const std::uint32_t firstRow =
        ts_node_start_point(ts_node_descendant_for_byte_range(root, screenStart, screenStart)).row;
    const std::uint32_t lastRow =
        ts_node_end_point(ts_node_descendant_for_byte_range(root, screenEnd, screenEnd)).row;
    // Both end rows count: rows 10 to 70 give 61 counters.
    rowLevels_.assign(lastRow >= firstRow ? lastRow - firstRow + 1 : 0, 0);
    TreeCursor walk(root);
    TSTreeCursor* cursor = walk.get();
    for (;;) {
        const TSNode node = ts_tree_cursor_current_node(cursor);
        const std::uint32_t from = ts_node_start_point(node).row;
        const std::uint32_t to = ts_node_end_point(node).row;
        // A node on rows 8 to 12 with firstRow 10 raises rows 10, 11 and 12, which are counters 0,
        // 1 and 2. A node on a single row raises none.
        for (std::uint32_t row = std::max(from + 1, firstRow); row <= std::min(to, lastRow); ++row)
            ++rowLevels_[row - firstRow];
        // Skips children that end before the screen; the result is -1, with the cursor unmoved,
        // when no child reaches that far.
        if (ts_tree_cursor_goto_first_child_for_byte(cursor, screenStart) >= 0) {
            const TSNode child = ts_tree_cursor_current_node(cursor);
            if (ts_node_start_byte(child) < screenEnd)
                continue;
            // The child starts at or after the screen's end, so the step down is undone and the
            // search goes on from its parent.
            ts_tree_cursor_goto_parent(cursor);
        }
        // Next: the following sibling that still reaches into the screen, else up.
        bool moved = false;
        // Siblings come in text order, so once one starts past the screen the later ones do too,
        // and the walk climbs instead. It ends when there is no parent left, at the root.
        while (!moved) {
            if (ts_tree_cursor_goto_next_sibling(cursor)) {
                if (ts_node_start_byte(ts_tree_cursor_current_node(cursor)) < screenEnd)
                    moved = true;
                else if (!ts_tree_cursor_goto_parent(cursor))
                    return matches + rowLevels_.size();
            } else if (!ts_tree_cursor_goto_parent(cursor)) {
                return matches + rowLevels_.size();
            }
        }
    }
}

} // namespace brindle::bench

// Finding injection sites with an injections query.
#include "lexer/passes/Injections.h"

#include "grammar/TreeSitterHandles.h"
#include "lexer/passes/Predicates.h"

#include <vector>

namespace brindle {

// Turns the matches of an injections query into sites, each pairing a language name with a byte
// range. The constructor reads capture names and pattern properties once into tables indexed by
// capture id and pattern index, so the match loop needs lookups instead of string compares.
// collectInjections runs the query, drops matches whose predicates fail, translates the rest
// through those tables and leaves the decision to siteOfMatch, which touches no tree. Sites hold
// views, not copies, so the text, the query and the host name must outlive them.
InjectionsQuery::InjectionsQuery(const TSQuery* query_, RegexBudget* pass,
                                 QueryAllowance* allowance_)
    : query(query_), predicates(query_, pass), allowance(allowance_) {
    const std::uint32_t captureCount = query ? ts_query_capture_count(query) : 0;
    captureKinds.reserve(captureCount);
    for (std::uint32_t id = 0; id < captureCount; ++id) {
        std::uint32_t length = 0;
        const char* name = ts_query_capture_name_for_id(query, id, &length);
        const std::string_view text(name, length);
        captureKinds.push_back(text == "injection.content"    ? InjectionCaptureKind::content
                               : text == "injection.language" ? InjectionCaptureKind::language
                                                              : InjectionCaptureKind::other);
    }
    const std::uint32_t patternCount = query ? ts_query_pattern_count(query) : 0;
    languageByPattern.reserve(patternCount);
    selfByPattern.reserve(patternCount);
    for (std::uint32_t pattern = 0; pattern < patternCount; ++pattern) {
        // Both tables get one entry per pattern, so an index checked against the size of one is
        // valid for the other.
        languageByPattern.push_back(patternPropertyView(query, pattern, "injection.language"));
        selfByPattern.push_back(!patternPropertyView(query, pattern, "injection.self").empty());
    }
}

// With no pattern language and the text "js`a+b`", a language capture [0, 2) and a content capture
// [3, 6) give the site {js, 3, 6}.
std::optional<InjectionSite> siteOfMatch(std::string_view patternLanguage, bool patternSelf,
                                         std::span<const InjectionCapture> captures,
                                         std::string_view text, std::string_view hostLanguage) {
    std::string_view language = patternLanguage;
    if (language.empty() && patternSelf)
        language = hostLanguage;
    // A flag, because an empty content range such as [0, 0) still counts as content and looks like
    // the initial site.
    bool hasContent = false;
    InjectionSite site{{}, 0, 0};
    for (const InjectionCapture& capture : captures) {
        if (capture.kind == InjectionCaptureKind::content) {
            hasContent = true;
            site.start = capture.start;
            site.end = capture.end;
        } else if (capture.kind == InjectionCaptureKind::language && language.empty() &&
                   capture.start < text.size() && capture.end <= text.size() &&
                   capture.start <= capture.end) {
            // The bounds tested above keep the subtraction from wrapping. An empty capture leaves
            // language empty, so a later one can still supply it.
            language = text.substr(capture.start, capture.end - capture.start);
        }
    }
    if (!hasContent || language.empty())
        return std::nullopt;
    site.language = language;
    return site;
}

void collectInjections(InjectionsQuery& query, TSNode root, std::string_view text,
                       std::string_view hostLanguage, std::vector<InjectionSite>& sites,
                       ByteRange range) {
    if (query.query == nullptr)
        return;
    const QueryCursorPtr cursor = newQueryCursor();
    if (!cursor)
        return;
    CursorBudget budget;
    budget.exec(cursor.get(), query.query, root, static_cast<std::uint32_t>(text.size()),
                query.allowance, std::nullopt, range);
    std::vector<InjectionCapture> captures;
    TSQueryMatch match;
    while (budget.next(match)) {
        if (!query.predicates.evaluate(match, text.data(), static_cast<std::uint32_t>(text.size())))
            continue;
        // Without this, the content or language of an earlier match would leak into this one; the
        // buffer's capacity is reused.
        captures.clear();
        for (std::uint16_t index = 0; index < match.capture_count; ++index) {
            const TSQueryCapture& capture = match.captures[index];
            const InjectionCaptureKind kind = capture.index < query.captureKinds.size()
                                                  ? query.captureKinds[capture.index]
                                                  : InjectionCaptureKind::other;
            if (kind != InjectionCaptureKind::other)
                captures.push_back(
                    {kind, ts_node_start_byte(capture.node), ts_node_end_byte(capture.node)});
        }
        const std::uint32_t pattern = match.pattern_index;
        // A pattern outside the tables counts as having no properties, so only a language capture
        // can name its language.
        const bool known = pattern < query.languageByPattern.size();
        if (const auto site =
                siteOfMatch(known ? query.languageByPattern[pattern] : std::string_view(),
                            known && query.selfByPattern[pattern], captures, text, hostLanguage))
            sites.push_back(*site);
    }
    budget.finish();
}

} // namespace brindle

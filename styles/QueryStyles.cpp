// Reading captures and injected languages out of query text, and closing the styles of each
// language over the languages it injects.
#include "styles/QueryStyles.h"

#include "styles/CaptureStyles.h"

#include <algorithm>
#include <set>

namespace brindle {

namespace {

// The pieces of query text that matter here: a capture "@name", a string, or any other run of
// characters that is not a space, bracket or quote (a node name, a field, "#set!", a
// predicate's argument).
struct Token {
    // The text of a Capture lacks its "@", that of a String lacks its quotes and escaping
    // backslashes; a Word is kept as written.
    enum Kind { Capture, String, Word } kind;
    std::string text;
};

// The full stop must count, so that "injection.language" stays one capture. Bytes outside ASCII
// end a name.
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

// One pass in which each branch moves forward, so any input ends. Brackets leave no token: callers
// see a flat sequence without nesting.
std::vector<Token> tokensOf(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == ';') {
            const std::size_t end = text.find('\n', at);
            at = end == std::string_view::npos ? text.size() : end;
        } else if (c == '"') {
            std::string value;
            ++at;
            while (at < text.size() && text[at] != '"') {
                // The backslash is dropped and the next character taken literally, so \" does not
                // end the string and \n gives the letter n.
                if (text[at] == '\\' && at + 1 < text.size())
                    ++at;
                value += text[at++];
            }
            // Steps over the closing quote. In an unclosed string this goes one past the end,
            // which the loop's test still stops at.
            ++at;
            tokens.push_back({Token::String, value});
        } else if (c == '@') {
            const std::size_t begin = ++at;
            while (at < text.size() && isNameCharacter(text[at]))
                ++at;
            tokens.push_back({Token::Capture, std::string(text.substr(begin, at - begin))});
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' ||
                   c == '[' || c == ']') {
            ++at;
        } else {
            const std::size_t begin = at;
            // These are the characters the branches above handle, so a word holds at least one
            // character.
            while (at < text.size() &&
                   std::string_view(" \t\r\n()[]\";@").find(text[at]) == std::string_view::npos)
                ++at;
            tokens.push_back({Token::Word, std::string(text.substr(begin, at - begin))});
        }
    }
    return tokens;
}

} // namespace

StyleSet capturedStyles(std::string_view highlightsQuery) {
    StyleSet styles;
    styles.set(SCE_TS_DEFAULT);
    for (const Token& token : tokensOf(highlightsQuery)) {
        // The empty test comes first because a lone "@" gives an empty capture, on which front()
        // is not allowed.
        if (token.kind == Token::Capture && !token.text.empty() && token.text.front() != '_')
            styles.set(static_cast<std::size_t>(captureStyleOf(token.text)));
    }
    return styles;
}

InjectedLanguages injectedLanguages(std::string_view injectionsQuery) {
    InjectedLanguages found;
    std::set<std::string> named;
    const std::vector<Token> tokens = tokensOf(injectionsQuery);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind == Token::Capture && token.text == "injection.language")
            found.chosenByDocument = true;
        // Since brackets give no tokens, (#set! injection.language "css") arrives as Word, Word,
        // String in a row. The bound on i + 2 covers a query cut short.
        if (token.kind == Token::Word && token.text == "#set!" && i + 2 < tokens.size() &&
            tokens[i + 1].kind == Token::Word && tokens[i + 1].text == "injection.language" &&
            tokens[i + 2].kind == Token::String)
            named.insert(tokens[i + 2].text);
    }
    found.named.assign(named.begin(), named.end());
    return found;
}

// Reads every query once, then walks the injections from each language in turn. If a injects b and
// b injects c, the styles of a include those of b and c.
std::map<std::string, StyleSet>
producedStyles(const std::map<std::string, LanguageQueries>& queries) {
    struct Reading {
        StyleSet own;
        InjectedLanguages injected;
    };
    // Filled completely before the walk, which keeps pointers to its entries and looks up injected
    // names in it.
    std::map<std::string, Reading> readings;
    for (const auto& [language, text] : queries)
        readings[language] = {capturedStyles(text.highlights), injectedLanguages(text.injections)};

    std::map<std::string, StyleSet> produced;
    for (const auto& [language, reading] : readings) {
        // Every language reachable through injections, each visited once (they may inject
        // each other, or themselves).
        StyleSet styles;
        std::set<std::string> seen = {language};
        std::vector<const Reading*> pending = {&reading};
        // Once every style is set no further language can add one, so the walk stops early.
        while (!pending.empty() && !styles.all()) {
            const Reading* next = pending.back();
            pending.pop_back();
            styles |= next->own;
            if (next->injected.chosenByDocument) {
                styles.set();
                break;
            }
            for (const std::string& injected : next->injected.named) {
                const auto found = readings.find(injected);
                if (found == readings.end()) {
                    styles.set();
                    // Leaves only the inner loop; the outer one then ends because all styles are
                    // set.
                    break;
                }
                // Only the first insertion of a name succeeds, so languages that inject each other
                // are queued once.
                if (seen.insert(injected).second)
                    pending.push_back(&found->second);
            }
        }
        produced[language] = styles;
    }
    return produced;
}

} // namespace brindle

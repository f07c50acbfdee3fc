// Documents and a query that make the runtime do far more work than their size suggests, for the
// tests and the benchmarks of bounded work. Each is made here rather than kept as a file, so that
// a test can choose its size. Header only: the tests and the benchmarks include it alike.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace brindle::hostile {

// A TypeScript (and TSX) text of 16 bytes whose parse the runtime never finishes: without a
// progress callback it runs, its memory growing, until the process is killed.
inline std::string endlessTypeScript() {
    return "[c>{*`q'`}{0x]`-";
}

// Brackets nested `depth` deep inside the smallest statement of the language that takes an
// expression there, so that the tree is `depth` levels deep: each node's ancestry costs the
// runtime's cursor a step per level. Languages without such brackets of their own (HTML, CSS,
// YAML, bash) nest the form that their grammar nests: elements, blocks, flow sequences,
// subshells. Closed, the text parses without errors; left open (`closed` false: the openers and
// nothing after them), it is the case that takes tens of seconds to style at 100 000 (36-39 s in
// JSON, Python and C through the plug-in before its work was bounded).
inline std::string nestedBrackets(std::string_view language, std::size_t depth = 100000,
                                  bool closed = true) {
    struct Form {
        std::string_view language, head, open, inner, close, tail;
    };
    static constexpr Form kForms[] = {
        {"bash", "", "(", "true", ")", "\n"},
        {"c", "int x = ", "(", "1", ")", ";\n"},
        {"cpp", "int x = ", "(", "1", ")", ";\n"},
        {"css", "", "@media screen{", "a{color:red}", "}", "\n"},
        {"go", "package main\nvar x = ", "(", "1", ")", "\n"},
        {"html", "", "<b>", "x", "</b>", "\n"},
        {"java", "class A { int x = ", "(", "1", ")", "; }\n"},
        {"javascript", "x = ", "[", "1", "]", ";\n"},
        {"json", "", "[", "1", "]", "\n"},
        {"lua", "x = ", "(", "1", ")", "\n"},
        {"python", "x = ", "[", "1", "]", "\n"},
        {"rust", "const X: i32 = ", "(", "1", ")", ";\n"},
        {"tsx", "x = ", "[", "1", "]", ";\n"},
        {"typescript", "x = ", "[", "1", "]", ";\n"},
        {"yaml", "x: ", "[", "1", "]", "\n"},
    };
    Form form{language, "", "[", "1", "]", "\n"};
    for (const Form& known : kForms) {
        if (known.language == language)
            form = known;
    }
    std::string text(form.head);
    text.reserve(text.size() + depth * (form.open.size() + form.close.size()) + 64);
    for (std::size_t i = 0; i < depth; ++i)
        text += form.open;
    if (!closed)
        return text;
    text += form.inner;
    for (std::size_t i = 0; i < depth; ++i)
        text += form.close;
    text += form.tail;
    return text;
}

// An HTML page of about `bytes` bytes (never fewer) that opens `open` font elements at its start
// and never closes them: HTML's scanner rebuilds its stack of open elements before every token
// it lexes, so each token of the page costs it the elements open above it. A page with 200 of
// them took 20 times as long to parse as without (two seconds a megabyte).
inline std::string htmlWithOpenElements(std::size_t open, std::size_t bytes) {
    std::string text;
    for (std::size_t i = 0; i < open; ++i)
        text += "<font size=2>";
    text += "\n";
    constexpr std::string_view kBody = "<div class=\"row\"><p>Some <i>text</i> and <a "
                                       "href=\"#\">a link</a></p>\n<ul><li>one</li><li>two</li>"
                                       "</ul></div>\n";
    text.reserve(bytes + kBody.size());
    while (text.size() < bytes)
        text += kBody;
    return text;
}

// HTML elements of names of two hundred letters, `count` of them left open: the scanner's state
// holds only the first few of them (the runtime keeps 1 KB of it), and restoring it costs all of
// them.
inline std::string htmlCustomElements(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "<" + std::string(200, 'q') + std::to_string(i) + ">";
    return text;
}

// A bash script of `bytes` bytes (64 to 256 KiB make the runtime slow: seconds to minutes for
// one parse) that is a line of commands and then NUL bytes to its end, as a binary file opened
// as a script is.
inline std::string bashWithNulBytes(std::size_t bytes = 64u << 10) {
    std::string text = "echo start $x \"quoted\"\n";
    text.resize(std::max(bytes, text.size()), '\0');
    return text;
}

// One line of `bytes` bytes (55 MB in the case that took a minute and gigabytes) in C, Python or
// JavaScript: one statement after another with no line break before the final one.
inline std::string longLine(std::string_view language, std::size_t bytes = 55u << 20) {
    const std::string_view declare = language == "c"            ? "int v"
                                     : language == "javascript" ? "let v"
                                                                : "v";
    std::string text;
    text.reserve(bytes + 32);
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += declare;
        text += std::to_string(i);
        text += " = f(";
        text += std::to_string(i % 97);
        text += ", \"s\"); ";
    }
    text += '\n';
    return text;
}

inline std::string longLineOfC(std::size_t bytes = 55u << 20) {
    return longLine("c", bytes);
}

// A highlights query for JSON with `alternatives` patterns in one alternation, each of them a
// node kind of the grammar under a capture of its own, so that the runtime tries them all at
// every node; with the document below, 10 000 of them cost seconds per pass.
inline std::string hostileJsonQuery(std::size_t alternatives = 10000) {
    static constexpr std::string_view kKinds[] = {"string", "number", "pair",  "object",
                                                  "array",  "true",   "false", "null"};
    static constexpr std::string_view kCaptures[] = {"string", "number", "property", "punctuation",
                                                     "constant"};
    std::string query = "[\n";
    for (std::size_t i = 0; i < alternatives; ++i) {
        query += "  (";
        query += kKinds[i % std::size(kKinds)];
        query += ") @";
        query += kCaptures[(i / std::size(kKinds)) % std::size(kCaptures)];
        query += "\n";
    }
    query += "]\n";
    return query;
}

// A JSON document of about `bytes` bytes (64 KB for the hostile query above): one array of small
// objects with strings, numbers and the constants.
inline std::string jsonDocument(std::size_t bytes = 64u << 10) {
    std::string text = "[\n";
    for (std::size_t i = 0; text.size() + 3 < bytes; ++i) {
        if (i > 0)
            text += ",\n";
        text += "  {\"name\": \"item";
        text += std::to_string(i);
        text += "\", \"count\": ";
        text += std::to_string(i * 7 % 1000);
        text += ", \"done\": true, \"next\": null, \"tags\": [\"a\", false]}";
    }
    text += "\n]\n";
    return text;
}

} // namespace brindle::hostile

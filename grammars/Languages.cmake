# The languages of the grammar pack: one line each, the npm package that holds the grammar.
# To add a language, add its package to package.json and a line here. INJECTION_ONLY marks a
# language that is only injected into others (not listed in the editor's Language menu).
set(BRINDLE_QUERY_OVERRIDES "${CMAKE_SOURCE_DIR}/grammars/queries")

brindle_grammar(c          PACKAGE tree-sitter-c)
brindle_grammar(css        PACKAGE tree-sitter-css)
brindle_grammar(html       PACKAGE tree-sitter-html)
brindle_grammar(javascript PACKAGE tree-sitter-javascript)
brindle_grammar(jsdoc      PACKAGE tree-sitter-jsdoc INJECTION_ONLY)
brindle_grammar(json       PACKAGE tree-sitter-json)
brindle_grammar(lua        PACKAGE @tree-sitter-grammars/tree-sitter-lua)
brindle_grammar(python     PACKAGE tree-sitter-python)
brindle_grammar(regex      PACKAGE tree-sitter-regex INJECTION_ONLY)
brindle_grammar(rust       PACKAGE tree-sitter-rust)
brindle_grammar(yaml       PACKAGE tree-sitter-yaml QUERIES ${BRINDLE_QUERY_OVERRIDES})

# The languages of the grammar pack, each declared once (see brindle_language() in
# cmake/Grammars.cmake for the fields). The build, the tools' table of names, extensions and
# comment markers, the Notepad++ style file and the tests' sample lists all come from here.
# To add a language: pin its npm package in package.json (npm install --save-dev --save-exact
# --ignore-scripts <package>@<version>) and declare it here; the test pack.PackageJsonMatchesPack
# checks that the two agree.

brindle_language(c
    PACKAGE tree-sitter-c
    DISPLAY C
    EXTENSIONS c h
    COMMENT_LINE "//"
    COMMENT_START "/*" COMMENT_END "*/")

brindle_language(css
    PACKAGE tree-sitter-css
    DISPLAY CSS
    EXTENSIONS css
    COMMENT_START "/*" COMMENT_END "*/"
    QUERIES folds)

brindle_language(html
    PACKAGE tree-sitter-html
    DISPLAY HTML
    EXTENSIONS html htm xhtml shtml
    COMMENT_START "<!--" COMMENT_END "-->")

brindle_language(javascript
    PACKAGE tree-sitter-javascript
    DISPLAY JavaScript
    EXTENSIONS js mjs cjs jsx
    COMMENT_LINE "//"
    COMMENT_START "/*" COMMENT_END "*/")

# Injected into JavaScript's comments; no files of its own.
brindle_language(jsdoc
    PACKAGE tree-sitter-jsdoc
    DISPLAY JSDoc
    INJECTION_ONLY
    QUERIES folds)

brindle_language(json
    PACKAGE tree-sitter-json
    DISPLAY JSON
    EXTENSIONS json)

brindle_language(lua
    PACKAGE @tree-sitter-grammars/tree-sitter-lua
    DISPLAY Lua
    EXTENSIONS lua
    COMMENT_LINE "--"
    COMMENT_START "--[[" COMMENT_END "]]"
    QUERIES folds)

brindle_language(python
    PACKAGE tree-sitter-python
    DISPLAY Python
    EXTENSIONS py pyw pyi
    COMMENT_LINE "#"
    QUERIES folds)

# Injected into the regular expressions of other languages; no files of its own.
brindle_language(regex
    PACKAGE tree-sitter-regex
    DISPLAY Regex
    INJECTION_ONLY)

brindle_language(rust
    PACKAGE tree-sitter-rust
    DISPLAY Rust
    EXTENSIONS rs
    COMMENT_LINE "//"
    COMMENT_START "/*" COMMENT_END "*/")

# The package ships no queries: the pack carries its own highlights.
brindle_language(yaml
    PACKAGE tree-sitter-yaml
    DISPLAY YAML
    EXTENSIONS yaml yml
    COMMENT_LINE "#"
    QUERIES highlights folds)

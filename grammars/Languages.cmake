# The languages of the grammar pack, each declared once (see brindle_language() in
# cmake/Grammars.cmake for the fields). The build, the tools' table of names, extensions and
# comment markers, the Notepad++ style file and the tests' sample lists all come from here.
# To add a language: pin its npm package in package.json (npm install --save-dev --save-exact
# --ignore-scripts <package>@<version>) and declare it here; the test pack.PackageJsonMatchesPack
# checks that the two agree.
#
# Each language's queries are the files its package's tree-sitter.json lists for the grammar
# (highlights, locals, injections), or its queries/<kind>.scm where the file lists none of a kind.
# The pack chooses otherwise only where a declaration says so:
#   bash, cpp, java, json, python  HIGHLIGHTS: the package's list, then patterns of the pack's
#                                  own (grammars/queries/<lang>-highlights-pack.scm);
#   go, lua, yaml                  QUERIES highlights: the pack's own highlights (Go's package
#                                  orders them for hosts where the first pattern wins, Lua's
#                                  captures few, YAML's package ships none);
#   tsx                            HIGHLIGHTS: the package's three files, in another order;
#   cpp, css, go, java, javascript, jsdoc, lua, python, typescript, yaml  QUERIES folds:
#                                  no package ships folds;
#   tsx                            FOLDS: TypeScript's file, whose node names TSX shares.

# Shell scripts: the package's file types and first line name sh, bash and dash scripts.
brindle_language(bash
    PACKAGE tree-sitter-bash
    DISPLAY Bash
    EXTENSIONS sh bash
    COMMENT_LINE "#"
    HIGHLIGHTS tree-sitter-bash/queries/highlights.scm grammars/queries/bash-highlights-pack.scm)

brindle_language(c
    PACKAGE tree-sitter-c
    DISPLAY C
    EXTENSIONS c h
    COMMENT_LINE "//"
    COMMENT_START "/*" COMMENT_END "*/")

# The C++ highlights extend C's, from the C package the C++ package was built against.
brindle_language(cpp
    PACKAGE tree-sitter-cpp
    DISPLAY C++
    EXTENSIONS cpp cc cxx c++ hpp hh hxx h++ ipp tpp
    COMMENT_LINE "//"
    COMMENT_START "/*" COMMENT_END "*/"
    HIGHLIGHTS tree-sitter-cpp/node_modules/tree-sitter-c/queries/highlights.scm
               tree-sitter-cpp/queries/highlights.scm
               grammars/queries/cpp-highlights-pack.scm
    QUERIES folds)

brindle_language(css
    PACKAGE tree-sitter-css
    DISPLAY CSS
    EXTENSIONS css
    COMMENT_START "/*" COMMENT_END "*/"
    QUERIES folds)

# The package orders its highlights for hosts where the first matching pattern wins.
brindle_language(go
    PACKAGE tree-sitter-go
    DISPLAY Go
    EXTENSIONS go
    COMMENT_LINE "//"
    COMMENT_START "/*" COMMENT_END "*/"
    QUERIES highlights folds)

brindle_language(html
    PACKAGE tree-sitter-html
    DISPLAY HTML
    EXTENSIONS html htm xhtml shtml
    COMMENT_START "<!--" COMMENT_END "-->")

brindle_language(java
    PACKAGE tree-sitter-java
    DISPLAY Java
    EXTENSIONS java
    COMMENT_LINE "//"
    COMMENT_START "/*" COMMENT_END "*/"
    HIGHLIGHTS tree-sitter-java/queries/highlights.scm grammars/queries/java-highlights-pack.scm
    QUERIES folds)

# The package's tree-sitter.json lists the highlights with its JSX and parameter patterns; its
# locals and injections are the files of its queries/ folder.
brindle_language(javascript
    PACKAGE tree-sitter-javascript
    DISPLAY JavaScript
    EXTENSIONS js mjs cjs jsx
    COMMENT_LINE "//"
    COMMENT_START "/*" COMMENT_END "*/"
    FIRST_LINE "^#!.*\\bnode\\b"
    QUERIES folds)

# Injected into JavaScript's comments; no files of its own.
brindle_language(jsdoc
    PACKAGE tree-sitter-jsdoc
    DISPLAY JSDoc
    INJECTION_ONLY
    QUERIES folds)

brindle_language(json
    PACKAGE tree-sitter-json
    DISPLAY JSON
    EXTENSIONS json jsonc
    HIGHLIGHTS tree-sitter-json/queries/highlights.scm grammars/queries/json-highlights-pack.scm)

brindle_language(lua
    PACKAGE @tree-sitter-grammars/tree-sitter-lua
    DISPLAY Lua
    EXTENSIONS lua
    COMMENT_LINE "--"
    COMMENT_START "--[[" COMMENT_END "]]"
    QUERIES highlights folds)

brindle_language(python
    PACKAGE tree-sitter-python
    DISPLAY Python
    EXTENSIONS py pyw pyi
    COMMENT_LINE "#"
    FIRST_LINE "^#!.*\\bpython[0-9.]*\\b"
    HIGHLIGHTS tree-sitter-python/queries/highlights.scm grammars/queries/python-highlights-pack.scm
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

# TypeScript with JSX: the TypeScript highlights, then JavaScript's (which this grammar
# extends, from the JavaScript package the TypeScript package was built against), then
# JavaScript's JSX patterns last so that they win over its catch-all identifier pattern. The
# package lists the JSX patterns before JavaScript's, for hosts where the first pattern wins;
# its locals and injections are the ones listed here.
brindle_language(tsx
    PACKAGE tree-sitter-typescript
    SUBFOLDER tsx
    DISPLAY TSX
    EXTENSIONS tsx
    COMMENT_LINE "//"
    COMMENT_START "/*" COMMENT_END "*/"
    HIGHLIGHTS tree-sitter-typescript/queries/highlights.scm
               tree-sitter-typescript/node_modules/tree-sitter-javascript/queries/highlights.scm
               tree-sitter-typescript/node_modules/tree-sitter-javascript/queries/highlights-jsx.scm
    LOCALS tree-sitter-typescript/node_modules/tree-sitter-javascript/queries/locals.scm
    INJECTIONS tree-sitter-typescript/node_modules/tree-sitter-javascript/queries/injections.scm
    FOLDS grammars/queries/typescript-folds.scm)

# The package's tree-sitter.json lists the TypeScript highlights and locals, then JavaScript's
# (from the JavaScript package it was built against). The TypeScript patterns that
# JavaScript's later ones override are types of capitalised names (JavaScript's constructors
# and constants win, as in JavaScript files) and a few of the same style.
brindle_language(typescript
    PACKAGE tree-sitter-typescript
    SUBFOLDER typescript
    DISPLAY TypeScript
    EXTENSIONS ts mts cts
    COMMENT_LINE "//"
    COMMENT_START "/*" COMMENT_END "*/"
    QUERIES folds)

# The package ships no queries: the pack carries its own highlights.
brindle_language(yaml
    PACKAGE tree-sitter-yaml
    DISPLAY YAML
    EXTENSIONS yaml yml
    COMMENT_LINE "#"
    QUERIES highlights folds)

# The Tree-sitter runtime, built from the C sources of the pinned npm package as its one
# translation unit lib.c, into a static library linked into the plug-in.
set(BRINDLE_TREE_SITTER_LIB "${BRINDLE_NODE_MODULES}/tree-sitter/vendor/tree-sitter/lib")

add_library(tree-sitter STATIC "${BRINDLE_TREE_SITTER_LIB}/src/lib.c")
target_include_directories(tree-sitter
    PUBLIC "${BRINDLE_TREE_SITTER_LIB}/include"
    PRIVATE "${BRINDLE_TREE_SITTER_LIB}/src" "${BRINDLE_TREE_SITTER_LIB}/src/wasm")
target_compile_definitions(tree-sitter PRIVATE _POSIX_C_SOURCE=200112L _DEFAULT_SOURCE)
if(BRINDLE_SANITIZE)
    # The runtime copies an empty string (an empty string literal in a query predicate) with
    # memcpy(destination, NULL, 0): undefined by the letter of C, harmless on every C library we
    # use, and not our code. The sanitizer checks everything else in the runtime.
    target_compile_options(tree-sitter PRIVATE -fno-sanitize=nonnull-attribute)
endif()
target_compile_options(tree-sitter PRIVATE ${BRINDLE_WARNINGS})

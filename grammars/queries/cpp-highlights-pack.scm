; Added by the pack after the C and C++ highlights: namespaces, character literals and
; punctuation, which those leave unstyled or style as numbers.

(namespace_identifier) @module

(char_literal) @character

[ "(" ")" "[" "]" "{" "}" ] @punctuation.bracket

[ "," ";" "." "::" ":" ] @punctuation.delimiter

[ "<<" ">>" "<=" ">=" "/" "%" "|" "^" "~" "!" "?" "*=" "/=" "%=" "<<=" ">>=" "&=" "|=" "^=" ] @operator

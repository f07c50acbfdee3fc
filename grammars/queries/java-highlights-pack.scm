; Added by the pack after the package's highlights: operators and punctuation, which those
; leave unstyled.

[ "=" "+" "-" "*" "/" "%" "==" "!=" "<" ">" "<=" ">=" "&&" "||" "!" "~" "&" "|" "^"
  "<<" ">>" ">>>" "+=" "-=" "*=" "/=" "%=" "&=" "|=" "^=" "<<=" ">>=" ">>>=" "++" "--" "?"
  "->" ] @operator

[ "(" ")" "[" "]" "{" "}" ] @punctuation.bracket

[ "," ";" "." "::" ] @punctuation.delimiter

; Added by the pack after the package's highlights: a table's braces are punctuation like every
; other bracket, not a constructor (which this plug-in paints as a function).

(table_constructor [ "{" "}" ] @punctuation.bracket)

; Added by the pack after the package's highlights: an object's keys are its properties, told
; apart from the string values; escapes are part of their string (the package's @escape names
; no style here); and punctuation.

(pair key: (string) @property)

(escape_sequence) @string.escape

[ "{" "}" "[" "]" ] @punctuation.bracket

[ ":" "," ] @punctuation.delimiter

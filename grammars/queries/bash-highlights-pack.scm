; Added by the pack after the package's highlights: the declaration keywords, numbers and test
; operators, which those leave unstyled.

[ "local" "declare" "readonly" "typeset" ] @keyword

(number) @number

(test_operator) @operator

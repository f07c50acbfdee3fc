; Added by the pack after the package's highlights, which style a method call's name as a
; property (their property pattern comes after the call pattern, for hosts where the first
; matching pattern wins) and a class's name only by its capital letter.

(call
  function: (attribute attribute: (identifier) @function.method))

(class_definition
  name: (identifier) @type)

; JSDoc comments fold as the comments of the language that holds them. Nothing inside one
; folds on its own: a description over two lines would otherwise make its first line a header
; of its own within the comment's fold.

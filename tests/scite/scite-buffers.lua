-- Shared by the scripts SciTE runs in the real-editor tests: writing what Scintilla stored, as it
-- stands (nothing is styled here), in the format of `brindle dump`, and which lines folding each
-- fold header hides.
local buffers = {}

-- Every style byte as runs and every line's fold level, in the format of `brindle dump`.
function buffers.dump(path)
  local out = assert(io.open(path, "wb"))
  local length = editor.Length
  out:write("lexer ", editor.LexerLanguage, "\n")
  out:write("range 0 ", length, "\n")
  out:write("runs\n")
  local runStart, runStyle = 0, nil
  for position = 0, length do
    local style = position < length and editor.StyleAt[position] or nil
    if style ~= runStyle then
      if runStyle ~= nil then
        out:write(runStart, " ", position, " ", runStyle, " ", editor:NameOfStyle(runStyle), "\n")
      end
      runStart, runStyle = position, style
    end
  end
  out:write("levels\n")
  for line = 0, editor.LineCount - 1 do
    out:write(string.format("%d 0x%04X\n", line, editor.FoldLevel[line]))
  end
  out:close()
end

-- One row a fold header: "header first last" of the lines that folding it hides, "-" for
-- none, and " gaps" when the hidden lines are not one run. Each fold is opened again before
-- the next, so every row starts from a document with every line shown.
function buffers.folds(path)
  local out = assert(io.open(path, "wb"))
  local count = editor.LineCount
  for header = 0, count - 1 do
    if math.floor(editor.FoldLevel[header] / SC_FOLDLEVELHEADERFLAG) % 2 == 1 then
      editor:ToggleFold(header)
      local first, last, gaps = nil, nil, false
      for line = 0, count - 1 do
        if not editor.LineVisible[line] then
          if first == nil then
            first = line
          elseif line ~= last + 1 then
            gaps = true
          end
          last = line
        end
      end
      out:write(header, " ", first or "-", " ", last or "-", gaps and " gaps" or "", "\n")
      editor:ToggleFold(header)
    end
  end
  out:close()
end

return buffers

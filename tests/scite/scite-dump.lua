-- Runs inside SciTE: once the file is shown, styles the whole document, writes what Scintilla
-- stored (every style byte as runs, every line's fold level) in the format of `brindle dump`
-- to the file named by BRINDLE_SCITE_OUT, and quits.
local written = false

local function dump(path)
  editor:Colourise(0, -1)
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

function OnUpdateUI()
  if written then return false end
  written = true
  local path = os.getenv("BRINDLE_SCITE_OUT")
  local ok, failure = pcall(dump, path)
  if not ok then
    local out = io.open(path .. ".error", "w")
    if out then out:write(tostring(failure), "\n") out:close() end
  end
  if os.getenv("BRINDLE_SCITE_KEEP_OPEN") == nil then
    scite.MenuCommand(IDM_QUIT)
  end
  return false
end

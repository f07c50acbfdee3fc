-- Runs inside SciTE: once the file is shown, styles the whole document, writes what Scintilla
-- stored (every style byte as runs, every line's fold level) in the format of `brindle dump`
-- to the file named by BRINDLE_SCITE_OUT, then folds each fold header in turn and writes which
-- lines Scintilla hid to BRINDLE_SCITE_OUT.folds, and quits. With BRINDLE_SCITE_COLOURS it also
-- writes there the text colour of styles 0 to 13.
local here = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or "./"
local buffers = dofile(here .. "scite-buffers.lua")
local written = false

function OnUpdateUI()
  if written then return false end
  written = true
  local path = os.getenv("BRINDLE_SCITE_OUT")
  local ok, failure = pcall(function()
    editor:Colourise(0, -1)
    buffers.dump(path)
    -- The text colour SciTE gave each of the fourteen styles, as RRGGBB, one a line.
    local colours = os.getenv("BRINDLE_SCITE_COLOURS")
    if colours and colours ~= "" then
      local out = assert(io.open(colours, "wb"))
      for style = 0, 13 do
        local bgr = editor.StyleFore[style]
        out:write(string.format("%d %02X%02X%02X\n", style, bgr & 0xFF, (bgr >> 8) & 0xFF,
                                (bgr >> 16) & 0xFF))
      end
      out:close()
    end
  end)
  if ok then ok, failure = pcall(buffers.folds, path .. ".folds") end
  if not ok then
    local out = io.open(path .. ".error", "w")
    if out then out:write(tostring(failure), "\n") out:close() end
  end
  if os.getenv("BRINDLE_SCITE_KEEP_OPEN") == nil then
    scite.MenuCommand(IDM_QUIT)
  end
  return false
end

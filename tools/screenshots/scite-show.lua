-- Runs inside SciTE for the screenshot: styles the whole file, folds the block whose first line
-- holds the text in BRINDLE_SHOT_FOLD (to show a folded block beside open ones), and writes the
-- file named by BRINDLE_SHOT_READY once the window shows all that.
local prepared = false

function OnUpdateUI()
  if prepared then return false end
  prepared = true
  editor:Colourise(0, -1)
  local needle = os.getenv("BRINDLE_SHOT_FOLD")
  if needle and needle ~= "" then
    local at = editor:findtext(needle, SCFIND_MATCHCASE, 0)
    if at then
      editor:FoldLine(editor:LineFromPosition(at), SC_FOLDACTION_CONTRACT)
    end
  end
  editor:GotoPos(0)
  local ready = io.open(os.getenv("BRINDLE_SHOT_READY"), "w")
  if ready then ready:write("ready\n") ready:close() end
  return false
end

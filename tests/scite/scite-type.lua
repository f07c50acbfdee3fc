-- Runs inside SciTE: types the edits of the file named by BRINDLE_SCITE_EDITS into the document,
-- one keystroke each time the director sends "extender:BrindleStep" (run-scite-test.sh sends one
-- every few tens of milliseconds, so that Scintilla paints and styles between keystrokes as it
-- does for a user); once all are typed and a few more turns have passed, writes what Scintilla
-- stored, without styling anything itself, in the format of `brindle dump` to BRINDLE_SCITE_OUT,
-- the final text to BRINDLE_SCITE_OUT.text, and quits.
--
-- Edit lines: "type POSITION TEXT" (each byte a keystroke at the caret; \n, \r, \t, \\ escapes),
-- "delete POSITION LENGTH" (one keystroke), "undo", "jump LINE" (scroll there); POSITION may be
-- "end". Blank lines and lines starting with # are skipped.
local here = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or "./"
local buffers = dofile(here .. "scite-buffers.lua")
local steps = {}
local nextStep = 1
local settle = 0
local finished = false

local function unescape(text)
  return (text:gsub("\\(.)", { n = "\n", r = "\r", t = "\t", ["\\"] = "\\" }))
end

local function load(path)
  for line in io.lines(path) do
    local kind, rest = line:match("^(%a+)%s*(.*)$")
    if kind == "type" then
      local at, text = rest:match("^(%S+) (.*)$")
      text = unescape(text)
      for i = 1, #text do
        steps[#steps + 1] = { "type", at, text:sub(i, i), i - 1 }
      end
    elseif kind == "delete" then
      local at, length = rest:match("^(%S+) (%d+)$")
      steps[#steps + 1] = { "delete", at, tonumber(length) }
    elseif kind == "undo" or kind == "jump" then
      steps[#steps + 1] = { kind, rest }
    elseif kind ~= nil and not line:match("^#") then
      error("edit line not understood: " .. line)
    end
  end
end

local function position(at)
  if at == "end" then return editor.Length end
  return math.min(tonumber(at), editor.Length)
end

local function perform(step)
  local kind = step[1]
  if kind == "type" then
    editor:GotoPos(position(step[2]) + step[4])
    editor:AddText(step[3])
  elseif kind == "delete" then
    local at = position(step[2])
    editor:DeleteRange(at, math.min(step[3], editor.Length - at))
  elseif kind == "undo" then
    editor:Undo()
  elseif kind == "jump" then
    editor.FirstVisibleLine = tonumber(step[2])
  end
end

-- The buffers as they stand, the folds, and the final text; Scintilla must have styled all of it.
local function dump(path)
  buffers.dump(path)
  buffers.folds(path .. ".folds")
  local text = assert(io.open(path .. ".text", "wb"))
  local content = editor:GetText()
  text:write(content)
  text:close()
  if editor.EndStyled ~= editor.Length then
    error("Scintilla styled only to " .. editor.EndStyled .. " of " .. editor.Length)
  end
end

local function fail(failure)
  local out = io.open(os.getenv("BRINDLE_SCITE_OUT") .. ".error", "w")
  if out then out:write(tostring(failure), "\n") out:close() end
  finished = true
  editor:SetSavePoint()
  scite.MenuCommand(IDM_QUIT)
end

-- One turn: the next keystroke, or once all are made, a turn of rest; after the rest the buffers
-- are written.
local loaded = false
-- Keystrokes wait for the file: the director's pipe may be open before it is loaded. Should the
-- event not come (the file opened before this script ran), twenty turns stand for it.
local opened = false
local waited = 0
function OnOpen()
  opened = true
end

function BrindleStep()
  if finished then return end
  waited = waited + 1
  if not opened and waited < 20 then return end
  local ok, failure = pcall(function()
    if not loaded then
      load(os.getenv("BRINDLE_SCITE_EDITS"))
      loaded = true
    end
    if nextStep <= #steps then
      perform(steps[nextStep])
      nextStep = nextStep + 1
      return
    end
    -- The rest: the caret to the end, which scrolls there and so styles everything up to it,
    -- then a turn for Scintilla to paint.
    settle = settle + 1
    if settle == 1 then editor:GotoPos(editor.Length) end
    if settle < 3 then return end
    dump(os.getenv("BRINDLE_SCITE_OUT"))
    -- The edits are not to be saved: quitting then asks nothing.
    editor:SetSavePoint()
    finished = true
    scite.MenuCommand(IDM_QUIT)
  end)
  if not ok then fail(failure) end
end

-- A double-ended queue with a metatable.
local Queue = {}
Queue.__index = Queue

--- Makes an empty queue.
function Queue.new()
  return setmetatable({ first = 1, last = 0, items = {} }, Queue)
end

function Queue:push(value)
  self.last = self.last + 1
  self.items[self.last] = value
end

function Queue:pop()
  if self.first > self.last then
    return nil, "empty"
  end
  local value = self.items[self.first]
  self.items[self.first] = nil
  self.first = self.first + 1
  return value
end

function Queue:__len()
  return self.last - self.first + 1
end

local q = Queue.new()
for i = 1, 5 do
  q:push(i * 2.5)
end
while #q > 0 do
  local v = q:pop()
  print(("value %g"):format(v), v ~= nil and true or false)
end
--[[ a long
comment ]]
local text = [[long
string]] .. "\n"
return Queue

-- Eight queens repeated 5,000 times in one process, as bench/queens_5000.nbr
-- runs it: the algorithm of bench/queens.lua, line for line, as a function
-- called in a counted loop. Prints S of the last repetition (876).
local A = {}
local function queens()
  local R = 8
  local S, X = 0, 0
  local Y, T
  ::l40:: if X == R then goto done end
  X = X + 1
  A[X] = R
  ::l80:: S = S + 1
  Y = X
  ::l90:: Y = Y - 1
  if Y == 0 then goto l40 end
  T = A[X] - A[Y]
  if T == 0 then goto l150 end
  if X - Y ~= math.abs(T) then goto l90 end
  ::l150:: A[X] = A[X] - 1
  if A[X] ~= 0 then goto l80 end
  X = X - 1
  if X ~= 0 then goto l150 end
  ::done:: return S
end
local S
for _ = 1, 5000 do S = queens() end
print(S)

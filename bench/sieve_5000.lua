-- A prime sieve repeated 5,000 times in one process, as bench/sieve_5000.nbr
-- runs it: the same loops, marks kept at 120 + k as the program keeps them in
-- its variables. Prints C of the last repetition, the primes up to 900 (154).
local mark = {}
local function sieve()
  local N = 900
  local C, M = 0, 0
  local K = 122
  while true do
    if K > N + 120 then break end
    mark[K] = 0
    K = K + 1
  end
  local I = 2
  while true do
    if I > N then break end
    K = I + 120
    if mark[K] == 0 then
      C = C + 1
      local J = I * I + 120
      while true do
        if J > N + 120 then break end
        mark[J] = 1
        J = J + I
      end
    else
      M = M + 1
    end
    I = I + 1
  end
  return C
end
local C
for _ = 1, 5000 do C = sieve() end
print(C)

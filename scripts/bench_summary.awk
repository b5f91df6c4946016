# Reads the lines the benchmarks printed ("name: value unit ...") and prints
# the speed goals' table: each figure beside its reference from the same run,
# the ratio, the goal and whether it is met.
function num(s) { gsub(/[^0-9.eE+-]/, "", s); return s + 0 }
function row(measure, figure, reference, ratio, goal, met) {
  printf "%-34s %-18s %-28s %-8s %-24s %s\n", measure, figure, reference, ratio, goal, met ? "met" : "NOT met"
}
/^queens_5000_numbrel_cli:/       { queens5k = num($2) }
/^queens_5000_lua54/              { queens5klua = num($3) }
/^sieve_5000_numbrel_cli:/        { sieve5k = num($2) }
/^sieve_5000_lua54/               { sieve5klua = num($3) }
/^queens_numbrel_cli:/            { queens = num($2) }
/^queens_lua54/                   { lua = num($3) }
/^interpreter_loop:/              { steps = num($2) }
/^native_loop/                    { native = num($3) }
/^format_value_mix:/              { fmt = num($2); tochars = num($6) }
/^db_open_close_1_record:/        { db = num($2); plain = num($10) }
/^db_open_close_1000_records:/    { db1k = num($2); plain1k = num($10) }
/^app startup to first painted/   { start = num($7) }
/^minimal Qt window startup/      { minstart = num($8) }
/^minimal Qt window with a line/  { textstart = num($13) }
/^on X: app startup to first/     { xstart = num($9) }
/^on X: minimal Qt window startup/ { xminstart = num($10) }
/^on X: minimal Qt window with a/ { xtextstart = num($15) }
/^app key press to repainted display:/ { key = num($7) }
/^minimal Qt window key press/    { minkey = num($8) }
/^app key press to repainted display without undo/ { keynoundo = num($9) }
/^interest_mean_rounds:/          { rounds = num($2) }
/^interest_failures:/             { failures = num($2); solves = num($4) }
END {
  print ""
  print "Speed goals (every reference measured in this run)"
  printf "%-34s %-18s %-28s %-8s %-24s %s\n", "measure", "figure", "reference", "ratio", "goal", ""
  if (queens5k && queens5klua)
    row("eight queens x5000 in one run", sprintf("%.0f ms", queens5k), sprintf("Lua 5.4 x5000 %.0f ms", queens5klua),
        sprintf("%.2fx", queens5k / queens5klua), "<= 2x Lua's time", queens5k / queens5klua <= 2)
  if (sieve5k && sieve5klua)
    row("prime sieve x5000 in one run", sprintf("%.0f ms", sieve5k), sprintf("Lua 5.4 x5000 %.0f ms", sieve5klua),
        sprintf("%.2fx", sieve5k / sieve5klua), "<= 2x Lua's time", sieve5k / sieve5klua <= 2)
  # Not program speed: one short run per process, whose time is mostly the
  # start-up of each process.
  if (queens && lua)
    printf "%-34s %-18s %-28s %-8s\n", "  (start-up: queens, one per run)", sprintf("%.2f ms/run", queens),
        sprintf("Lua 5.4 %.2f ms/run", lua), sprintf("%.2fx", queens / lua)
  if (steps && native)
    row("interpreter, counted loop", sprintf("%.1f M steps/s", steps / 1e6),
        sprintf("native loop %.0f M iter/s", native / 1e6), sprintf("%.0fx", native * 7 / steps),
        ">= 100 M steps/s", steps >= 100e6)
  if (fmt && tochars)
    row("FormatValue, mixed values", sprintf("%.1f M calls/s", fmt), sprintf("to_chars %.1f M/s", tochars),
        sprintf("%.2fx", tochars / fmt), ">= 10 M/s, <= 2.5x", fmt >= 10 && tochars / fmt <= 2.5)
  if (db && plain)
    row("database open + close, 1 record", sprintf("%.1f k/s", db / 1e3), sprintf("plain read %.1f k/s", plain / 1e3),
        sprintf("%.2fx", plain / db), ">= 60 k/s, <= 2x", db >= 60e3 && plain / db <= 2)
  if (db1k && plain1k)
    row("database open + close, 1,000 rec.", sprintf("%.1f k/s", db1k / 1e3),
        sprintf("plain read %.1f k/s", plain1k / 1e3), sprintf("%.2fx", plain1k / db1k), "<= 2x a plain read",
        plain1k / db1k <= 2)
  # Start-up, a whole process of a few milliseconds each side: beside the
  # least a window showing text pays (the minimal window drawing one line),
  # offscreen and on an X server (Xvfb).
  if (start && textstart)
    row("start-up to first painted calc.", sprintf("%.1f ms", start), sprintf("one line of text %.1f ms", textstart),
        sprintf("%.2fx", start / textstart), "<= 1.5x, offscreen", start / textstart <= 1.5)
  if (xstart && xtextstart)
    row("start-up on an X server", sprintf("%.1f ms", xstart), sprintf("one line of text %.1f ms", xtextstart),
        sprintf("%.2fx", xstart / xtextstart), "<= 1.3x, on X", xstart / xtextstart <= 1.3)
  # Not goals: the same start-ups beside the window that draws no text.
  if (start && minstart)
    printf "%-34s %-18s %-28s %-8s\n", "  (beside an empty window)", "", sprintf("minimal Qt window %.1f ms", minstart),
        sprintf("%.2fx", start / minstart)
  if (xstart && xminstart)
    printf "%-34s %-18s %-28s %-8s\n", "  (on X, beside an empty window)", "",
        sprintf("minimal Qt window %.1f ms", xminstart), sprintf("%.2fx", xstart / xminstart)
  if (key)
    row("key press to repainted display", sprintf("%.3f ms", key / 1e3), sprintf("minimal Qt window %.3f ms", minkey / 1e3),
        minkey ? sprintf("%.1fx", key / minkey) : "", "<= 0.25 ms", key / 1e3 <= 0.25)
  if (key && keynoundo)
    row("key press, keeping undo", sprintf("%.3f ms", key / 1e3), sprintf("without undo %.3f ms", keynoundo / 1e3),
        sprintf("%.3fx", key / keynoundo), "<= 1.1x without undo", key / keynoundo <= 1.1)
  if (rounds)
    row("interest solve, Newton rounds", sprintf("%.2f mean", rounds), sprintf("%d failures of %d", failures, solves),
        "", "<= 6, no failure", rounds <= 6 && failures == 0)
}

#!/usr/bin/env bash
# The calculator on a real X display: Xvfb with openbox, driven by xdotool
# (keys, and clicks at the zoom in force), checked on screenshots.
#
#   smoke.sh NUMBREL GOLDEN_DIR OUT_DIR
#
# Exit 77 (ctest: skipped) when Xvfb, openbox, xdotool or ImageMagick are
# missing. NUMBREL_XVFB_DISPLAY picks the display number (else Xvfb takes a
# free one); NUMBREL_UPDATE_GOLDEN=1 writes the golden crops instead of
# comparing. Every screenshot is kept in OUT_DIR.
set -uo pipefail

app="$1" golden="$2" out="$3"
for tool in Xvfb openbox xdotool xprop xwininfo import convert compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (scripts/deps.sh installs xvfb, openbox, xdotool, x11-utils, imagemagick)"
    exit 77
  fi
done

mkdir -p "$out"
rm -f "$out"/*.png
home="$(mktemp -d)"
chmod 700 "$home"
xvfb_pid="" wm_pid="" app_pid=""
failures=0

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
trap "exit 1" INT TERM

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}

# An X server of the given size with openbox managing it.
start_display() {
  local size="$1"
  if [ -n "${NUMBREL_XVFB_DISPLAY:-}" ]; then
    Xvfb ":$NUMBREL_XVFB_DISPLAY" -screen 0 "${size}x24" -nolisten tcp >"$home/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$NUMBREL_XVFB_DISPLAY"
  else
    local fd_file="$home/display"
    rm -f "$fd_file"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fd_file" >"$home/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 10 test -s "$fd_file" || { echo "Xvfb did not start"; cat "$home/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n1 "$fd_file")"
  fi
  wait_for 10 xprop -root || { echo "no X server on $DISPLAY"; cat "$home/xvfb.log"; exit 1; }
  # Another server answering on that display would be measured instead.
  sleep 0.2
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb could not start on $DISPLAY"; cat "$home/xvfb.log"; exit 1; }
  openbox --sm-disable >"$home/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || {
    echo "openbox did not start"
    exit 1
  }
}

stop_display() {
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null
  wait "$wm_pid" "$xvfb_pid" 2>/dev/null
  wm_pid="" xvfb_pid=""
  # The display's lock goes with the server; the next one may take it.
  wait_for 10 sh -c "! xprop -root"
}

start_app() {
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb \
    "$app" >>"$home/app.log" 2>&1 &
  app_pid=$!
  main="$(timeout 20 xdotool search --sync --onlyvisible --name '^Numbrel Pro$' | head -n1)"
  [ -n "$main" ] || { echo "the calculator's window did not show"; cat "$home/app.log"; exit 1; }
  wait_for 5 xdotool windowactivate --sync "$main"
}

# A window's place on the screen (xwininfo: absolute, without the window
# manager's frame): sets X Y WIDTH HEIGHT.
geometry() {
  local info
  info="$(xwininfo -id "$1")" || return 1
  X="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  Y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
  WIDTH="$(sed -n 's/^ *Width: *//p' <<<"$info")"
  HEIGHT="$(sed -n 's/^ *Height: *//p' <<<"$info")"
}

# The main window's client area below the command bar, in screen pixels:
# sets wx wy ww wh (whole window) and cx cy cw ch.
client_area() {
  local height_device="$1"
  geometry "$main"
  wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
  cw=$((240 * zoom)) ch=$((height_device * zoom))
  cx=$wx cy=$((wy + wh - ch))
}

shot() {
  import -window root "$out/$1.png"
}

# Compares a crop of the screen with its golden image, retrying while the
# calculator repaints: crop NAME X Y W H.
crop() {
  local name="$1" x="$2" y="$3" w="$4" h="$5"
  local want="$golden/$name.png" got="$out/$name.png"
  if [ -n "${NUMBREL_UPDATE_GOLDEN:-}" ]; then
    sleep 0.5
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$want"
    cp "$want" "$got"
    return 0
  fi
  [ -f "$want" ] || { fail "no golden image $want"; return 1; }
  local end=$((SECONDS + 5)) differ=""
  while :; do
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$got"
    differ="$(compare -metric AE "$want" "$got" "$out/$name-diff.png" 2>&1 >/dev/null)"
    [ "$differ" = "0" ] && { rm -f "$out/$name-diff.png"; return 0; }
    [ $SECONDS -ge $end ] && break
    sleep 0.2
  done
  fail "$name: $differ pixels differ from $want (see $got and $out/$name-diff.png)"
  return 1
}

# A window of the application other than the main one, by name.
find_window() {
  timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -n1
}

# Says whether one rectangle lies inside another (a few pixels of slack for
# the rounding of positions to whole device pixels).
inside() {
  local what="$1" x="$2" y="$3" w="$4" h="$5" ox="$6" oy="$7" ow="$8" oh="$9"
  local slack=$zoom
  if [ "$x" -lt $((ox - slack)) ] || [ "$y" -lt $((oy - slack)) ] ||
    [ $((x + w)) -gt $((ox + ow + slack)) ] || [ $((y + h)) -gt $((oy + oh + slack)) ]; then
    fail "$what at ${w}x${h}+${x}+${y} is not over its owner's client area ${ow}x${oh}+${ox}+${oy}"
  fi
}

# A click at a device position of the client area, at the zoom in force.
tap() {
  xdotool mousemove --sync $((cx + $1 * zoom + zoom / 2)) $((cy + $2 * zoom + zoom / 2)) click 1
}

# Opens a drop-down of the command bar by a click on its button (x: pixels
# from the window's left edge at zooms 1 and 2; the bar's text grows with the
# zoom from 2 on) and checks that its menu shows right below the button, not
# elsewhere on the screen.
open_menu() {
  local scale=$(( zoom > 2 ? zoom : 2 ))
  local label="$1" at=$((wx + $2 * scale / 2)) y=$((wy + 15 * scale / 2))
  local before
  before="$(xdotool search --onlyvisible --class numbrel | sort)"
  xdotool mousemove --sync "$at" "$y" click 1
  local menu="" end=$((SECONDS + 5))
  while [ -z "$menu" ] && [ $SECONDS -lt $end ]; do
    menu="$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --class numbrel | sort) | head -n1)"
    [ -z "$menu" ] && sleep 0.1
  done
  [ -n "$menu" ] || { fail "the $label menu did not open"; return 1; }
  geometry "$menu"
  if [ "$Y" -lt $((wy + 10)) ] || [ "$Y" -gt $((cy + 4)) ] || [ "$X" -gt "$at" ] || [ $((X + WIDTH)) -lt "$at" ]; then
    fail "the $label menu shows at ${WIDTH}x${HEIGHT}+${X}+${Y}, not below its button at x $at (bar from y $wy to $cy)"
  fi
}

# The calculator's window is gone and its process has ended with status 0.
expect_quit() {
  wait_for 10 sh -c "! kill -0 $app_pid" || fail "$1 did not quit"
  wait "$app_pid"
  local status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the calculator exited with $status after $1"
}

# Waits until the main window is as wide as the zoom makes it.
wait_width() {
  wait_for 5 sh -c "xdotool getwindowgeometry --shell $main | grep -q '^WIDTH=$1\$'"
}

# The whole window, frame included, lies on the screen: sets nothing.
on_screen() {
  local fx fy fw fh sw sh
  geometry "$main"
  read -r sw sh < <(xwininfo -root | sed -n 's/^ *Width: *//p; s/^ *Height: *//p' | tr '\n' ' ')
  local extents
  extents="$(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
  read -r left right top bottom <<<"$extents"
  fx=$((X - ${left:-0})) fy=$((Y - ${top:-0})) fw=$((WIDTH + ${left:-0} + ${right:-0}))
  fh=$((HEIGHT + ${top:-0} + ${bottom:-0}))
  if [ $fx -lt 0 ] || [ $fy -lt 0 ] || [ $((fx + fw)) -gt "$sw" ] || [ $((fy + fh)) -gt "$sh" ]; then
    fail "$1: the window ${fw}x${fh}+${fx}+${fy} is not on the ${sw}x${sh} screen"
  fi
}

# ---- A first start on a 1024 x 768 screen ----
start_display 1024x768
start_app
# The first start takes the largest zoom at which the window, frame and all,
# fits the screen: 2 here (at 3 it would be more than 813 pixels tall).
zoom=2
wait_width 480 || fail "first start: the window is not 480 pixels wide (zoom 2)"
on_screen "first start"
shot zoom2-start
# A resize by the desktop comes to whole zoom steps: smaller than zoom 2 is
# zoom 1, larger than the screen is the largest that fits.
xdotool windowsize "$main" 300 350
wait_width 240 || fail "a resize to 300x350 did not come to zoom 1"
shot zoom1-resized
xdotool windowsize "$main" 1000 1000
wait_width 480 || fail "a resize past the screen did not come to zoom 2"
on_screen "a resize past the screen"
# Ctrl+- goes back to zoom 1 for what follows.
xdotool key ctrl+minus
zoom=1
wait_width 240 || fail "Ctrl+- did not zoom to 1"
client_area 271
[ "$ww" -eq 240 ] || fail "the window is ${ww} pixels wide, not 240 (zoom 1)"
shot zoom1-start

# A calculation typed on the keyboard: 12 ENTER 30 +.
xdotool type --delay 30 "12"
xdotool key Return
xdotool type --delay 30 "30+"
crop zoom1-sum "$cx" "$cy" "$cw" 80
# A click on the keypad's ENTER key (device 18, 230 in layout 1300) copies it.
tap 18 230
crop zoom1-enter "$cx" "$cy" "$cw" 80

# The Display menu opens below its button; Escape closes it.
open_menu Display 120
shot zoom1-display-menu
xdotool key Escape

# About from the Tools menu (the item above Quit, its last): over the
# calculator's client area, then closed with Return (OK).
check_about() {
  open_menu Tools 25
  xdotool key Up Up Return
  local about
  about="$(find_window '^About$')"
  [ -n "$about" ] || { fail "About did not open at zoom $zoom"; return; }
  geometry "$about"
  inside About "$X" "$Y" "$WIDTH" "$HEIGHT" "$cx" "$cy" "$cw" "$ch"
  crop "zoom$zoom-about" "$X" "$Y" "$WIDTH" "$HEIGHT"
  shot "zoom$zoom-about"
  xdotool key Return
  wait_for 5 sh -c "! xdotool search --onlyvisible --name '^About\$'" || fail "About did not close at zoom $zoom"
}
check_about

# A tap on the display's stack lines opens the stack view; a tap on its
# display comes back to the calculator.
tap 120 20
crop zoom1-stack-view "$cx" "$cy" "$cw" "$ch"
shot zoom1-stack-view
tap 120 20
crop zoom1-enter "$cx" "$cy" "$cw" 80

# Ctrl++ zooms in to 2: the window doubles, the numbers still show.
xdotool key ctrl+plus
zoom=2
wait_for 5 sh -c "xdotool getwindowgeometry --shell $main | grep -q '^WIDTH=480'" || fail "Ctrl++ did not zoom to 2"
client_area 271
shot zoom2
crop zoom2-enter "$cx" "$cy" "$cw" 160
check_about

# g twice opens the XEQ list over the keypad, drawn at the zoom; Escape
# closes it.
xdotool key Right Right
crop zoom2-xeq-list "$cx" "$cy" "$cw" "$ch"
shot zoom2-xeq-list
xdotool key Escape
crop zoom2-enter "$cx" "$cy" "$cw" 160

# Ctrl+Q saves and quits.
xdotool key ctrl+q
expect_quit "Ctrl+Q"
[ -f "$home/config/numbrel-pro/nbrQ/0.key" ] || fail "no saved state in $home/config/numbrel-pro"
stop_display

# ---- The next start, on a larger screen: the zoom and the state are kept ----
start_display 1280x1400
start_app
zoom=2
client_area 271
[ "$ww" -eq 480 ] || fail "second start: the window is ${ww} pixels wide, not 480 (the zoom kept)"
crop zoom2-enter "$cx" "$cy" "$cw" 160
xdotool key ctrl+plus
xdotool key ctrl+plus
zoom=4
wait_for 5 sh -c "xdotool getwindowgeometry --shell $main | grep -q '^WIDTH=960'" || fail "Ctrl++ did not zoom to 4"
client_area 271
shot zoom4
crop zoom4-enter "$cx" "$cy" "$cw" 320
# A click at zoom 4: the + key (device 218, 252) adds the two 42s.
tap 218 252
crop zoom4-sum "$cx" "$cy" "$cw" 320
check_about

# The program list's screen (a stand-in or the real one) from the Tools menu
# (the item above About); Escape brings the calculator back.
open_menu Tools 25
xdotool key Up Up Up Return
sleep 0.3
shot zoom4-program-list
xdotool key Escape
crop zoom4-sum "$cx" "$cy" "$cw" 320

# The layout "Zividur" from the Display menu (its last item) applies at once,
# the calculation kept; the window takes the new layout's height.
bar=$((wh - ch))
open_menu Display 120
xdotool key Up Return
wait_for 5 sh -c "[ \"\$(xdotool getwindowgeometry --shell $main | sed -n 's/^HEIGHT=//p')\" != $wh ]" ||
  fail "the layout Zividur did not change the window"
geometry "$main"
crop zoom4-zividur "$X" "$((Y + bar))" "$WIDTH" "$((HEIGHT - bar))"
shot zoom4-zividur

xdotool key ctrl+q
expect_quit "Ctrl+Q at zoom 4"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed; screenshots in $out"
  exit 1
fi
echo "all checks passed; screenshots in $out"

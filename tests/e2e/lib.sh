# shellcheck shell=bash
# Shared by the end-to-end scripts: a private home, bounded waits, the virtual
# display and its tray hosts, the demo site, the program and its log, its
# windows and the tray menu. A script sets `set -euo pipefail`, sources this
# file and calls e2e_home first.

# Everything below one work folder, which goes at exit together with whatever
# the script started.
e2e_home() {
  work=$(mktemp -d)
  pids=()
  trap e2e_cleanup EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_CACHE_HOME=$work/home/.cache XDG_DATA_DIRS=$work/share XDG_RUNTIME_DIR=$work/run LANG=C.UTF-8
  mkdir -p "$HOME" "$XDG_DATA_DIRS" "$XDG_RUNTIME_DIR" "$work/bin"
  chmod 700 "$XDG_RUNTIME_DIR"
  export PATH=$work/bin:$PATH
  # Accessibility bridges would start a bus of their own.
  export NO_AT_BRIDGE=1
  # No sound device, and no web site until a script starts the demo site.
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
  export TEVLO_NEWS_BASE_URL=http://127.0.0.1:9/ TEVLO_MAKER_BASE_URL=http://127.0.0.1:9/
  log=$HOME/.tevlo-news-watcher/logs/tevlo-news-watcher.log
}

# A program that failed to quit may ignore the polite request as well.
e2e_cleanup() {
  local index pid
  for ((index = ${#pids[@]} - 1; index >= 0; index--)); do
    kill "${pids[index]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    try_for 10 not_running "$pid" || kill -KILL "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}

# E2E_SCREENSHOTS names a folder that keeps the screen of a failure.
fail() {
  echo "FEHLER: $*" >&2
  if [ -n "${E2E_SCREENSHOTS:-}" ] && [ -n "${DISPLAY:-}" ]; then
    mkdir -p "$E2E_SCREENSHOTS"
    import -window root "$E2E_SCREENSHOTS/$(basename "$0")-$(date +%H%M%S).png" 2>/dev/null || true
  fi
  if [ -f "$log" ]; then tail -n 20 "$log" >&2; fi
  if [ -s "$work/program.out" ]; then tail -n 40 "$work/program.out" >&2; fi
  exit 1
}

try_for() {  # seconds, command...: true once the command succeeds
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

wait_for() {  # seconds, description, command...
  local seconds=$1 what=$2
  shift 2
  try_for "$seconds" "$@" || fail "$what"
}

# --- The program's log ------------------------------------------------------

log_count() {  # text: how many log lines hold it
  if [ -f "$log" ]; then grep -cF -- "$1" "$log" || true; else echo 0; fi
}

# --- Processes ----------------------------------------------------------------

running() {  # pid: alive and not yet a zombie
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

not_running() { ! running "$1"; }

# Starts the program as a login would, from the home folder, and waits for
# its tray start: a start that quietly gives way to a copy still running
# writes no such line.
start_program() {  # program, arguments...
  local starts executable
  starts=$(log_count "Tray-Icon Start angefordert")
  executable=$(readlink -f "$1")
  shift
  (cd "$work" && exec "$executable" "$@") >>"$work/program.out" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  wait_for 60 "das Programm meldet keinen neuen Tray-Start" started_after "$starts"
}

started_after() {  # number of tray starts before
  [ "$(log_count "Tray-Icon Start angefordert")" -gt "$1" ]
}

# --- Display and tray hosts ----------------------------------------------------

screen_width=1024

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 ${screen_width}x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  wait_for 60 "Xvfb startet nicht" test -s "$work/display"
  DISPLAY=:$(head -n 1 "$work/display")
  export DISPLAY
}

# The tray sits at the top right, beside the windows, which open at the top
# left on a display without a window manager.
start_trayer() {
  trayer --edge top --align right --widthtype request --height 32 --transparent false >/dev/null 2>&1 &
  pids+=($!)
  wait_for 60 "kein Tray-Host" xdotool search --onlyvisible --name '^panel$'
}

# --- Screen, icon and windows -------------------------------------------------

# The strip at the top of the screen where the tray sits.
tray_strip() {  # file
  import -window root -crop "${screen_width}x32+0+0" +repage "$1"
}

# The icon is where the tray strip changed once the program started.
# Call remember_tray before the start and find_tray_icon after it.
remember_tray() {
  tray_strip "$work/tray-before.png"
}

icon_box_appeared() {
  local box
  tray_strip "$work/tray-after.png"
  box=$(convert "$work/tray-before.png" "$work/tray-after.png" -compose difference -composite \
    -threshold 0 -trim -format '%w %h %X %Y' info: 2>/dev/null) || return 1
  read -r icon_w icon_h icon_x icon_y <<<"$box"
  [ "$icon_w" -gt 4 ] && [ "$icon_h" -gt 4 ]
}

find_tray_icon() {
  wait_for 60 "kein Tray-Icon zu sehen" icon_box_appeared
  icon_x=$((icon_x)) icon_y=$((icon_y))
  icon_cx=$((icon_x + icon_w / 2)) icon_cy=$((icon_y + icon_h / 2))
}

same_picture() {  # file, file
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

click_icon() {  # button: 1 left, 3 right
  xdotool mousemove "$icon_cx" "$icon_cy" click "$1"
}

visible_windows() {
  xdotool search --onlyvisible --name '' 2>/dev/null | sort
}

largest_window() {  # ids on standard input: the one with the largest area
  local id area best="" best_area=-1
  while read -r id; do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')" || continue
    area=$((WIDTH * HEIGHT))
    if [ "$area" -gt "$best_area" ]; then best=$id best_area=$area; fi
  done
  echo "$best"
}

window_id() {  # title pattern: the visible window with this title
  local ids
  ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || return 1
  [ -n "$ids" ] && head -n 1 <<<"$ids"
}

wait_window() {  # title pattern; sets window
  wait_for 60 "kein Fenster „$1“" window_id "$1"
  window=$(window_id "$1")
}

window_hidden() {  # id
  ! visible_windows | grep -qx "$1"
}

wait_window_gone() {  # id, description
  wait_for 60 "$2" window_hidden "$1"
}

# Answers the program's next dialog with this title by a key.
answer_dialog() {  # title pattern, key
  local dialog
  wait_window "$1"
  dialog=$window
  xdotool key "$2"
  wait_window_gone "$dialog" "der Dialog „$1“ bleibt offen"
}

# --- The tray menu ----------------------------------------------------------------

# The menu as the program builds it; "-" is a separator. Keys reach an item by
# its place, so a moved item shows up as the wrong effect.
tray_menu=("Alles Neue anzeigen" "Jetzt abfragen" "Anzahl Einträge" "Archiv" "Zur Webseite" "Protokoll anzeigen"
  "Fehler melden" "Update-Center" "Diagnose / Reparatur" "Sicherheit / Prüfsummen" "Ersteinrichtung" -
  "Hilfe zur Bedienung" "FAQ" "Release-Hinweise" "Info" - "Aktiv / Inaktiv" "Autostart"
  "Sound bei neuen Einträgen" "Abfragen pro Tag" - "Beenden")
declare -A tray_submenu=(
  ["Anzahl Einträge"]="6 Einträge|10 Einträge|20 Einträge|30 Einträge|50 Einträge|100 Einträge"
  ["Archiv"]="Archiv exportieren|Archiv leeren"
  ["Abfragen pro Tag"]="$(for n in 5 10 15 20 25 30 35 40 45 50 55 60 65 70 75 80 85 90; do
    printf '%s Abfragen pro Tag|' "$n"; done)"
)

menu_place() {  # label, labels...: sets place, counted from 1 with separators skipped
  local label=$1 item
  shift
  place=0
  for item in "$@"; do
    [ "$item" = - ] && continue
    place=$((place + 1))
    [ "$item" = "$label" ] && return 0
  done
  fail "„$label“ ist kein Menüpunkt"
}

menu_window_picture_changed() {  # menu window, picture before
  import -window "$1" "$work/menu-now.png" 2>/dev/null && ! same_picture "$work/menu-now.png" "$2"
}

# Drawn completely: two pictures in a row are the same.
window_settled() {  # window, file
  import -window "$1" "$work/settling.png" 2>/dev/null || return 1
  if [ -f "$2" ] && same_picture "$work/settling.png" "$2"; then return 0; fi
  mv "$work/settling.png" "$2"
  return 1
}

# The menu is the largest window that was not there before the right click,
# once it is at least 100 pixels each way; GTK maps a few tiny helper windows
# beside it.
menu_window_opened() {  # visible windows before
  menu=$(comm -13 <(echo "$1") <(visible_windows) | largest_window)
  [ -n "$menu" ] && [ "$(xdotool getwindowgeometry --shell "$menu" | grep -c -E '^(WIDTH|HEIGHT)=[0-9]{3,}$')" = 2 ]
}

# Right click on the icon, then the keys that reach the item: Down to it,
# Right into a submenu, Return. The first Down must visibly mark the first
# item; until it does, the menu has not taken the keyboard yet.
choose() {  # "Item" or "Submenu > Item"
  local top=${1%% > *} child="" before keys=() step
  [ "$top" != "$1" ] && child=${1#* > }
  before=$(visible_windows)
  click_icon 3
  wait_for 30 "das Tray-Menü geht nicht auf" menu_window_opened "$before"
  rm -f "$work/menu-closed.png"
  wait_for 30 "das Tray-Menü wird nicht fertig gezeichnet" window_settled "$menu" "$work/menu-closed.png"
  for step in 1 2 3 4 5; do
    xdotool key Down
    try_for 5 menu_window_picture_changed "$menu" "$work/menu-closed.png" && break
    [ "$step" -lt 5 ] || fail "das Tray-Menü nimmt keine Tasten an"
  done
  menu_place "$top" "${tray_menu[@]}"
  for ((step = 1; step < place; step++)); do keys+=(Down); done
  if [ -n "$child" ]; then
    local children
    IFS='|' read -r -a children <<<"${tray_submenu[$top]}"
    menu_place "$child" "${children[@]}"
    keys+=(Right)
    for ((step = 1; step < place; step++)); do keys+=(Down); done
  fi
  keys+=(Return)
  xdotool key --delay 60 "${keys[@]}"
  wait_window_gone "$menu" "das Tray-Menü bleibt offen"
}

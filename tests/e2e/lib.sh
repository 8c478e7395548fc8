# shellcheck shell=bash
# Shared by the end-to-end scripts: a private home, bounded waits, the virtual
# display and its tray hosts, the demo site, the program and its log, its
# windows and the tray menu. A script sets `set -euo pipefail`, sources this
# file and calls e2e_home first.

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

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
  log_mark=0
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
  if [ -s "$work/host.out" ]; then tail -n 20 "$work/host.out" >&2; fi
  # A sanitizer's report is shown whole: its first frames say the most.
  if grep -q '^==[0-9]*==ERROR' "$work/program.out" 2>/dev/null; then
    sed -n '/^==[0-9]*==ERROR/,$p' "$work/program.out" >&2
  elif [ -s "$work/program.out" ]; then
    tail -n 40 "$work/program.out" >&2
  fi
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

# Waits look at lines written after the last mark only, so an earlier line of
# the same kind never answers a later question.
mark_log() {
  log_mark=$(if [ -f "$log" ]; then wc -l <"$log"; else echo 0; fi)
}

logged_since_mark() {  # text
  [ -f "$log" ] && tail -n "+$((log_mark + 1))" "$log" | grep -qF -- "$1"
}

wait_log() {  # text: a line holding it, after the last mark
  wait_for 60 "keine Protokollzeile „$1“" logged_since_mark "$1"
}

# --- Processes ----------------------------------------------------------------

running() {  # pid: alive and not yet a zombie
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

not_running() { ! running "$1"; }

# The demo site on a free port; the program reads both of its addresses there.
start_demo_site() {  # server program
  "$1" --port 0 >"$work/demo.address" 2>/dev/null &
  demo_pid=$!
  pids+=("$demo_pid")
  wait_for 30 "die Demo-Seite startet nicht" test -s "$work/demo.address"
  TEVLO_NEWS_BASE_URL=$(head -n 1 "$work/demo.address")
  export TEVLO_NEWS_BASE_URL TEVLO_MAKER_BASE_URL=$TEVLO_NEWS_BASE_URL
}

publish_article() {
  kill -USR1 "$demo_pid"
}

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

# The program ends by itself after "Beenden" or a termination request, and
# ends well.
wait_program_end() {  # description
  local status=0
  wait_for 60 "$1" not_running "$program_pid"
  wait "$program_pid" || status=$?
  [ "$status" -eq 0 ] || fail "$1: Rückgabewert $status"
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
  trayer --edge top --align right --widthtype request --height 32 --transparent false >"$work/host.out" 2>&1 &
  pids+=($!)
  wait_for 60 "kein Tray-Host" xdotool search --onlyvisible --name '^panel$'
}

# Runs the calling script again inside a private D-Bus session, so nothing of
# the machine's own session takes part: on a desktop with a StatusNotifier
# host, Qt would put the icon there instead of into the test's tray.
in_private_bus() {  # the script's arguments
  if [ -z "${E2E_PRIVATE_BUS:-}" ]; then
    E2E_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
  fi
}

bus_name_owned() {  # name
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}

watcher_property() {  # property of the StatusNotifierWatcher
  gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1"
}

status_notifier_host_ready() {
  bus_name_owned org.kde.StatusNotifierWatcher && watcher_property IsStatusNotifierHostRegistered | grep -q true
}

# xfce4-panel with one panel across the top: a spacer, then the status tray,
# which is both an XEmbed tray and a StatusNotifier host. The settings are
# there before the panel starts, so it skips its first-run question.
start_xfce_panel() {
  local channel=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
  mkdir -p "$channel"
  cat >"$channel/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
XML
  # The panel finds its plugins, and the bus the settings daemon, in the
  # system's data folders; the daemon, started by the bus, reads this home.
  export XDG_DATA_DIRS=$XDG_DATA_DIRS:/usr/share
  dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DATA_DIRS \
    XDG_RUNTIME_DIR DISPLAY NO_AT_BRIDGE
  xfce4-panel --disable-wm-check >"$work/host.out" 2>&1 &
  pids+=($!)
  wait_for 60 "die Leiste erscheint nicht" xdotool search --onlyvisible --name '^xfce4-panel$'
  wait_for 60 "die Leiste meldet keinen StatusNotifier-Host" status_notifier_host_ready
}

# --- Screen, icon and windows -------------------------------------------------

# The strip at the top of the screen where the tray sits.
tray_strip() {  # file
  import -window root -crop "${screen_width}x32+0+0" +repage "$1"
}

# The icon is where the tray strip changed once the program started, taken
# when two looks in a row agree, so a panel still making room has finished.
# Call remember_tray before the start and find_tray_icon after it.
remember_tray() {
  tray_strip "$work/tray-before.png"
  rm -f "$work/tray-last.png"
}

icon_box_appeared() {
  local box
  tray_strip "$work/tray-now.png"
  if [ ! -f "$work/tray-last.png" ] || ! same_picture "$work/tray-now.png" "$work/tray-last.png"; then
    mv "$work/tray-now.png" "$work/tray-last.png"
    return 1
  fi
  box=$(convert "$work/tray-before.png" "$work/tray-now.png" -compose difference -composite \
    -threshold 0 -trim -format '%w %h %X %Y' info: 2>/dev/null) || return 1
  read -r icon_w icon_h icon_x icon_y <<<"$box"
  [ "$icon_w" -gt 4 ] && [ "$icon_h" -gt 4 ]
}

find_tray_icon() {
  wait_for 60 "kein Tray-Icon zu sehen" icon_box_appeared
  icon_x=$((icon_x)) icon_y=$((icon_y))
  icon_cx=$((icon_x + icon_w / 2)) icon_cy=$((icon_y + icon_h / 2))
}

icon_picture() {  # file: the icon as the screen shows it now
  import -window root -crop "${icon_w}x${icon_h}+${icon_x}+${icon_y}" +repage "$1"
}

same_picture() {  # file, file
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

# Red as in "something is unread": clearly more red than green and blue.
icon_shows_red() {
  icon_picture "$work/icon-now.png"
  convert "$work/icon-now.png" -format '%c' histogram:info: |
    awk -F'[(,)]' '$2 > 150 && $2 - $3 > 80 && $2 - $4 > 80 { found = 1 } END { exit !found }'
}

icon_is() {  # file: the icon looks exactly like this picture now
  icon_picture "$work/icon-now.png"
  same_picture "$work/icon-now.png" "$1"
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

# The box of a plain-coloured area in the top or bottom band of a window,
# where the program's buttons sit. Text in that colour is too thin to count.
find_colour_area() {  # window id, colour, North|South, band height
  local box
  import -window "$1" "$work/window.png" 2>/dev/null || return 1
  box=$(convert "$work/window.png" -gravity "$3" -crop "0x$4+0+0" +repage \
    -fill black +opaque "$2" -fill white -opaque "$2" -morphology Erode Square:3 \
    -trim -format '%w %h %X %Y %H' info: 2>/dev/null) || return 1
  read -r area_w area_h area_x area_y area_band <<<"$box"
  [ "$area_w" -gt 1 ] || return 1
  area_x=$((area_x)) area_y=$((area_y))
  if [ "$3" = South ]; then
    area_y=$(($(identify -format '%h' "$work/window.png") - area_band + area_y))
  fi
}

click_colour_area() {  # window id, colour, North|South, band height, description
  wait_for 30 "$5 nicht gefunden" find_colour_area "$1" "$2" "$3" "$4"
  xdotool mousemove --window "$1" $((area_x + area_w / 2)) $((area_y + area_h / 2)) click 1
}

# The program's two kinds of button: dark for the main one of a window,
# light for the others.
dark_button='#173A7A'
light_button='#E7EEF9'

# Closes a window as a user would: with its "Schließen" button, dark or
# light, or, where it has none, with the close button of the title bar.
close_window() {  # id, dark|light|titlebar
  case "$2" in
    dark) click_colour_area "$1" "$dark_button" South 70 "Schließen" ;;
    light) click_colour_area "$1" "$light_button" South 70 "Schließen" ;;
    titlebar) "$e2e_dir/close-window" "$1" ;;
  esac
  wait_window_gone "$1" "das Fenster bleibt offen"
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
  # A slow program may take seconds to redraw; a second Down only goes out
  # when the first clearly went elsewhere.
  for step in 1 2 3; do
    xdotool key Down
    try_for 20 menu_window_picture_changed "$menu" "$work/menu-closed.png" && break
    [ "$step" -lt 3 ] || fail "das Tray-Menü nimmt keine Tasten an"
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

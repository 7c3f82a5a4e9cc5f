#!/usr/bin/env bash
# Manual check in a real host: Ardour 7 (GUI, under Xvfb, on its None (Dummy)
# audio backend) loads the Linux VST 2 plug-in on one track, opens the
# plug-in's own editor, and XTest input (xdotool) right-clicks the editor and
# picks "Look Ahead > 10 ms", then "Look Ahead > 0 ms". After each step a Lua
# snippet, typed into Ardour's scripting window and run there, writes the
# latency Ardour holds for the processor, its route and the session; the
# script prints those lines and keeps a screenshot of each step (the plug-in
# window's latency button shows the value too).
#
# Not part of the test command: Ardour's GUI takes a minute or so to run
# through this, and the clicks go to fixed screen points (Xvfb 1600x1300,
# Ardour 7.3 layout). Every step leaves a screenshot in the output folder, so
# a click that missed shows there.
#
# Usage: scripts/ardour-latency-check.sh [plugin.so] [output-dir]
#   plugin.so   default build/linux/hushwarden.so
#   output-dir  default a new folder under /tmp; kept afterwards
# Environment: HW_RATE (sample rate, default 48000), HW_GDB=0 to skip the gdb
# breakpoint that logs each host callback with opcode 13 (audioMasterIOChanged).
# Needs: ardour (7), ardour7-lua, Xvfb, xdotool, imagemagick (import, convert),
# optionally gdb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
plugin=$(realpath "${1:-$root/build/linux/hushwarden.so}")
out=${2:-$(mktemp -d /tmp/hw-ardour-check.XXXXXX)}
mkdir -p "$out"
out=$(realpath "$out")
rate=${HW_RATE:-48000}
expected=$((rate / 100))   # 10 ms of look-ahead in samples
for tool in ardour ardour7-lua Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -f "$plugin" ] || { echo "no plug-in at $plugin" >&2; exit 2; }

# A private home: Ardour's configuration, its plug-in cache and the plug-in's
# own stored look-ahead setting all live under it.
work=$out/work
rm -rf "$work"
mkdir -p "$work/home/.config/ardour7" "$work/home/.cache" "$work/plug"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
cp "$plugin" "$work/plug/"
so=$work/plug/$(basename "$plugin")
# Ardour takes a scan cache entry only when it is not older than the library;
# the scanner stamps the entry in whole seconds, so the copy gets a whole
# second stamp from before the scan.
touch -d "@$(($(date +%s) - 10))" "$so"
export LXVST_PATH=$work/plug VST_PATH=$work/plug
latency_file=$out/latency.txt
: >"$latency_file"

cat >"$XDG_CONFIG_HOME/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-lxvst" value="$work/plug"/>
    <Option name="use-lxvst" value="1"/>
    <Option name="discover-plugins-on-start" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <UI>
      <Window name="luawindow" visible="1" x-off="960" y-off="760" x-size="640" y-size="480"/>
    </UI>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="$rate" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
touch "$XDG_CONFIG_HOME/ardour7/.a7"   # skips the first-run wizard

# Ardour lists a VST 2 plug-in from its scan cache; its scanner fills it.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f -q "$so"

# The session: one stereo track carrying the plug-in, made headless.
cat >"$work/make-session.lua" <<EOF
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate($rate)
local s = create_session("$work/sess", "sess", $rate)
assert(s, "session not created")
local t = s:new_audio_track(2, 2, nil, 1, "Gate", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
-- Listing the plug-ins first makes the headless tool read the scan cache.
local listed = false
for i in ARDOUR.LuaAPI.list_plugins():iter() do
  if i.type == ARDOUR.PluginType.LXVST and i.name == "Hushwarden" then listed = true end
end
assert(listed, "plug-in not in Ardour's plug-in list")
local p = ARDOUR.LuaAPI.new_plugin(s, "Hushwarden", ARDOUR.PluginType.LXVST, "")
assert(not p:isnil(), "plug-in not instantiated")
t:add_processor_by_index(p, 0, nil, true)
s:save_state("")
close_session()
EOF
timeout 120 ardour7-lua "$work/make-session.lua" >"$out/make-session.log" 2>&1 ||
  { cat "$out/make-session.log" >&2; exit 1; }

# The snippet run inside Ardour: one line per plug-in processor.
cat >"$work/probe.lua" <<'EOF'
local label = ...
local out = io.open(LATENCY_FILE, "a")
local function try(f) local ok, v = pcall(f) if ok then return tostring(v) else return "n/a" end end
for r in Session:get_routes():iter() do
  local i = 0
  while true do
    local p = r:nth_plugin(i)
    if p:isnil() then break end
    out:write(string.format("%s: route=%s processor=%s processor.signal_latency=%s route.signal_latency=%s route.playback_latency=%s session.worst_route_latency=%s\n",
      label, r:name(), p:display_name(),
      try(function() return p:signal_latency() end),
      try(function() return r:signal_latency() end),
      try(function() return r:playback_latency(true) end),
      try(function() return Session:worst_route_latency() end)))
    i = i + 1
  end
end
out:close()
EOF

display=
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
export DISPLAY=$display
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  sleep 1
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1600x1300x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
sleep 1

shot() { import -window root "$out/$1.png"; }
visible() { { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | head -1; }
wait_for() {  # regex, seconds
  local i
  for ((i = 0; i < $2 * 2; i++)); do
    [ -n "$(visible "$1")" ] && return 0
    sleep 0.5
  done
  return 1
}
probe() {  # label
  local before
  before=$(wc -l <"$latency_file")
  local lua
  lua=$(visible 'Lua - Ardour$')
  [ -n "$lua" ] || { echo "Ardour's scripting window is not open" >&2; shot fail-no-lua; exit 1; }
  # The plug-in's editor takes the keyboard focus when it shows its menu;
  # the scripting window gets it back before the typing.
  xdotool windowraise "$lua"
  xdotool windowfocus "$lua"
  eval "$(xdotool getwindowgeometry --shell "$lua")"
  xdotool mousemove $((X + 300)) $((Y + 140)) click 1
  xdotool key ctrl+a
  xdotool type --delay 5 "LATENCY_FILE=\"$latency_file\" local f=io.open(\"$work/probe.lua\") load(f:read(\"*a\"))(\"$1\") f:close()"
  xdotool mousemove $((X + 17)) $((Y + 347)) click 1   # "Run"
  local i
  for ((i = 0; i < 20; i++)); do
    [ "$(wc -l <"$latency_file")" -gt "$before" ] && return 0
    sleep 0.5
  done
  echo "the Lua probe wrote nothing" >&2
  shot "fail-probe-$1"
  exit 1
}
# A look-ahead choice in the plug-in's context menu, by mouse: right-click in
# the editor's wave view, hover "Look Ahead", slide right into the submenu,
# then down to the item (row 0: 0 ms, 1: 5 ms, 2: 10 ms).
choose_look_ahead() {  # row, screenshot name
  local w
  w=$(visible 'Hushwarden .by ')
  [ -n "$w" ] || { echo "the plug-in window is not open" >&2; shot fail-no-editor; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$w")"
  local cx=$((X + 232)) cy=$((Y + 242))
  xdotool mousemove $cx $cy click 3
  sleep 1
  xdotool mousemove $((cx + 50)) $((cy + 12))
  sleep 0.8
  xdotool mousemove $((cx + 130)) $((cy + 12))
  sleep 0.5
  xdotool mousemove $((cx + 136)) $((cy + 12 + 20 * $1))
  sleep 0.5
  shot "$2-menu"
  xdotool click 1
  sleep 2
  shot "$2"
}

(cd "$work" && exec ardour -n -a "$work/sess/sess.ardour") >"$out/ardour.log" 2>&1 &
ardour_pid=$!
pids+=("$ardour_pid")
# The GUI warns that the engine device differs from the one the headless
# tool recorded in the session; the warning's OK button lets it go on.
for ((i = 0; i < 180; i++)); do
  [ -n "$(visible '^sess - Ardour$')" ] && break
  warning=$(visible '^Ardour$')
  if [ -n "$warning" ] && [ $((i % 10)) = 9 ]; then
    shot 00-warning
    eval "$(xdotool getwindowgeometry --shell "$warning")"
    xdotool mousemove $((X + WIDTH - 54)) $((Y + HEIGHT - 25)) click 1
  fi
  sleep 0.5
done
[ -n "$(visible '^sess - Ardour$')" ] || { shot fail-no-session; echo "Ardour did not open the session (see $out)" >&2; exit 1; }
sleep 5
if [ "${HW_GDB:-1}" != 0 ] && command -v gdb >/dev/null; then
  # Logs each host callback with opcode 13, with the calling thread and stack.
  cat >"$work/opcode13.gdb" <<'EOF'
set pagination off
set confirm off
break ARDOUR::Session::vst_callback if $esi == 13
commands
silent
printf "host callback: opcode=%d (audioMasterIOChanged) initialDelay=%d\n", $esi, *(int*)($rdi + 80)
python print("calling thread: %s" % gdb.selected_thread().name)
bt 12
continue
end
continue
EOF
  gdb -p "$ardour_pid" -batch -x "$work/opcode13.gdb" >"$out/gdb.log" 2>&1 &
  pids+=($!)
  sleep 5
fi
shot 01-session
probe "session loaded"

xdotool key alt+m   # the Mixer
sleep 2
shot 02-mixer
# The processor box of the track's strip: the plug-in's entry, double-clicked.
xdotool mousemove 333 207 click --repeat 2 --delay 80 1
wait_for 'Hushwarden .by ' 15 || { shot fail-no-editor; echo "the plug-in window did not open" >&2; exit 1; }
sleep 2
shot 03-editor-open
probe "editor open"

choose_look_ahead 2 04-look-ahead-10ms
probe "after 10 ms"
choose_look_ahead 0 05-look-ahead-0ms
probe "after 0 ms"

w=$(visible 'Hushwarden .by ')
eval "$(xdotool getwindowgeometry --shell "$w")"
for step in 03-editor-open 04-look-ahead-10ms 05-look-ahead-0ms; do
  # The plug-in window's toolbar, whose first button shows the latency.
  convert "$out/$step.png" -crop "120x30+$X+$Y" +repage "$out/$step-latency-button.png"
done

echo "Ardour's latency for the plug-in (sample rate $rate; 10 ms is $expected samples):"
cat "$latency_file"
if [ -f "$out/gdb.log" ]; then
  echo "host callbacks with opcode 13 seen by gdb: $(grep -c '^host callback' "$out/gdb.log" || true)"
  grep '^host callback' "$out/gdb.log" || true
fi
echo "screenshots and logs: $out"
after10=$(sed -n 's/^after 10 ms: .*processor.signal_latency=\([0-9]*\).*/\1/p' "$latency_file" | head -1)
after0=$(sed -n 's/^after 0 ms: .*processor.signal_latency=\([0-9]*\).*/\1/p' "$latency_file" | head -1)
if [ "$after10" = "$expected" ] && [ "$after0" = 0 ]; then
  echo "PASS: Ardour followed the look-ahead: $after10 samples after 10 ms, $after0 after 0 ms"
else
  echo "FAIL: expected $expected after 10 ms and 0 after 0 ms; Ardour held '${after10}' and '${after0}'"
  exit 1
fi

# shellcheck shell=bash
# The demo chain on a desktop of its own, for the system test and the user
# guide's pictures (sourced by both): a virtual X display (Xvfb), a private
# session bus on which the frame hub, the serial line server and the
# accessibility bus start by activation, relay-sim on a pseudo-terminal
# connected as the serial line server's port, settings in a temporary
# folder, and zek; every program with its accessibility interface on.
#
#   desktop_missing_tools       prints the tools that are missing, if any
#   desktop_start BIN DIR       starts all but zek, with DIR as the scratch folder
#   desktop_start_zek [ARG...]  starts zek (its pid in $desktop_zek_pid)
#   desktop_stop                ends what desktop_start started, by pid
#
# The write password is "geheim" (its file: $desktop_dir/write-password).

desktop_tools=(Xvfb xdotool pdftotext dbus-daemon dbus-send)
desktop_atspi_launcher=/usr/libexec/at-spi-bus-launcher

# The Debian python3 with the accessibility bindings (python3-gi,
# gir1.2-atspi-2.0); another python3 on the PATH may lack them.
desktop_python() {
  local python
  for python in /usr/bin/python3 python3; do
    if "$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' 2>/dev/null; then
      echo "$python"
      return 0
    fi
  done
  return 1
}

desktop_missing_tools() {
  local tool missing=()
  for tool in "${desktop_tools[@]}"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ -x "$desktop_atspi_launcher" ] || missing+=("at-spi2-core")
  desktop_python >/dev/null || missing+=("python3-gi with gir1.2-atspi-2.0")
  [ ${#missing[@]} -eq 0 ] || echo "${missing[*]}"
}

desktop_pids=()  # what desktop_start started itself, stopped last first

# Waits up to 20 s for a command to succeed.
desktop_wait() {
  local _
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The process id of a bus name's owner, or nothing.
desktop_owner_pid() {
  { dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2>/dev/null || true; } | awk '/uint32/ {print $2}'
}

desktop_start() {
  desktop_bin=$1
  desktop_dir=$2
  export HOME=$desktop_dir/home
  export XDG_CONFIG_HOME=$desktop_dir/config XDG_DATA_HOME=$desktop_dir/data XDG_RUNTIME_DIR=$desktop_dir/run
  export XDG_CACHE_HOME=$desktop_dir/cache
  export VLK_USER_REGISTRY=$desktop_dir/registry/user VLK_MACHINE_REGISTRY=$desktop_dir/registry/machine
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  export LANG=C.UTF-8 LC_ALL=
  # Every program here, the servers started by the bus too, is on the
  # display with its accessibility interface on.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  unset SESSION_MANAGER WAYLAND_DISPLAY QT_QPA_PLATFORM

  # Xvfb writes its display number once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$desktop_dir/display" >"$desktop_dir/xvfb.log" 2>&1 &
  desktop_pids+=($!)
  if ! desktop_wait test -s "$desktop_dir/display"; then
    echo "Xvfb did not start: $(cat "$desktop_dir/xvfb.log")" >&2
    return 1
  fi
  DISPLAY=:$(cat "$desktop_dir/display")
  export DISPLAY

  # The servers' activation files go into $XDG_DATA_HOME, which the bus reads.
  "$desktop_bin/framehub" /REGSERVER
  "$desktop_bin/uartgate" /REGSERVER
  local bus_info
  bus_info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_info")
  export DBUS_SESSION_BUS_ADDRESS
  desktop_pids+=("$(sed -n 2p <<<"$bus_info")")

  "$desktop_bin/zekctl" hub default-mapping 6 >/dev/null
  "$desktop_bin/relay-sim" --program 24 --hardware 3 --label "ZEK1-1*E Version:" \
    --block 1400062e1f0603040000000000000074 --trip e8030000d007f40118ee \
    --store "$desktop_dir/relay.zek" --path-file "$desktop_dir/relay-line.path" \
    --control "$desktop_dir/relay-control" \
    >/dev/null 2>"$desktop_dir/relay-sim.log" &
  desktop_pids+=($!)
  desktop_wait test -s "$desktop_dir/relay-line.path" || { echo "relay-sim did not start" >&2; return 1; }
  ln -sfn "$(cat "$desktop_dir/relay-line.path")" "$desktop_dir/relay-line"
  "$desktop_bin/zekctl" line connect "$desktop_dir/relay-line" >"$desktop_dir/line.log" 2>&1

  printf 'geheim\n' >"$desktop_dir/write-password"
  "$desktop_bin/zekctl" password set-write --password-file "$desktop_dir/write-password" >/dev/null
}

desktop_start_zek() {
  "$desktop_bin/zek" "$@" >"$desktop_dir/zek.log" 2>&1 &
  desktop_zek_pid=$!
}

desktop_stop() {
  local pid i names=(VLK_Framehub.Application VLK_ZEK_Serial.Application org.a11y.Bus) started=()
  [ -n "${desktop_zek_pid:-}" ] && started+=("$desktop_zek_pid")
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    for i in "${names[@]}"; do
      pid=$(desktop_owner_pid "$i")
      [ -n "$pid" ] && started+=("$pid")
    done
  fi
  for (( i = ${#desktop_pids[@]} - 1; i >= 0; i-- )); do started+=("${desktop_pids[i]}"); done
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  # The servers may still write their settings while they end.
  for pid in "${started[@]}"; do
    desktop_wait desktop_gone "$pid" || true
  done
  wait 2>/dev/null || true
}

# True when the process has ended (a zombie has ended too).
desktop_gone() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [[ $state == Z* ]]
}

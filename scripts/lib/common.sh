# shellcheck shell=bash
# Shared by the scripts in scripts/: their help, the installation of the
# Debian packages and the build folder.

VLK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Prints the calling script's head comment (its help) without the '#'s.
vlk_help() {
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
}

# Installs the packages the system needs that are missing, and the extra
# ones named (needs root or sudo for that).
# shellcheck disable=SC2120  # callers name extra packages, or none
vlk_install_packages() {
  "$VLK_ROOT/scripts/install-packages" "$@"
}

# Configures (once) and builds one variant of the tree in build/<name>.
#   vlk_build <name> [cmake options...]
vlk_build() {
  local name=$1; shift
  local dir=$VLK_ROOT/build/$name
  cmake -S "$VLK_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
  # For the calling script: the folder it builds in.
  # shellcheck disable=SC2034
  VLK_BUILD_DIR=$dir
}

# Registers the frame hub and the serial line server of a bin folder for
# starting on demand, for the user who runs this, and says so.
vlk_register_servers() {
  "$1/framehub" /REGSERVER
  "$1/uartgate" /REGSERVER
  echo "Registered framehub and uartgate for starting on demand" \
    "(in ${XDG_DATA_HOME:-$HOME/.local/share}/dbus-1/services)"
}

# The folder of relay-sim's files (its block, its line's link, its log) for
# runs with this user's own settings (scripts/run --keep or --install).
vlk_demo_state() {
  echo "${XDG_STATE_HOME:-$HOME/.local/state}/vlk-zek-demo"
}

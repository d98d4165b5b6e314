# Shared by the scripts in scripts/: their help, the installation of the
# Debian packages and the build folder.

VLK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Prints the calling script's head comment (its help) without the '#'s.
vlk_help() {
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
}

# Installs the packages the system needs that are missing, and the extra
# ones named (needs root or sudo for that).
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
  VLK_BUILD_DIR=$dir
}

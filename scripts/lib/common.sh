# Shared by the scripts in scripts/: the Debian packages the system needs and
# their installation, and the build folder.

VLK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Everything the build, the tests and the demo need on Debian 12.
VLK_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libsdbus-c++-dev libsdbus-c++-bin libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus-daemon dbus-bin fonts-liberation
)

# Installs the packages that are missing (needs root or sudo for that).
vlk_install_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then
      sudo=(sudo)
    else
      echo "error: packages missing (${missing[*]}); run as root or install sudo" >&2
      return 1
    fi
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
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

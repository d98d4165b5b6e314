#!/usr/bin/env bash
# The Debian packages as a user gets them: scripts/package builds them (and
# lintian passes them), they hold exactly the expected files, and unpacked
# into a scratch root (never into the system) every program there finds its
# libraries in the package or the system and starts (--version) with
# nothing from the build tree, and each server started there where a window
# can show loads its window part from the package. Skipped (77) where dpkg-buildpackage or a
# build dependency is missing (scripts/install-packages installs them), and
# in sanitizer builds (the package is built without sanitizers).
#
#   package_test.sh SOURCE_DIR WORK_DIR EXPECTED_CONTENTS [SANITIZER]
set -uo pipefail

src=$1 work=$(mkdir -p "$2" && cd "$2" && pwd) expected=$3 sanitize=${4:-}
if [ -n "$sanitize" ]; then
  echo "a $sanitize build: the package is built and tested by the normal build: skipped"
  exit 77
fi
for tool in dpkg-buildpackage dpkg-checkbuilddeps dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (dpkg-dev): skipped"; exit 77; }
done
if ! dpkg-checkbuilddeps "$src/debian/control"; then
  echo "build dependencies are missing (scripts/install-packages installs them): skipped"
  exit 77
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

started=$(date +%s)
if ! CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} "$src/scripts/package" --out "$work"; then
  echo "FAIL: scripts/package failed"
  exit 1
fi
echo "scripts/package took $(($(date +%s) - started)) s"

# The package build configures no tests and no benchmarks: it looks for
# neither GoogleTest nor Google Benchmark and has no test or bench target.
cache=""
for file in "$work"/src/zek-*/obj-*/CMakeCache.txt; do
  [ -e "$file" ] && { cache=$file; break; }
done
if [ -z "$cache" ]; then
  fail "no CMakeCache.txt of the package build in $work/src"
else
  grep -E '^(GTest|GMock|benchmark)_DIR' "$cache" && fail "the package build looked for GoogleTest or Google Benchmark"
  grep -E '^build (bin/[a-z_]+_tests?|bin/vlk-bench-[a-z]+):' "$(dirname "$cache")/build.ninja" &&
    fail "the package build has test or benchmark targets"
fi

# The files of both packages, as "package: /path", against the list.
contents=$work/contents.txt
for package in zek zek-tools; do
  deb=""
  for file in "$work/${package}"_*.deb; do
    [ -e "$file" ] && [ "${file#*-dbgsym_}" = "$file" ] && { deb=$file; break; }
  done
  [ -n "$deb" ] || { fail "no $package package in $work"; continue; }
  dpkg-deb --fsys-tarfile "$deb" | tar -tvf - | awk -v p="$package" '$1 !~ /^d/ { sub(/^\./, "", $6); print p ": " $6 }'
done | LC_ALL=C sort >"$contents"
if ! diff -u <(grep -v '^#' "$expected" | LC_ALL=C sort) "$contents"; then
  fail "the packages' files differ from $expected (- expected, + packaged)"
fi

# Unpacked into a scratch root, as dpkg would install them.
root=$work/root
rm -rf "$root"
mkdir -p "$root"
for deb in "$work"/zek_*.deb "$work"/zek-tools_*.deb; do
  dpkg-deb -x "$deb" "$root"
done

# Every ELF file: each library it needs is in the package or is a system
# library that a Debian package installed, none from the build or the source.
declare -A owned
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  while read -r name arrow path _; do
    [ "$arrow" = "=>" ] || continue
    if [ "$path" = "not" ]; then
      fail "${file#"$root"} needs $name, which is not found"
    elif [[ $path == "$root"/* ]]; then
      :
    elif [ -z "${owned[$path]:-}" ]; then
      if dpkg -S "$(readlink -f "$path")" >/dev/null 2>&1 || dpkg -S "$path" >/dev/null 2>&1; then
        owned[$path]=yes
      else
        owned[$path]=no
      fi
    fi
    [ "${owned[$path]:-yes}" = no ] && fail "${file#"$root"} takes $name from $path, which no package installed"
  done < <(env -i PATH=/usr/bin:/bin ldd "$file" 2>&1)
done < <(find "$root" -type f -print0)

# Every program starts from the root with a clean environment and tells
# its version.
home=$work/home
mkdir -p "$home"
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
for program in "$root"/usr/bin/*; do
  out=$(env -i PATH=/usr/bin:/bin HOME="$home" "$program" --version 2>&1)
  status=$?
  first=$(head -n 1 <<<"$out")
  if [ $status -ne 0 ]; then
    fail "${program#"$root"} --version ended with status $status: $out"
  elif [[ $first != *" $version"* ]]; then
    fail "${program#"$root"} --version says '$first', not version $version"
  else
    echo "ok: ${program#"$root"} --version: $first"
  fi
done

# Each server from the root on a bus of its own, started as activation
# starts it, where a window can show (Qt's offscreen platform): its window
# part is the package's, and its window answers Raise.
runtime=$work/runtime
mkdir -p "$runtime" && chmod 700 "$runtime"
for server in framehub:VLK_Framehub.Application:libFramehubWindow.so \
              uartgate:VLK_ZEK_Serial.Application:libUartgateWindow.so; do
  IFS=: read -r program name part <<<"$server"
  out=$(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
    dbus-run-session -- bash -c '
      "$1" -Embedding 2>/dev/null & pid=$!
      for _ in $(seq 100); do
        busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus NameHasOwner s "$2" |
          grep -q true && break
        sleep 0.1
      done
      grep -qF "$3" "/proc/$pid/maps" || echo "its window part $3 is not loaded"
      busctl --user call "$2" /Application VLK.Window Raise 2>&1 || echo "Raise failed"
      kill "$pid"; wait "$pid"' check "$root/usr/bin/$program" "$name" "$root/usr/lib/vlk/$part" 2>&1 |
      grep -v '^dbus-daemon\[')
  if [ -n "$out" ]; then
    fail "$program from the package: $out"
  else
    echo "ok: $program from the package shows its window from $part"
  fi
done

echo "the package test took $(($(date +%s) - started)) s"
[ "$failures" -eq 0 ] || exit 1
# The build's copy of the tree and the root are kept only to look at a failure.
rm -rf "$work/src" "$root"

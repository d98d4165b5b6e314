#!/usr/bin/env bash
# zekctl's bash completion as bash runs it: the words offered for a command
# line, with zekctl found beside the installed script when it is not on
# PATH, or as typed. The settings and the handheld are a scratch folder's.
#
#   completion_test.sh ZEKCTL COMPLETION_SCRIPT SAMPLE.zek
set -uo pipefail
export LC_ALL=C

zekctl_built=$1 script=$2 sample=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export VLK_USER_REGISTRY=$scratch/registry/user VLK_MACHINE_REGISTRY=$scratch/registry/machine

# An installation: bin/zekctl and share/bash-completion/completions/zekctl.
install -D "$zekctl_built" "$scratch/prefix/bin/zekctl"
install -D -m 644 "$script" "$scratch/prefix/share/bash-completion/completions/zekctl"
zekctl=$scratch/prefix/bin/zekctl

# Two extra ports of the serial line server, and a handheld with two sets.
ports=$VLK_USER_REGISTRY/software/vlk/zek_serial/settings
mkdir -p "$ports"
printf '[Software\\VLK\\ZEK_Serial\\Settings]\n"ExtraPorts"="%s;%s"\n' \
  "$scratch/line-a" "$scratch/line-b" >"$ports/@values.ini"
mkdir -p "$scratch/palm"
"$zekctl" -q palm folder "$scratch/palm" >/dev/null || exit 1
"$zekctl" -q palm import "$sample" --name "Feeder 3" >/dev/null || exit 1
"$zekctl" -q palm import "$sample" --name "Bay 12" >/dev/null || exit 1

# A PATH with the tools that the script uses and no zekctl, even where one
# is installed on the machine.
tools=$scratch/tools
mkdir -p "$tools"
for tool in awk sed sort paste grep tr dirname cat; do
  ln -s "$(command -v "$tool")" "$tools/$tool"
done

failures=0
# check "WORDS OF THE LINE" "EXPECTED REPLIES" [PATH]: the last word is the
# one being completed; PATH is the one completion runs with.
check() {
  local line=$1 expected=$2 path=${3:-$tools}
  local got
  # shellcheck disable=SC2016  # the inner shell expands its own arguments
  got=$(PATH=$path "$BASH" --norc --noprofile -c '
    source "$1"
    read -r -a COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _zekctl
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd "|" -' \
    bash "$scratch/prefix/share/bash-completion/completions/zekctl" "$line")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$line' completes to '$got', expected '$expected'"
    failures=$((failures + 1))
  else
    echo "ok: '$line' -> '$got'"
  fi
}

# zekctl is not on PATH: the script finds the one beside it.
check "zekctl help " "diff|grade|help|hub|info|line|new|palm|password|read|records|set|show|trip|write"
check "zekctl help li" "line"
check "zekctl help line " "connect|disconnect|forget|ports"
check "zekctl show --hardware " "1|10|2|3|4|6"
check "zekctl show x.zek --range " "1|2|3|4|5|6|7"
check "zekctl show --hardware 3 --range " "1|2|3|4|5|6|7"
# The replies are what line ports lists, the extra ports among them.
listed=$("$zekctl" -q line ports | awk -F '\t' '{print $1; print $2; if ($3 != "extra port") print $3}' |
  sort -u | paste -sd "|" -)
case "|$listed|" in
  *"|$scratch/line-a|$scratch/line-b|"*) ;;
  *) echo "FAIL: line ports lists no extra ports: $listed"; exit 1 ;;
esac
check "zekctl line connect " "$listed"
check "zekctl line connect $scratch/line-b" "$scratch/line-b"
check "zekctl palm show " "Bay 12|Feeder 3"
check "zekctl palm show F" "Feeder 3"
check "zekctl palm export --dir /tmp " "Bay 12|Feeder 3"
check "zekctl palm sh" "show"
# As typed, with a zekctl on PATH that is not this one.
mkdir -p "$scratch/elsewhere"
printf '#!/bin/sh\nexit 1\n' >"$scratch/elsewhere/zekctl"
chmod +x "$scratch/elsewhere/zekctl"
check "$zekctl help " "diff|grade|help|hub|info|line|new|palm|password|read|records|set|show|trip|write" \
  "$scratch/elsewhere:$tools"

[ "$failures" -eq 0 ]

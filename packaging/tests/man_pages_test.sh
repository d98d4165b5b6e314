#!/usr/bin/env bash
# The installed man pages: each program has one, lexgrog (which whatis and
# apropos read) finds the program's own name in it, and man renders it
# without a warning. Skipped (77) where man-db is not installed.
#
#   man_pages_test.sh MAN1_FOLDER PROGRAM...
set -uo pipefail

dir=$1; shift
for tool in lexgrog man; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (man-db): skipped"; exit 77; }
done
failures=0
for program in "$@"; do
  page=$dir/$program.1
  if [ ! -f "$page" ]; then
    echo "FAIL: $program has no page $page"
    failures=$((failures + 1))
    continue
  fi
  # lexgrog prints 'PAGE: "NAME - WHAT IT IS"'.
  names=$(lexgrog "$page")
  case $names in
    *": \"$program - "*) echo "ok: $names" ;;
    *) echo "FAIL: lexgrog reads $names"; failures=$((failures + 1)) ;;
  esac
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL: man warns about $program.1:"
    echo "$warnings"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]

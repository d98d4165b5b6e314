# Bash completion of zekctl: its commands, the second word of a group
# ("line connect"), each command's options, and the values that options and
# arguments take (command names after help, hardware and range types, the
# serial line server's ports, the handheld's sets), else files. The words
# come from zekctl's own help and lists, so they follow the program.

# The zekctl to ask: the one typed (a path), else the one on PATH, else the
# one of this installation (bin/ beside share/bash-completion/completions).
_zekctl_program() {
  local typed=${COMP_WORDS[0]}
  if [[ $typed == */* && -x $typed ]]; then
    printf '%s\n' "$typed"
  elif command -v zekctl >/dev/null; then
    printf 'zekctl\n'
  else
    printf '%s\n' "$(dirname "${BASH_SOURCE[0]}")/../../../bin/zekctl"
  fi
}

_zekctl_commands() {
  "$1" --help 2>/dev/null | awk '/^commands:/ {on = 1; next} on && /^$/ {exit}
    on { sub(/^  /, ""); sub(/  .*/, ""); print }'
}

# COMPREPLY from the lines on stdin that start with cur; a line may hold
# blanks (a set's name).
# COMPREPLY from compgen's words, one a line (names with blanks stay whole).
_zekctl_reply() {
  mapfile -t COMPREPLY < <(compgen "$@")
}

_zekctl_reply_lines() {
  local cur=$1 line
  COMPREPLY=()
  while IFS= read -r line; do
    [[ -n $line && $line == "$cur"* ]] && COMPREPLY+=("$line")
  done
}

_zekctl() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local program words=() i
  program=$(_zekctl_program)
  # The words that are no options and no options' values.
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -o|--output|--password-file|--old-password-file|--dir|--hardware|--range|--baud|--hex|--name) ((i++)) ;;
      -*) ;;
      *) words+=("${COMP_WORDS[i]}") ;;
    esac
  done
  local commands
  commands=$(_zekctl_commands "$program")
  # Options whose value is a file, a folder or one of a few numbers.
  case $prev in
    -o|--output|--password-file|--old-password-file) _zekctl_reply -f -- "$cur"; return ;;
    --dir) _zekctl_reply -d -- "$cur"; return ;;
    --hardware)
      _zekctl_reply -W "$("$program" --help 2>/dev/null |
        sed -n 's/.*--hardware N is the hardware type (\([0-9, ]*\)).*/\1/p' | tr -d ',')" -- "$cur"
      return ;;
    --range) _zekctl_reply -W "1 2 3 4 5 6 7" -- "$cur"; return ;;
  esac
  if [ ${#words[@]} -eq 0 ]; then
    _zekctl_reply -W "$(awk '{print $1}' <<<"$commands" | sort -u) --help --version -v -q" -- "$cur"
    return
  fi
  local command=${words[0]}
  if [ ${#words[@]} -eq 1 ] && grep -q "^$command " <<<"$commands"; then
    _zekctl_reply -W "$(awk -v g="$command" '$1 == g {print $2}' <<<"$commands")" -- "$cur"
    return
  fi
  grep -q "^$command " <<<"$commands" && command="$command ${words[1]}"
  if [[ $cur == -* ]]; then
    local options
    # shellcheck disable=SC2086
    options=$("$program" help $command 2>/dev/null | grep -o -- '--[a-z-]*' | sort -u)
    _zekctl_reply -W "$options" -- "$cur"
    return
  fi
  case $command in
    help*)
      if [ ${#words[@]} -eq 1 ]; then
        _zekctl_reply -W "$(awk '{print $1}' <<<"$commands" | sort -u)" -- "$cur"
      else
        _zekctl_reply -W "$(awk -v g="${words[1]}" '$1 == g {print $2}' <<<"$commands")" -- "$cur"
      fi
      return ;;
    "line connect")
      # The ports' indexes, devices and names (by-id), without the header.
      _zekctl_reply_lines "$cur" < <("$program" -q line ports 2>/dev/null |
        awk -F '\t' '{print $1; print $2; if ($3 != "extra port") print $3}' | sort -u)
      return ;;
    "palm show"|"palm export")
      _zekctl_reply_lines "$cur" < <("$program" -q palm list 2>/dev/null)
      return ;;
  esac
  _zekctl_reply -f -- "$cur"
}

complete -o filenames -F _zekctl zekctl

# Bash completion of zekctl: its commands, the second word of a group
# ("line connect"), each command's options and files. The words come from
# zekctl's own help, so they follow the program.

_zekctl_commands() {
  zekctl --help 2>/dev/null | awk '/^commands:/ {on = 1; next} on && /^$/ {exit}
    on { sub(/^  /, ""); sub(/  .*/, ""); print }'
}

_zekctl() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local words=() i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in -*) ;; *) words+=("${COMP_WORDS[i]}") ;; esac
  done
  local commands
  commands=$(_zekctl_commands)
  # Options whose value is a file or a folder.
  case $prev in
    -o|--output|--password-file|--old-password-file) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
  esac
  if [ ${#words[@]} -eq 0 ]; then
    COMPREPLY=($(compgen -W "$(awk '{print $1}' <<<"$commands" | sort -u) --help --version -v -q" -- "$cur"))
    return
  fi
  local command=${words[0]}
  if [ ${#words[@]} -eq 1 ] && grep -q "^$command " <<<"$commands"; then
    COMPREPLY=($(compgen -W "$(awk -v g="$command" '$1 == g {print $2}' <<<"$commands")" -- "$cur"))
    return
  fi
  grep -q "^$command " <<<"$commands" && command="$command ${words[1]}"
  if [[ $cur == -* ]]; then
    local options
    # shellcheck disable=SC2086
    options=$(zekctl help $command 2>/dev/null | grep -o -- '--[a-z-]*' | sort -u)
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}

complete -o filenames -F _zekctl zekctl

#!/usr/bin/env bash
# Keeps kinexa-cli's help, manual page and bash completion in step: every command the
# program knows has its exit statuses in its --help, a manual page entry, and completion of
# its name and options. Then completes a few command lines through bash-completion.
# Usage: check_cli_docs.sh KINEXA_CLI SOURCE_DIR
set -euo pipefail

cli=$1
source_dir=$2
completion=$source_dir/packaging/kinexa-cli.bash-completion
manual=$source_dir/packaging/kinexa-cli.1.in
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

commands=$("$cli" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF {print $1}')
[[ -n $commands ]] || fail "no commands in kinexa-cli --help"
for command in $commands; do
  help=$("$cli" "$command" --help)
  grep -q '^Exit status: 0 ' <<<"$help" || fail "$command --help has no exit statuses"
  grep -q "^\.B $command\b" "$manual" || fail "the manual page has no entry for $command"
  grep -q "\b$command\b" <(sed -n '/local commands=/,/"$/p' "$completion") ||
    fail "completion does not offer $command"
  for option in $(sed -n '/^Options:/,/^$/p' <<<"$help" | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    [[ $option == --help ]] && continue
    grep -q -- "^ *$command) options=\".*$option\b" "$completion" ||
      grep -q -- "^ *[a-z |]*\b$command\b[a-z |]*) options=\".*$option\b" "$completion" ||
      fail "completion of $command lacks $option"
    grep -q -- "${option//-/\\\\-}" "$manual" || fail "the manual page lacks $command $option"
  done
done

# Completion as bash runs it.
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  complete_line() {
    # shellcheck disable=SC1090,SC1091
    bash -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"; shift
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _kinexa_cli kinexa-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
  }
  expect_completion() {
    local want=$1
    shift
    local got
    got=$(complete_line "$@" | sort | tr '\n' ' ')
    [[ $got == "$want " ]] || fail "completing '$*': got '$got', want '$want'"
  }
  expect_completion "params ports" kinexa-cli p
  expect_completion "--compare" kinexa-cli report out.html --comp
  expect_completion "QM18 QM18/EIP QM18/EPN" kinexa-cli --simulate QM18
  expect_completion "ccw cw" kinexa-cli do direction ""
  expect_completion "de en" kinexa-cli --com 1=/dev/ttyUSB0 params --lang ""
  # bash puts the completion after the "=", which breaks words: the path alone.
  expect_completion "/dev/null" kinexa-cli --com 1=/dev/nul
fi

((failures == 0)) || exit 1
echo "ok: help, manual page and completion agree on $(wc -w <<<"$commands") commands"

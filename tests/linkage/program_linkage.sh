#!/bin/bash
# The dynamic linkage of each program given:
# - libcurl is a NEEDED library, so the loader checks it at exec and packaging tools see it;
# - no name of libcurl is defined here: an exported curl_* of the program would take the
#   calls of libcurl itself and of any other libcurl build that a library loads;
# - none of our own functions is exported: nothing looks them up by name, and every
#   exported name can capture a library's call of the same name.
set -uo pipefail
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for program in "$@"; do
  name=$(basename "$program")
  if ! dynamic=$(readelf --dynamic --wide "$program") || ! defined=$(nm --dynamic --defined-only "$program"); then
    fail "$name: cannot read its dynamic section"
    continue
  fi
  grep -q '(NEEDED).*\[libcurl\.so\.4\]' <<<"$dynamic" || fail "$name: libcurl.so.4 is not among its NEEDED libraries"
  names=$(awk '{print $NF}' <<<"$defined")
  curl_names=$(grep '^curl_' <<<"$names")
  [[ -z "$curl_names" ]] || fail "$name defines libcurl's names:" $curl_names
  # Mangled names of our namespaces: _ZN5orvek..., ...13shared_signin..., and so on.
  own_names=$(grep -E '(5orvek|13shared_signin|8webshell|6weburl|8manifest)' <<<"$names")
  [[ -z "$own_names" ]] || fail "$name exports $(wc -l <<<"$own_names") of our own names, such as" \
                                "$(head -3 <<<"$own_names" | c++filt | paste -sd ' ')"
done

[[ $failures -eq 0 ]] && echo "program linkage: $# programs checked"
exit $((failures > 0))

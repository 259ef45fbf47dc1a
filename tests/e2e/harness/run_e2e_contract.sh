#!/bin/bash
# run-e2e's promises to every end-to-end test: the command's exit status comes back
# unchanged (a failing test must never pass), the host names resolve to 127.0.0.1, the
# certificate folder is there during the run and gone afterwards.
set -uo pipefail
run_e2e=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for expected in 0 1 7; do
  "$run_e2e" --host app.orvek.ir -- sh -c "exit $expected"
  status=$?
  [[ $status -eq $expected ]] || fail "exit $expected came back as $status"
done

marker=$(mktemp)
"$run_e2e" --host app.orvek.ir --host id.orvek.ir -- sh -c '
  set -e
  for h in app.orvek.ir id.orvek.ir; do getent hosts "$h" | grep -q "^127\.0\.0\.1 "; done
  openssl verify -CAfile /etc/ssl/certs/ca-certificates.crt "$OV_TEST_CERT_DIR/server.pem" >/dev/null
  test -s "$OV_TEST_CERT_DIR/server.key"
  echo "$OV_TEST_CERT_DIR" > "$0"' "$marker" || fail "names or certificates missing inside"
cert_dir=$(cat "$marker"); rm -f "$marker"
[[ -n "$cert_dir" && ! -e "$cert_dir" ]] || fail "certificate folder '$cert_dir' left behind"

"$run_e2e" --bogus -- true 2>/dev/null && fail "an unknown option was accepted"
"$run_e2e" --host app.orvek.ir 2>/dev/null && fail "a missing command was accepted"

[[ $failures -eq 0 ]] && echo "run-e2e contract: all checks passed"
exit $((failures > 0))

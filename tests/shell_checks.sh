# Sourced by the shell tests: each check that fails says why and is counted, and the test goes
# on, so one run shows every failure.
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

#!/usr/bin/env bash
# Builds the server, the platform and domain libraries and their test
# programs with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (or $HALVORAN_SANITIZE_DIR) and runs each of those
# programs whole: a memory fault, a leak or undefined behaviour
# fails the run with the sanitizer's report. The server parses untrusted
# input in C++ (the packet reader, the TLS stream, the SQLite glue); this is
# where those are checked. Arguments go to each test program (e.g.
# --gtest_filter=...).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORAN_SANITIZE_DIR:-$top/build-sanitize}
jobs=${HALVORAN_JOBS:-$(nproc)}
test_jobs=${HALVORAN_TEST_JOBS:-$jobs}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}

programs=(
  tests/platform/base/test_platform_base
  tests/platform/sql/test_platform_sql
  tests/platform/remote/test_platform_remote
  tests/platform/dataset/test_platform_dataset
  tests/platform/os/test_platform_os
  tests/domain/dates/test_domain_dates
  tests/domain/billing/test_domain_billing
  tests/domain/finance/test_domain_finance
  tests/domain/patients/test_domain_patients
  tests/domain/diagnostics/test_domain_diagnostics
  tests/server/test_server
)
targets=()
for p in "${programs[@]}"; do targets+=("$(basename "$p")"); done

# Warnings stay warnings here: GCC warns falsely on code the sanitizers
# instrument (-Warray-bounds on Qt's inline byte readers over an empty
# array), and scripts/test.sh builds the same code with warnings as errors.
# -O1 with line tables only: the sanitizers' usual level, quicker to build
# than the main build's -O2 -g, and their reports still name file and line.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1 -DNDEBUG" \
  -DHALVORAN_WERROR=OFF -DHALVORAN_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Every report stops the program; a leak fails it at its exit. The only
# suppressions are those in scripts/sanitize.supp (leaks),
# scripts/sanitize-asan.supp (a system library's string reads) and
# scripts/sanitize-ubsan.supp (undefined behaviour), each with its reason.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:check_initialization_order=1:suppressions=$top/scripts/sanitize-asan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$top/scripts/sanitize-ubsan.supp
export LSAN_OPTIONS=suppressions=$top/scripts/sanitize.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 LC_ALL=C.UTF-8
# Some tests bound the server's time or memory to the normal build's
# figures (a login within a second beside endless statements or a guessing
# flood, a call served while sixteen delayed logins are checked on two
# threads, a peak under 1 GB for the largest value and for unread long
# answers, logins and deposits within seconds beside each of one user's
# attacks, a huge criteria answered within seconds); the sanitizers'
# slowdown and their shadow memory are their own, so those bounds are
# checked by scripts/test.sh only.
export GTEST_FILTER="-*VanishedClient.AUsersEndlessStatementsLeaveLoginsServed*:UserAccountMethods.LoginsWaitingOutTheirDelayHoldNoThread:UserAccountMethods.AGuessingFloodFromAnotherAddressNeverHoldsTheAdministratorsLogin:ClientStatementsOnServer.AValueStopsAtTheLargestAStatementMayMake:OneUserHoldsNoOne.*:ClientStatementsOnServer.AHugeCriteriaIsAnsweredWithinSeconds"

logs="$build/sanitize-logs"
rm -rf "$logs" && mkdir -p "$logs"
run_whole() {
  local program=$1 log
  shift
  log="$logs/$(basename "$program").log"
  if (cd "$(dirname "$program")" && timeout 3600 "$program" "$@" >"$log" 2>&1); then
    echo "sanitize: passed $(basename "$program")"
  else
    echo "sanitize: FAILED $(basename "$program") (see $log)"
    grep -E '^\[  FAILED  \]|ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY:' "$log" | sort -u | head -40 || true
    return 1
  fi
}
export -f run_whole
export logs
start=$SECONDS
printf '%s\n' "${programs[@]/#/$build/}" | xargs -P "$test_jobs" -I{} bash -c 'run_whole "$@"' _ {} "$@"
echo "sanitize: every program passed in $((SECONDS - start)) s"

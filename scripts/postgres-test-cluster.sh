# Sourced by test.sh: a throwaway PostgreSQL cluster for the suites that run
# the host's services on PostgreSQL as well as SQLite.
#
# start_test_postgres
#   initdb in a fresh temporary folder (as the postgres system user when run
#   as root: the server refuses to run as root), a server listening only on
#   a Unix socket in that folder, one database. Exports LUMORA_TEST_POSTGRES
#   (a connection URL) and stops and removes the cluster when the shell
#   exits. When no server can be started it says so in one line and leaves
#   the variable unset, so those suites skip their PostgreSQL rows.
# stop_test_postgres
#   Stops the server and removes its folder (also run at exit).

TEST_PG_DIR=""
TEST_PG_BIN=""
TEST_PG_AS=()

_test_pg_bin() {
  local d
  for d in $(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V -r); do
    [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
  done
  command -v initdb >/dev/null 2>&1 && command -v pg_ctl >/dev/null 2>&1 \
    && { dirname "$(command -v initdb)"; return 0; }
  return 1
}

start_test_postgres() {
  unset LUMORA_TEST_POSTGRES
  TEST_PG_BIN=$(_test_pg_bin) || { echo "postgres: no initdb/pg_ctl found; PostgreSQL test rows will skip"; return 0; }
  TEST_PG_AS=()
  if [ "$(id -u)" -eq 0 ]; then
    if ! id postgres >/dev/null 2>&1; then
      echo "postgres: running as root and there is no postgres user; PostgreSQL test rows will skip"
      return 0
    fi
    TEST_PG_AS=(runuser -u postgres --)
  fi
  # Short: the socket path must stay under the 107-byte limit.
  TEST_PG_DIR=$(mktemp -d /tmp/lumora-pg.XXXXXX)
  if [ ${#TEST_PG_AS[@]} -gt 0 ]; then
    chown postgres: "$TEST_PG_DIR"
  fi
  # Replaces any EXIT trap of the sourcing script.
  trap stop_test_postgres EXIT
  local log="$TEST_PG_DIR/server.log"
  if ! "${TEST_PG_AS[@]}" "$TEST_PG_BIN/initdb" -D "$TEST_PG_DIR/data" -U lumora -A trust -E UTF8 \
        --locale=C.UTF-8 >"$TEST_PG_DIR/initdb.log" 2>&1 \
    || ! "${TEST_PG_AS[@]}" "$TEST_PG_BIN/pg_ctl" -D "$TEST_PG_DIR/data" -l "$log" -w -t 30 \
        -o "-c listen_addresses='' -k $TEST_PG_DIR -c fsync=off" start >/dev/null 2>&1 \
    || ! "${TEST_PG_AS[@]}" "$TEST_PG_BIN/createdb" -h "$TEST_PG_DIR" -U lumora lumora_test >/dev/null 2>&1; then
    echo "postgres: the throwaway cluster did not start (see $TEST_PG_DIR); PostgreSQL test rows will skip"
    stop_test_postgres keep
    return 0
  fi
  export LUMORA_TEST_POSTGRES="postgresql://lumora@/lumora_test?host=$TEST_PG_DIR"
  echo "postgres: throwaway cluster on $TEST_PG_DIR (socket only), LUMORA_TEST_POSTGRES=$LUMORA_TEST_POSTGRES"
}

stop_test_postgres() {
  [ -n "$TEST_PG_DIR" ] || return 0
  if [ -f "$TEST_PG_DIR/data/postmaster.pid" ]; then
    "${TEST_PG_AS[@]}" "$TEST_PG_BIN/pg_ctl" -D "$TEST_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  # "keep": leave the logs of a failed start for reading.
  [ "${1:-}" = keep ] || rm -rf "$TEST_PG_DIR"
  TEST_PG_DIR=""
}

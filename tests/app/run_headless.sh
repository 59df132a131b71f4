#!/usr/bin/env bash
# Starts the program on the offscreen platform and checks that it is still running a few seconds
# later (start-up sequence and network start behind it); then stops it.
set -u
program="$1"
[ -n "${XDG_RUNTIME_DIR:-}" ] && chmod 700 "$XDG_RUNTIME_DIR" 2>/dev/null
# The FTP server on free ports instead of 21 and 20.
if [ -n "${XDG_CONFIG_HOME:-}" ]; then
  mkdir -p "$XDG_CONFIG_HOME/ZOLT"
  printf '[FTP]\nPort=0\nDataPort=0\n' > "$XDG_CONFIG_HOME/ZOLT/$(basename "$program").ini"
fi
"$program" >"${TMPDIR:-/tmp}/program_run.log" 2>&1 &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "the program ended early with exit code $?" >&2
  cat "${TMPDIR:-/tmp}/program_run.log" >&2
  exit 1
fi
kill -TERM "$pid"
wait "$pid" 2>/dev/null
exit 0

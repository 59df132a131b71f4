#!/usr/bin/env bash
# Download throughput and listing time of the FTP server serving a directory tree, side by side
# with vsftpd on another loopback port, both serving the same directory.
#
#   bench/ftp_retr_list_bench.sh [size-MiB] [entries] [rounds]
#
# Builds bench_ftp_server (release, in build-bench), installs vsftpd when it is missing (Debian
# package; needs root or sudo), makes one file (default 512 MiB) and one directory of many empty
# files (default 10000), and in every round downloads the file from each server (RETR) and lists
# the directory on each (LIST) with curl in passive mode, in turn. Prints the median times and
# the ratios. Tests never need this.
set -euo pipefail

SIZE_MIB="${1:-512}"
ENTRIES="${2:-10000}"
ROUNDS="${3:-5}"
source "$(dirname "$0")/ftp_bench_common.sh"

# --- the served directory: one big file and one directory of many entries
DATA="$WORK/data"
mkdir -p "$DATA/many" "$WORK/empty"
head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom > "$DATA/big.bin"
(cd "$DATA/many" && seq -f "entry%06g.txt" 1 "$ENTRIES" | xargs touch)
chmod -R a+rX "$DATA"
chmod a-w "$DATA"

start_vsftpd "$DATA"

QPORT="$(free_port)"
"$SERVER" "$QPORT" "$DATA" KELMOR bench tree > "$WORK/server.log" 2>&1 &
PIDS+=($!)
sleep 1

timed() {  # command... -> seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  python3 -c "print($end - $start)"
}
median() { python3 -c 'import sys, statistics; print(statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }

retr_q=(); retr_v=(); list_q=(); list_v=()
for r in $(seq 1 "$ROUNDS"); do
  retr_q+=("$(timed curl -sS --disable-epsv -u KELMOR:bench -o /dev/null "ftp://127.0.0.1:$QPORT/big.bin")")
  retr_v+=("$(timed curl -sS --disable-epsv -u anonymous: -o /dev/null "ftp://127.0.0.1:$VPORT/big.bin")")
  list_q+=("$(timed curl -sS --disable-epsv -u KELMOR:bench -o "$WORK/list_q.txt" "ftp://127.0.0.1:$QPORT/many/")")
  list_v+=("$(timed curl -sS --disable-epsv -u anonymous: -o "$WORK/list_v.txt" "ftp://127.0.0.1:$VPORT/many/")")
  [ "$(wc -l < "$WORK/list_q.txt")" -ge "$ENTRIES" ] || { echo "the listing of this server is short"; exit 1; }
  printf 'round %d: RETR %.3f s / %.3f s, LIST %.3f s / %.3f s (this server / vsftpd)\n' "$r" \
    "${retr_q[-1]}" "${retr_v[-1]}" "${list_q[-1]}" "${list_v[-1]}"
  sleep 1
done

python3 - "$SIZE_MIB" "$ENTRIES" "$(median "${retr_q[@]}")" "$(median "${retr_v[@]}")" \
  "$(median "${list_q[@]}")" "$(median "${list_v[@]}")" <<'PY'
import sys
size, entries, rq, rv, lq, lv = int(sys.argv[1]), int(sys.argv[2]), *map(float, sys.argv[3:])
print(f'RETR {size} MiB: this server {size / rq:.0f} MiB/s, vsftpd {size / rv:.0f} MiB/s, '
      f'throughput ratio {rv / rq:.2f}')
print(f'LIST of {entries} entries: this server {lq * 1000:.0f} ms, vsftpd {lv * 1000:.0f} ms, '
      f'time ratio vsftpd / this server {lv / lq:.2f}')
PY

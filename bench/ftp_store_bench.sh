#!/usr/bin/env bash
# Upload throughput of the FTP server, side by side with vsftpd on another loopback port.
#
#   bench/ftp_store_bench.sh [size-MiB] [rounds]
#
# Builds bench_ftp_server (release, in build-bench), installs vsftpd when it is missing (Debian
# package; needs root or sudo), starts both with private configurations on 127.0.0.1, uploads the
# same file (default 512 MiB) to each with curl in passive mode, several rounds in turn; then,
# per round, 200 uploads of 100 KiB with a new login each (ftp_small_uploads.py) and the CPU an
# idle logged-in session costs. Prints the medians of each side and the ratios. Tests never need
# this.
set -euo pipefail

SIZE_MIB="${1:-512}"
ROUNDS="${2:-5}"
source "$(dirname "$0")/ftp_bench_common.sh"
command -v bc >/dev/null || { echo "bc is missing"; exit 1; }

SOURCE="$WORK/source.bin"
head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom > "$SOURCE"

# --- vsftpd: anonymous uploads into a directory of its own, as the launching user
mkdir -p "$WORK/vsftpd/root/in" "$WORK/quorvel" "$WORK/empty"
chmod 555 "$WORK/vsftpd/root"
chmod 777 "$WORK/vsftpd/root/in"
start_vsftpd "$WORK/vsftpd/root" write_enable=YES anon_upload_enable=YES anon_other_write_enable=YES anon_umask=022

# --- this server
QPORT="$(free_port)"
"$SERVER" "$QPORT" "$WORK/quorvel" KELMOR bench > "$WORK/server.log" 2>&1 &
PIDS+=($!)
sleep 1

upload() {  # url user:password -> seconds
  local start end
  start=$(date +%s.%N)
  curl -sS --disable-epsv --ftp-pasv -u "$2" -T "$SOURCE" "$1" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

times_q=()
times_v=()
for r in $(seq 1 "$ROUNDS"); do
  tq=$(upload "ftp://127.0.0.1:$QPORT/round$r.bin" "KELMOR:bench")
  cmp -s "$SOURCE" "$WORK/quorvel/round$r.bin" || { echo "upload to this server is not byte-exact"; exit 1; }
  rm -f "$WORK/quorvel/round$r.bin"
  tv=$(upload "ftp://127.0.0.1:$VPORT/in/round$r.bin" "anonymous:")
  cmp -s "$SOURCE" "$WORK/vsftpd/root/in/round$r.bin" || { echo "upload to vsftpd is not byte-exact"; exit 1; }
  rm -f "$WORK/vsftpd/root/in/round$r.bin"
  printf 'round %d: this server %.3f s, vsftpd %.3f s\n' "$r" "$tq" "$tv"
  times_q+=("$tq")
  times_v+=("$tv")
  sleep 1
done
rm -f "$SOURCE"

SMALL="$ROOT/bench/ftp_small_uploads.py"
rates_q=()
rates_v=()
idle_q=()
idle_v=()
for r in $(seq 1 "$ROUNDS"); do
  out_q=$(python3 "$SMALL" "$QPORT" KELMOR bench "" "${PIDS[1]}")
  out_v=$(python3 "$SMALL" "$VPORT" anonymous "" "in/" "${PIDS[0]}")
  rates_q+=("$(echo "$out_q" | awk '/uploads/ {print $2}')")
  rates_v+=("$(echo "$out_v" | awk '/uploads/ {print $2}')")
  idle_q+=("$(echo "$out_q" | awk '/idle/ {print $2}')")
  idle_v+=("$(echo "$out_v" | awk '/idle/ {print $2}')")
  printf 'round %d: 100 KiB uploads/s this server %s, vsftpd %s; idle CPU %% this server %s, vsftpd %s\n' \
    "$r" "${rates_q[-1]}" "${rates_v[-1]}" "${idle_q[-1]}" "${idle_v[-1]}"
done

med_q=$(printf '%s\n' "${times_q[@]}" | median)
med_v=$(printf '%s\n' "${times_v[@]}" | median)
mib_q=$(echo "$SIZE_MIB / $med_q" | bc -l)
mib_v=$(echo "$SIZE_MIB / $med_v" | bc -l)
ratio=$(echo "$mib_q / $mib_v" | bc -l)
printf 'STOR %d MiB (medians): this server %.0f MiB/s, vsftpd %.0f MiB/s, ratio %.2f\n' "$SIZE_MIB" "$mib_q" "$mib_v" "$ratio"
rq=$(printf '%s\n' "${rates_q[@]}" | median)
rv=$(printf '%s\n' "${rates_v[@]}" | median)
printf '100 KiB uploads with a new login each (medians): this server %.1f/s, vsftpd %.1f/s, ratio %.2f\n' \
  "$rq" "$rv" "$(echo "$rq / $rv" | bc -l)"
printf 'idle logged-in session CPU (medians): this server %s %%, vsftpd %s %%\n' \
  "$(printf '%s\n' "${idle_q[@]}" | median)" "$(printf '%s\n' "${idle_v[@]}" | median)"

# Set-up shared by the FTP benchmark scripts (sourced, not run): builds bench_ftp_server
# (release, in build-bench), finds or installs vsftpd (Debian package; needs root or sudo), makes
# a work folder removed at exit together with the servers started into PIDS, and free_port.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
cmake -S bench -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j3 --target bench_ftp_server
SERVER="$ROOT/build-bench/bench_ftp_server"
command -v curl >/dev/null || { echo "curl is missing"; exit 1; }

VSFTPD="$(command -v vsftpd || true)"
[ -z "$VSFTPD" ] && [ -x /usr/sbin/vsftpd ] && VSFTPD=/usr/sbin/vsftpd
if [ -z "$VSFTPD" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y -qq --no-install-recommends vsftpd >/dev/null
  VSFTPD=/usr/sbin/vsftpd
fi

WORK="$(mktemp -d "${TMPDIR:-/tmp}/ftpbench.XXXXXX")"
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  chmod -R u+w "$WORK" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Set-up shared by the FTP benchmark scripts (sourced, not run): builds bench_ftp_server
# (release, in build-bench), finds or installs vsftpd (Debian package; needs root or sudo), makes
# a work folder removed at exit together with the servers started into PIDS, free_port, and
# start_vsftpd.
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

# start_vsftpd ROOT [extra config lines...]: starts vsftpd serving ROOT anonymously on a free
# loopback port (VPORT, one passive port VPASV) as the launching user.
start_vsftpd() {
  local root="$1"
  shift
  mkdir -p "$WORK/empty"
  VPORT="$(free_port)"
  VPASV="$(free_port)"
  {
    cat <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$VPORT
run_as_launching_user=YES
background=NO
anonymous_enable=YES
anon_root=$root
no_anon_password=YES
local_enable=NO
pasv_enable=YES
pasv_address=127.0.0.1
pasv_min_port=$VPASV
pasv_max_port=$VPASV
seccomp_sandbox=NO
secure_chroot_dir=$WORK/empty
xferlog_enable=NO
use_localtime=NO
CONF
    printf '%s\n' "$@"
  } > "$WORK/vsftpd.conf"
  "$VSFTPD" "$WORK/vsftpd.conf" &
  PIDS+=($!)
}

#!/usr/bin/env bash
# Builds the libFuzzer target of the FTP command reader and dispatcher with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in a build directory of its own, and runs it.
#
#   tests/net/ftp/fuzz/run_fuzz.sh [seconds] [build-dir]
#
# The session is offline (no sockets): bytes in, replies out. Crashes and sanitizer reports stop
# the run and leave a reproducer (crash-*) in the build directory.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../../../.." && pwd)"
SECONDS_TO_RUN="${1:-300}"
BUILD="${2:-$ROOT/build-fuzz}"
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_FTP_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" >/dev/null
cmake --build "$BUILD" -j4 --target ftp_command_fuzzer

CORPUS="$BUILD/ftp_fuzz_corpus"
mkdir -p "$CORPUS"
seed() { printf '%b' "$2" > "$CORPUS/$1"; }
seed login 'USER KELMOR\r\nPASS secret\r\nPWD\r\nTYPE I\r\nSTOR a.jpg\r\nQUIT\r\n'
seed help 'HELP\r\nHELP RETR\r\nFEAT\r\nSITE HELP\r\nSITE ZONE\r\nSYST\r\n'
seed opts 'OPTS UTF8 ON\r\nOPTS MODE Z LEVEL 5\r\nOPTS MLST size;type\r\nOPTS UTF-8 NLST\r\n'
seed telnet 'NO\xff\xfb\x18OP\xff\xf7P\r\n\xff\xf4junk\xff\xf2NOOP\r\nA\r\x00B\r\n'
seed xaut 'XAUT 2 5161\r\nXAUT 1\r\nREST 100\r\nALLO R 10\r\nABOR\r\nREIN\r\n'

cd "$BUILD"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ./tests/net/ftp/ftp_command_fuzzer -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 "$CORPUS"

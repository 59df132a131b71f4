#!/usr/bin/env python3
"""Small-file uploads with a new login each, and the CPU an idle logged-in session costs.

  ftp_small_uploads.py <port> <user> <password> <directory> <server-pid> [count] [size-KiB]

Prints "uploads/s <rate>" (count uploads of size KiB, each on a new connection: connect, login,
passive STOR, QUIT) and "idle-cpu-% <percent>" (the server process's CPU while one logged-in
client stays silent for 3 s). Used by ftp_store_bench.sh for both servers in turn.
"""
import ftplib
import io
import os
import sys
import time


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    port, user, password, directory, pid = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
    count = int(sys.argv[6]) if len(sys.argv) > 6 else 200
    size = int(sys.argv[7]) if len(sys.argv) > 7 else 100
    payload = os.urandom(size * 1024)
    start = time.perf_counter()
    for i in range(count):
        for attempt in range(50):
            try:
                ftp = ftplib.FTP()
                ftp.connect("127.0.0.1", int(port), timeout=30)
                break
            except ftplib.error_temp:
                time.sleep(0.01)  # the previous session has not let go of the only slot yet
        ftp.login(user, password)
        ftp.storbinary(f"STOR {directory}small{i % 4}.bin", io.BytesIO(payload))
        ftp.quit()
    rate = count / (time.perf_counter() - start)
    print(f"uploads/s {rate:.1f}")

    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", int(port), timeout=30)
    ftp.login(user, password)
    time.sleep(0.5)
    before = cpu_seconds(pid)
    time.sleep(3)
    after = cpu_seconds(pid)
    ftp.quit()
    print(f"idle-cpu-% {100 * (after - before) / 3:.2f}")


if __name__ == "__main__":
    main()

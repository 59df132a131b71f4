/* The reference for the status round trip: a plain C server on a loopback datagram socket that
 * sends every datagram straight back to where it came from. Usage: bench_udp_echo <port>; it
 * runs until killed. */
#include "udp_loopback.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int fd = BoundLoopbackSocket(argv[1], "bench_udp_echo", NULL);
  char buffer[65536];
  for (;;) {
    struct sockaddr_in from;
    socklen_t length = sizeof from;
    ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, (struct sockaddr*)&from, &length);
    if (n >= 0) sendto(fd, buffer, (size_t)n, 0, (struct sockaddr*)&from, length);
  }
}

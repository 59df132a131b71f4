/* The other side of the latency benchmark, in a process of its own: it sends the datagrams the
 * benchmark hands it through its standard input and reports times on its standard output, so
 * the program being measured never waits for itself. Usage: bench_udp_sender <reply port>.
 * The one socket is bound to the reply port on loopback: the program answers queries there, the
 * echo server answers to the sender's address, which is the same.
 *
 * Requests (native byte order): a mode byte, the destination port (uint16), the datagram length
 * (uint32) and the datagram, then for 'F' and 'N' the count and the rate per second (uint32 each;
 * 'N' ignores the rate).
 *   'S'  send once; answer: the send time (uint64 ns, CLOCK_MONOTONIC)
 *   'R'  send and wait for one datagram back (up to 2 s); answer: round trip in ns, 0 on time-out
 *   'N'  count such round trips one after another; answer: count round trips as for 'R'. Nothing
 *        passes between the two processes meanwhile, so the side answering the datagrams is woken
 *        by them alone, as an echo server is.
 *   'F'  send count copies at an even rate; answer: the ns the sending took
 * End of input ends the process. */
#include "udp_loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static uint64_t Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

static int ReadAll(void* to, size_t size) {
  char* p = to;
  while (size > 0) {
    ssize_t n = read(0, p, size);
    if (n <= 0) return 0;
    p += n;
    size -= (size_t)n;
  }
  return 1;
}

enum { kMostRounds = 100000 };

/* One datagram out and one back (up to 2 s): the round trip in ns, 0 on time-out. */
static uint64_t RoundTrip(int fd, const char* datagram, uint32_t length, const struct sockaddr_in* to, char* reply,
                          size_t size) {
  uint64_t start = Now();
  sendto(fd, datagram, length, 0, (const struct sockaddr*)to, sizeof *to);
  struct pollfd wait = {fd, POLLIN, 0};
  if (poll(&wait, 1, 2000) == 1 && recv(fd, reply, size, 0) >= 0) return Now() - start;
  return 0;
}

static void Answer(uint64_t value) {
  if (write(1, &value, sizeof value) != (ssize_t)sizeof value) exit(1);
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  struct sockaddr_in self;
  int fd = BoundLoopbackSocket(argv[1], "bench_udp_sender", &self);
  int buffer = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  static char datagram[65536], reply[65536];
  for (;;) {
    char mode;
    uint16_t port;
    uint32_t length;
    if (!ReadAll(&mode, 1) || !ReadAll(&port, 2) || !ReadAll(&length, 4) || length > sizeof datagram ||
        !ReadAll(datagram, length))
      return 0;
    struct sockaddr_in to = self;
    to.sin_port = htons(port);
    if (mode == 'S') {
      uint64_t start = Now();
      sendto(fd, datagram, length, 0, (struct sockaddr*)&to, sizeof to);
      Answer(start);
    } else if (mode == 'R') {
      Answer(RoundTrip(fd, datagram, length, &to, reply, sizeof reply));
    } else if (mode == 'N') {
      uint32_t count, rate;
      if (!ReadAll(&count, 4) || !ReadAll(&rate, 4) || count > kMostRounds) return 1;
      static uint64_t times[kMostRounds];
      for (uint32_t i = 0; i < count; ++i) times[i] = RoundTrip(fd, datagram, length, &to, reply, sizeof reply);
      if (write(1, times, count * sizeof times[0]) != (ssize_t)(count * sizeof times[0])) exit(1);
    } else if (mode == 'F') {
      uint32_t count, rate;
      if (!ReadAll(&count, 4) || !ReadAll(&rate, 4) || rate == 0) return 1;
      uint64_t start = Now();
      for (uint32_t i = 0; i < count; ++i) {
        uint64_t due = start + (uint64_t)i * 1000000000u / rate;
        while (Now() < due) {
        }
        while (sendto(fd, datagram, length, 0, (struct sockaddr*)&to, sizeof to) < 0) {
        }
      }
      Answer(Now() - start);
    } else {
      return 1;
    }
  }
}

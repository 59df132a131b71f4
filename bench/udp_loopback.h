/* A datagram socket bound to a port on loopback, for the benchmark's helper processes; exits
 * with a message when the port cannot be had. */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>

static int BoundLoopbackSocket(const char* port, const char* who, struct sockaddr_in* address) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  struct sockaddr_in self = {0};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  self.sin_port = htons((unsigned short)atoi(port));
  if (fd < 0 || bind(fd, (struct sockaddr*)&self, sizeof self) != 0) {
    perror(who);
    exit(1);
  }
  if (address) *address = self;
  return fd;
}

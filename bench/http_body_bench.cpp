// Body throughput of the camera HTTP client: one 256 MiB answer over loopback read through
// InetReadData, next to curl fetching the same URL in the same run. Medians of five runs each
// and their ratio (client / curl; above 1 the client is faster).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/http/vs_inet.h"
#include "tests/support/scripted_http_server.h"
#include "bench_stats.h"

namespace {

// The body is a whole number of the server's 1 MiB blocks (256 of them), so the bytes sent match
// Content-Length exactly. A size that is not a multiple would send more than announced.
constexpr std::size_t kBodySize = 256u << 20;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const std::string block(1 << 20, 'v');
  // Answers one request after another on the same connection until ReadRequest returns an empty
  // string.
  ScriptedHttpServer server([&](ScriptedHttpServer::Connection& c, int) {
    while (!c.ReadRequest(10000).empty()) {
      c.Send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
             std::to_string(kBodySize) + "\r\n\r\n");
      for (std::size_t sent = 0; sent < kBodySize; sent += block.size()) c.Send(block);
    }
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/stream";
  std::vector<double> client, curl;
  std::vector<char> buffer(1 << 20);
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    // The clock already runs here, so session set-up, connecting and the closes count for the
    // client, as process start and connecting do for curl.
    TInet* h = InetOpen("");
    SetTimeOutProfile(h, vstMedium);
    std::size_t total = 0;
    if (InetConnect(h, "127.0.0.1", server.Port(), "", "", INET_SERVICE_HTTP)) {
      InetOpenRequest(h, "GET", "/stream");
      int status = 0;
      if (InetSendRequest(h) && InetQueryStatus(h, status) && status == 200) {
        // Ends on a failed read as well as on a count of 0; the comparison of total with kBodySize
        // below tells a short body from a whole one.
        int count = 0;
        while (InetReadData(h, buffer.data(), int(buffer.size()), count) && count > 0) total += std::size_t(count);
      }
      // These two closes pair with InetOpenRequest and InetConnect, which were given the same
      // handle; the one after the block pairs with InetOpen and also runs when connecting failed.
      InetCloseHandle(h);
      InetCloseHandle(h);
    }
    InetCloseHandle(h);
    client.push_back(Seconds(start));
    if (total != kBodySize) std::printf("client read %zu bytes\n", total);
    // Called after the time was taken, so it adds nothing to the client's figure.
    ClosePool();

    start = std::chrono::steady_clock::now();
    if (std::system(("curl -s -o /dev/null " + url).c_str()) != 0) std::printf("curl failed\n");
    curl.push_back(Seconds(start));
  }
  const double mc = Median(client), mu = Median(curl);
  // Times are divided the other way round from the rates: 0.20 s for the client and 0.30 s for
  // curl give a ratio of 1.50.
  std::printf("http body 256 MiB: client %.3f s (%.0f MiB/s), curl %.3f s (%.0f MiB/s), ratio %.2f\n",
              mc, 256 / mc, mu, 256 / mu, mu / mc);
  return 0;
}

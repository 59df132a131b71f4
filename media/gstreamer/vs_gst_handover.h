// Hands the streaming thread's pictures to a thread of its own, which converts and delivers
// them, so the framework decodes the next picture meanwhile. One picture waits at most: the
// streaming thread waits while one does (nothing is lost, nothing piles up), except while the
// pipeline stops, when a picture not yet taken is released unseen.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct TVsGstPicture {
  void* Sample = nullptr;  // owned while handed over
  int Bpp = 0, Width = 0, Height = 0;
};

class TVsGstHandover {
public:
  using TCall = std::function<void(const TVsGstPicture& Picture)>;
  // Deliver runs on the hand-over thread; Release gives a sample back (after delivery or unseen).
  TVsGstHandover(TCall Deliver, TCall Release);
  ~TVsGstHandover();
  TVsGstHandover(const TVsGstHandover&) = delete;
  TVsGstHandover& operator=(const TVsGstHandover&) = delete;

  // Takes the picture's sample over; waits while another picture waits.
  void Offer(const TVsGstPicture& Picture);
  // Waits until every picture handed over has been delivered.
  void Flush();
  // The pipeline stops: Offer waits no more and releases what waits unseen.
  void BeginStop();
  // Releases a waiting picture, waits until a delivery in progress has ended and ends the stop.
  void Drain();
  std::uint64_t Dropped() const;

private:
  void Loop();

  TCall deliver_, release_;
  mutable std::mutex lock_;
  std::condition_variable wake_, idle_, taken_;
  TVsGstPicture waiting_;
  bool busy_ = false;
  bool quit_ = false;
  bool stopping_ = false;
  std::uint64_t dropped_ = 0;
  std::thread thread_;
};

/*
 * Checks the queue that hands buffers from one thread to another, and the copying done by log
 * entries. Peek() lends out the head and marks it as in use; until Release() or Pop(), a second
 * Peek() gets nothing and Clear() leaves that buffer in place. Pop() passes the buffer to the
 * caller, who deletes it. WaitForBuffer() is tried on an empty queue, with a push from a second
 * thread, and with a buffer already queued.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "serial/buffers.h"
#include "tests/support/pump.h"

TEST(TIOQueue, PeekMarksTheFirstBufferUntilReleasedOrPopped) {
  TIOQueue queue;
  EXPECT_EQ(queue.Peek(), nullptr);
  auto* first = new TDataBuffer(256);
  auto* second = new TStatusBuffer(0x80);
  queue.Push(first);
  queue.Push(second);
  EXPECT_EQ(queue.BytesQueued(), 256u);  // a data buffer counts its size, whatever it holds
  EXPECT_EQ(queue.Peek(), first);
  EXPECT_EQ(queue.Peek(), nullptr);  // no second reader on a buffer in use
  queue.Release(first);
  EXPECT_EQ(queue.Peek(), first);
  delete queue.Pop();
  EXPECT_EQ(queue.BytesQueued(), 0u);  // status buffers add nothing
  EXPECT_EQ(queue.Peek(), second);
  delete queue.Pop();
  EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(TIOQueue, ClearKeepsTheBufferInUse) {
  TIOQueue queue;
  auto* inUse = new TDataBuffer(16);
  queue.Push(inUse);
  queue.Push(new TDataBuffer(32));
  queue.Push(new TStatusBuffer(1));
  ASSERT_EQ(queue.Peek(), inUse);
  queue.Clear();
  EXPECT_EQ(queue.Count(), 1u);
  // Only the buffer lent out by Peek() is left, so the count of bytes falls from 48 to its 16.
  EXPECT_EQ(queue.BytesQueued(), 16u);
  EXPECT_EQ(queue.Pop(), inUse);
  delete inUse;
}

TEST(TIOQueue, WaitForBufferReturnsAtOnceWhenQueuedElseAfterPushOrTimeOut) {
  TIOQueue queue;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(queue.WaitForBuffer(80), TWaitResult::wrTimeout);
  // The bound is a little below the 80 ms asked for, to allow for the grain of the timer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(75));

  // Taken before the producer starts, because the id must be that of the thread that will wait,
  // not of the one that pushes.
  const int waiter = ThreadKernelId();
  std::thread producer([&] {
    EXPECT_TRUE(WaitBlocked(waiter));  // pushed while the wait runs
    queue.Push(new TStatusBuffer(1));
  });
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(queue.WaitForBuffer(2000), TWaitResult::wrSignaled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  producer.join();

  start = std::chrono::steady_clock::now();
  EXPECT_EQ(queue.WaitForBuffer(2000), TWaitResult::wrSignaled);  // a buffer is queued
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(TLogBuffer, KeepsAPrivateCopyOfItsData) {
  char data[] = "abc";
  TLogBuffer entry(1, 3, data, 7, 1234, 2);
  data[0] = 'x';
  EXPECT_EQ(entry.Size(), 3u);
  EXPECT_EQ(entry.Data()[0], 'a');
  EXPECT_EQ(entry.Value(), 7u);
  EXPECT_EQ(entry.Time(), 1234u);
  EXPECT_EQ(entry.SubType(), 2);
  TLogBuffer empty(1, 0, nullptr, 0, 0, 0);
  EXPECT_EQ(empty.Size(), 0u);
  EXPECT_EQ(empty.Data(), nullptr);
}

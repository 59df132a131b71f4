// The device layer of a serial port: the dispatcher's device operations on a serial device
// (platform/os/serial_device.h) and the four worker threads of an open port. The read thread
// pulls received bytes from the driver into the receive queue, the status thread watches the
// modem lines and line errors, the write thread puts the output ring on the line and the
// dispatch thread moves received data into the dispatch ring and fires the triggers.
#pragma once

#include "platform/os/serial_device.h"
#include "platform/kernel/threads.h"
#include "serial/dispatcher.h"

class TSerWin32Dispatcher;

// A worker thread of a dispatcher; it frees itself when it ends.
class TSerDispatcherThread : public TThread {
public:
  explicit TSerDispatcherThread(TSerWin32Dispatcher* dispatcher);

protected:
  TSerWin32Dispatcher* dispatcher_;
};

class TDispThread : public TSerDispatcherThread {
public:
  using TSerDispatcherThread::TSerDispatcherThread;

protected:
  void Execute() override;
};

// Base of the threads that use the device.
class TSerWin32Thread : public TSerDispatcherThread {
public:
  using TSerDispatcherThread::TSerDispatcherThread;
};

class TReadThread : public TSerWin32Thread {
public:
  using TSerWin32Thread::TSerWin32Thread;

protected:
  void Execute() override;
};

class TWriteThread : public TSerWin32Thread {
public:
  using TSerWin32Thread::TSerWin32Thread;

protected:
  void Execute() override;
  // Puts everything in the output ring on the line: 0, or -160 when the device failed.
  int WriteSerial();
};

class TStatusThread : public TSerWin32Thread {
public:
  using TSerWin32Thread::TSerWin32Thread;

protected:
  void Execute() override;
};

// How often the status thread looks at the modem lines and line-error counters.
constexpr int kStatusPollMs = 20;

class TSerWin32Dispatcher : public TSerBaseDispatcher {
public:
  explicit TSerWin32Dispatcher(TSerCustomComPort* owner);
  ~TSerWin32Dispatcher() override;

  int PumpDispatcher() override;

protected:
  int LineFunction(uint32_t function) override;
  int PurgeQueue(int which) override;
  uint32_t TakeDeviceErrors(TCommQueueStatus& status) override;
  int ReadFailed(int code) override;
  int ReadControlBlock(TDeviceControlBlock& block) override;
  int ReadReceived(uint8_t* buffer, uint32_t size) override;
  int WriteControlBlock(const TDeviceControlBlock& block) override;
  int QueueOutput(const uint8_t* block, uint32_t length) override;
  bool SetQueueSizes(uint32_t inSize, uint32_t outSize) override;
  void StartThreads() override;
  void StopThreads() override;
  uint32_t OutputUsed() override;
  uint32_t ReceiveQueueUsed() override;
  int OpenDevice(const std::string& name) override;
  int CloseDevice() override;
  uint8_t DeviceModemLines() override;
  uint32_t DeviceOutputQueued() override;

private:
  friend class TDispThread;
  friend class TReadThread;
  friend class TWriteThread;
  friend class TStatusThread;

  template <class T>
  void StartThread(TThread*& reference);

  TSerialDevice device_;
  TPollEvent serialDataEvent_{false, false};
};

// The receiving end a stream sender feeds when it delivers in the same process instead of over a
// connection. The receiver learns who sends (sender GUID, the address GUIDs of each data type, the
// picture send mode, whether a type's data is compressed) and hands every stream to each of its
// connections that takes the stream's data type: the connection keeps the stream's description
// and, for pictures, format data, other data and items, one waiting copy of the stream (a newer
// one is skipped while the last is not taken). For files the connection learns the named file's
// size instead. Nothing is delivered while the receiver is disabled or the program is closing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/core/vs_identity.h"
#include "media/core/vs_runtime.h"

class TStream;

class TVsLocalConnection {
public:
  // DataTypes: the bits of the data types it takes (1, 2, 4, 8, 16).
  explicit TVsLocalConnection(int DataTypes);

  int DataTypes() const { return dataTypes_; }
  // The description of the newest stream handed over.
  TVsInfo Info();
  bool HasWaiting();
  // Takes the waiting stream; false when none waits.
  bool Take(std::vector<std::uint8_t>& Data, int* DataType = nullptr);
  // Files: the size of the named file at the last hand-over (-1 when it does not exist).
  std::int64_t FileSize();
  // Pictures handed over, and their rate per second.
  int Frames();
  double FrameRate();

private:
  friend class TVsLocalReceiver;
  // Under the connection's own lock; false when a stream was skipped because one still waits.
  bool Hand(int DataType, const TVsInfo& Info, TStream* Stream);

  const int dataTypes_;
  std::mutex lock_;
  TVsInfo info_;
  bool waiting_ = false;
  int waitingType_ = 0;
  std::vector<std::uint8_t> data_;
  std::int64_t fileSize_ = -1;
  int frames_ = 0;
  TVsRateMeter rate_;
};

class TVsLocalReceiver {
public:
  TVsLocalReceiver();

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value) { enabled_ = Value; }
  // Connections belong to the receiver.
  TVsLocalConnection* AddConnection(int DataTypes);
  void RemoveConnection(TVsLocalConnection* Connection);

  // What the receiver knows of its sender.
  TGUID SenderGUID();
  TGUID FirstAddressGUID(int DataType);
  TGUID SecondAddressGUID(int DataType);
  int SendMode();
  bool Compressed(int DataType);

  // The hand-over of one stream (from its position to its end). Returns the connections that
  // got it; -1 when the receiver took nothing (disabled, or the program is closing). Skipped:
  // connections that let the stream pass because they still hold the last one.
  int Deliver(int DataType, const TGUID& Sender, const TGUID& First, const TGUID& Second, int SendMode,
              bool Compressed, const TVsInfo& Info, TStream* Stream, int* Skipped = nullptr);

private:
  bool enabled_ = true;
  std::mutex lock_;  // the connection list and what was learned of the sender
  std::vector<std::unique_ptr<TVsLocalConnection>> connections_;
  TGUID sender_;
  TGUID first_[5], second_[5];
  bool compressed_[5] = {};
  int sendMode_ = 0;
};

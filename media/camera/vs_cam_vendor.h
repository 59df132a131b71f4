// What the camera object needs of the vendor interfaces (the camera-maker CGI dialects that
// read and change an IP camera's own settings). The vendor library registers one
// TVsCameraVendor; without it every parameter operation of the camera takes its empty path.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <string>

#include "media/core/vs_threads.h"

class TVsCamera;

enum TVsUserAccess { uaNone, uaPresent, uaVisitor, uaOperator, uaAdmin };

// Parameter kinds 0 to 103, bit n = kind n.
using TVsParamKindSet = std::bitset<104>;

// Base of the camera's parameter threads: the camera (not owned), a stop flag and a result.
class TVsBaseCamThread : public TVsBaseThread {
public:
  TVsBaseCamThread(TVsCamera* Camera, bool CreateSuspended) : TVsBaseThread(CreateSuspended), camera_(Camera) {}
  void Stop() override {
    TVsBaseThread::Stop();
    stopFlag_ = true;
  }
  bool Stopping() const { return stopFlag_ || Terminated(); }
  TVsCamera* Camera() const { return camera_; }
  bool Result() const { return result_; }
  // The group a write request changes (0 for threads that write nothing).
  virtual std::uint8_t ParameterGroup() const { return 0; }

protected:
  void SetResult(bool Value) { result_ = Value; }

private:
  TVsCamera* camera_;
  std::atomic<bool> stopFlag_{false};
  std::atomic<bool> result_{false};
};

class TVsCameraVendor {
public:
  virtual ~TVsCameraVendor() = default;
  // Runs the read handler of a group; false when there is none or no answer came.
  virtual bool ReadParameters(TVsCamera& Camera, std::uint8_t Group) = 0;
  virtual TVsParamKindSet GetKindSet(TVsCamera& Camera, std::uint8_t Group) = 0;
  virtual TVsParamKindSet GetAllowedKindSet(TVsCamera& Camera, std::uint8_t Group) = 0;
  virtual std::uint16_t GetCapabilityWord(TVsCamera& Camera, std::uint8_t Group) = 0;
  virtual std::uint16_t GetAllowedCapabilityWord(TVsCamera& Camera, std::uint8_t Group) = 0;
  // Write request number Number of a group; empty when there is none.
  virtual std::string GetWriteUrl(TVsCamera& Camera, std::uint8_t Group, int Number) = 0;
  // Operation 0 add, 1 delete, 2 change of the user at Index.
  virtual bool ChangeUser(TVsCamera& Camera, int Operation, int Index) = 0;
  // Both made suspended with FreeOnTerminate set.
  virtual TVsBaseCamThread* CreatePrepareThread(TVsCamera& Camera, std::uint8_t ApiVariant,
                                                std::uint16_t ModelKind) = 0;
  virtual TVsBaseCamThread* CreateSetPropertyThread(TVsCamera& Camera, const std::string& Url,
                                                    std::uint8_t Group) = 0;
  // Pan/tilt: the start request(s) of a move code (false when the model has no such move; Url2
  // only when the move takes two requests), the stop request (empty: none), and whether the
  // model moves one step per request for the code.
  virtual bool GetPTZMoveUrls(TVsCamera& Camera, int Move, std::string& Url1, std::string& Url2) {
    (void)Camera, (void)Move, (void)Url1, (void)Url2;
    return false;
  }
  virtual std::string GetPTZStopUrl(TVsCamera& Camera, int Move) {
    (void)Camera, (void)Move;
    return {};
  }
  virtual bool IsPTZStepMove(TVsCamera& Camera, int Move) {
    (void)Camera, (void)Move;
    return false;
  }
  // The request that sets one setting (Kind as the parameter kinds number them, e.g. 87 the
  // video resolution) to Value; empty when the model has none.
  virtual std::string GetSetPropertyUrl(TVsCamera& Camera, int Kind, const std::string& Value) {
    (void)Camera, (void)Kind, (void)Value;
    return {};
  }
};

// The registered vendor interface (nullptr until one registers).
void SetCameraVendor(TVsCameraVendor* Vendor);
TVsCameraVendor* CameraVendor();

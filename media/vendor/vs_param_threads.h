// The camera's parameter threads: TPrepareThread reads every setting of a camera through its
// vendor dialect, step by step; TSetPropertyThread sends one write request. Both are made
// suspended by the camera, which resumes or waits for them and reports their end (OnPrepared,
// OnSetProperty).
#pragma once

#include <cstdint>
#include <string>

#include "media/camera/vs_cam_vendor.h"

class TSetPropertyThread : public TVsBaseCamThread {
public:
  TSetPropertyThread(TVsCamera* Camera, const std::string& Url);
  std::uint8_t ParameterGroup() const override { return group_; }
  void SetParameterGroup(std::uint8_t Value) { group_ = Value; }
  const std::string& Url() const { return url_; }

protected:
  void Run() override;

private:
  std::uint8_t group_ = 0;
  std::string url_;
};

class TPrepareThread : public TVsBaseCamThread {
public:
  // ModelKind: the vendor bit chosen from the camera's ModelFlags (1, 2, 128 or 64).
  TPrepareThread(TVsCamera* Camera, bool CreateSuspended, std::uint8_t ApiVariant, std::uint16_t ModelKind);
  std::uint16_t ModelKind() const { return modelKind_; }
  std::uint8_t ApiVariant() const { return apiVariant_; }

protected:
  void Run() override;

private:
  // Each answers whether any of its requests brought an answer.
  bool PrepareFoscamV1();
  bool PrepareFoscamV1_2();
  bool PreparePanasonic();
  bool PrepareDLink();
  bool PrepareAxis();
  bool CanRun() const;

  std::uint8_t apiVariant_;
  std::uint16_t modelKind_;
};

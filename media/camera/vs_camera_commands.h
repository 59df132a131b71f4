// The camera's command thread: one or two HTTP GET requests to the camera, sent on a worker
// thread; its end handler (OnTerminate) reports the outcome on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "media/core/vs_threads.h"
#include "media/http/vs_inet.h"

class TVsCamera;

// The request procedure of camera commands: split the URL, open, connect, send, answer 401 and
// 407 once with the credentials, close. Success is status 200 (anything other than 401 and 407
// counts as 200) or a resend that went through after 401 or 407. Gone is asked between the
// steps; when it answers true the request fails. Body, when given, receives the response body
// (reads of up to 4097 bytes, ending early at "404 not found"); OnRead sees each read's size.
struct TVsCamRequest {
  std::string Url, Agent, UserName, Password;
  std::string ProxyText, ProxyUser, ProxyPassword;
  TVsTimeOut TimeOut = vstMedium;
};
bool RunCamRequest(const TVsCamRequest& Request, const std::function<bool()>& Gone, std::string* Body,
                   const std::function<void(const std::string& Host, int Count)>& OnRead);

class TVsCamCommandThread : public TVsBaseThread {
public:
  TVsCamCommandThread(TVsCamera* Camera, std::uint8_t CommandCode, const std::string& Password,
                      const std::string& UserName, const std::string& Url1, const std::string& Url2,
                      const std::string& Agent);
  void Stop() override;
  bool Result() const { return result_; }
  std::uint8_t CommandCode() const { return commandCode_; }

protected:
  void Run() override;

private:
  TVsCamera* camera_;
  std::uint8_t commandCode_;
  std::string password_, userName_, url1_, url2_, agent_;
  std::atomic<bool> stopFlag_{false};
  std::atomic<bool> result_{false};
};

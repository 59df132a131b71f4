// The data module: the communication components (datagram sockets, serial ports, FTP server),
// the ciphers, the picture and video dialogs, the message-pumping sleeper, the tool component and
// the 200 ms running-time timer. The sockets, ports and the FTP server are made by the parts that
// run them; until then their references are empty and the callers skip them.
#pragma once

#include <string>

#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/timer.h"

class TSleeper;
class TZOLTTools;
class TUDPMorv;
class TSerComPort;
class TCrypter;
class TGenSerials;

class TDM : public TDataModule {
public:
  explicit TDM(TComponent* AOwner);
  ~TDM() override;

  TSleeper* Sleeper;
  TZOLTTools* ZOLTTools;
  TOpenDialog* OpenPicture;
  TOpenDialog* OpenVideo;
  TTimer* TimerSec;
  TCrypter* Crypter;
  TGenSerials* GenSerials;
  // Byte frames (57001), JSON (65443) and COSA (11991).
  TUDPMorv* UDPMorvBin = nullptr;
  TUDPMorv* UDPJson = nullptr;
  TUDPMorv* UDPCosa = nullptr;
  // The scoreboard port and the running-time source port.
  TSerComPort* SER = nullptr;
  TSerComPort* SERTime = nullptr;

  // The running-time label's pulse (16..187) and its direction.
  int PulseValue = 16;
  bool PulseRising = true;
  // What the JSON and COSA receivers have collected of a message so far.
  std::string JsonAccumulator;
  std::string CosaAccumulator;

  void DataModuleCreate(TObject* Sender);
  void DataModuleDestroy(TObject* Sender);
  void TimerSecTimer(TObject* Sender);
  // Switches the FTP server on or off.
  void SetFtpServerActive(bool Value);
  // Stops the video that plays on the wall.
  void StopVideo();
  // Deletes the last uploaded file and forgets its name.
  void ClearFtpFileAndFileName();
};

extern TDM* DM;

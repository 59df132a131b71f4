// The data module: the communication components (datagram sockets, serial ports, FTP server),
// the ciphers, the picture and video dialogs, the message-pumping sleeper, the tool component and
// the 200 ms running-time timer. The sockets, ports and the FTP server are made by the parts that
// run them; until then their references are empty and the callers skip them.
#pragma once

#include <cstdint>
#include <memory>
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
class TJsonLink;
class TCosaAdapter;
class TByteFrameLink;
class TJsonKeys;
class TDisplayFrameTarget;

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
  // The input links on the three sockets: JSON messages, COSA telegrams, byte frames.
  TJsonLink* JsonLink = nullptr;
  TCosaAdapter* CosaAdapter = nullptr;
  TByteFrameLink* ByteFrameLink = nullptr;

  // The ports of the three sockets, taken when the data module is made. The program keeps the
  // defaults (byte frames in 57001 and out 57000, JSON 65443 both ways, COSA in 11991); tests
  // move them to free ports.
  static std::uint16_t BinaryRxPort;
  static std::uint16_t BinaryTxPort;
  static std::uint16_t JsonPort;
  static std::uint16_t CosaRxPort;
  static std::uint16_t CosaTxPort;

  void DataModuleCreate(TObject* Sender);
  void DataModuleDestroy(TObject* Sender);
  void TimerSecTimer(TObject* Sender);
  // Switches the FTP server on or off.
  void SetFtpServerActive(bool Value);
  // Stops the video that plays on the wall.
  void StopVideo();
  // Deletes the last uploaded file and forgets its name.
  void ClearFtpFileAndFileName();

  // --- the input links
  void UDPMorvBinReceive(const std::string& Host, std::uint16_t Port, const char* Buffer, int Size);
  void UDPJsonReceive(const std::string& Host, std::uint16_t Port, const char* Buffer, int Size);
  void UDPCosaReceive(const std::string& Host, std::uint16_t Port, const char* Buffer, int Size);
  // The error handler of all three sockets: "UDP Fehler: " and the text in the status bar.
  void UDPMorvBinError(int ErrorNo, const std::string& Msg);
  // Sends a JSON text to the program's own JSON port (Encrypt 1: in the envelope).
  int SendJSonMessage(const std::string& Text, std::uint8_t Encrypt);
  // Translates and carries out one COSA telegram.
  void HandleCosaUdpMessage(const std::string& Text);
  // Carries out one plain byte frame; replies go to Host.
  void HandleFrame(const std::string& Frame, const std::string& Host);
  // Sends one enciphered reply frame to Host.
  void SendMessageTo(const std::string& Host, const std::string& Message);
  // Asks the system to shut down; true when it took the request.
  bool ExitWin(unsigned Flags);
  // "WETB": the text on the running-time page of the wall and then of the control monitor.
  void ShowCosaRunningTime(const std::string& Text);
  // Adds a line to the protocol window and keeps its newest 500 lines.
  void AddProtocolLine(const std::string& Line);

private:
  void CreateLinks();
  std::unique_ptr<TJsonKeys> jsonKeys_;
  std::unique_ptr<TDisplayFrameTarget> frameTarget_;
};

extern TDM* DM;

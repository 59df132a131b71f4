// The data module: the communication components (datagram sockets, serial ports, FTP server),
// the ciphers, the picture and video dialogs, the message-pumping sleeper, the tool component and
// the 200 ms running-time timer. The sockets, ports and the FTP server are made by the parts that
// run them; until then their references are empty and the callers skip them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "app/program_setup.h"
#include "app/time_source.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/forms.h"
#include "platform/kernel/timer.h"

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
class TWinControl;
class TControl;
class TNetFTPServer;
class TNetFTPServerContext;
class TNetUserManager;
class TNetContext;
class TStream;

class TDM : public TDataModule {
public:
  explicit TDM(TComponent* AOwner, const TProgramSetup& Setup = {});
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
  // The frame of the running-time source being assembled.
  TTimeFrameAssembler UartFrames;

  // The running-time label's pulse (16..187) and its direction.
  int PulseValue = 16;
  bool PulseRising = true;
  // The input links on the three sockets: JSON messages, COSA telegrams, byte frames.
  TJsonLink* JsonLink = nullptr;
  TCosaAdapter* CosaAdapter = nullptr;
  TByteFrameLink* ByteFrameLink = nullptr;

  // What the data module was made with: the ports of the three sockets and the FTP server's
  // default ports.
  const TProgramSetup& Setup() const { return setup_; }
  // The configuration the JSON keys and the text-table background follow now: the setup's, or
  // the configuration dialog's controls.
  TDisplayKeyConfig DisplayKeyConfig() const;

  void DataModuleCreate(TObject* Sender);
  void DataModuleDestroy(TObject* Sender);
  void TimerSecTimer(TObject* Sender);
  // The running-time source: reads every waiting character into the frame being assembled.
  void SERTimeTriggerAvail(TObject* CP, std::uint16_t Count);
  void SERTimePortOpen(TObject* Sender);
  // Shows one running-time value in the wall's popup or in the separate running-time window,
  // as the popup mode allows, and restarts the auto-off timer.
  void HandleUartFrame(const std::string& Value);
  // The scoreboard port is only written to: whatever it receives is thrown away.
  void SERTriggerAvail(TObject* CP, std::uint16_t Count);
  // --- FTP uploads (dm_ftp.cpp)
  // The upload server (one connection at a time, uploads only) and its one account "KELMOR".
  TNetFTPServer* NetFTPServer = nullptr;
  TNetUserManager* NetUserManager1 = nullptr;
  // Switches the FTP server on or off. Switching on takes the port, the passive data port and
  // the account's password from the settings (section "FTP": "Port", "DataPort", "Password").
  // The setup gives the defaults of "Port" and "DataPort" (21 and 20). Neither raises: a server
  // that cannot start is reported through the program's error report.
  void SetFtpServerActive(bool Value);
  // The server's events, on the FTP connection's thread: a new upload becomes the last upload
  // (the previous one is deleted once the new file exists); when a connection that stored an
  // upload ends, the wall shows it (a ".jpg" as picture, anything else as video) on the GUI
  // thread. The login event is linked but never fired while the account list is linked.
  void NetFTPServerStoreFile(TNetFTPServerContext* ASender, const std::u16string& AFileName, bool AAppend,
                             std::unique_ptr<TStream>& VStream);
  void NetFTPServerDisconnect(TNetContext* AContext);
  void NetFTPServerUserLogin(TNetFTPServerContext* ASender, const std::string& AUsername,
                             const std::string& APassword, bool& AAuthenticated);
  // --- videos on the wall and uploaded files (dm_video.cpp)
  // One-shot 10 ms timers that start the current video in the wall's video panel, or in the
  // set-and-game page's video area.
  TTimer* TimerStartVideo;
  TTimer* TimerSSStartVideo;
  // The running-time popup's auto-off timer (10 s, off at creation).
  TTimer* SEROffDelay;
  // The video file the start timers play: named by a "VIDEO" key or handed over from an
  // upload. It is never deleted by the server.
  std::string CurrentVideoFileName;

  // Loads the file for playing in the panel's window (a playing stream is stopped first).
  void LoadVideo(const std::string& FileName, TWinControl* Panel);
  // Starts the loaded stream, sized to the sizing panel; errors are swallowed.
  void PlayVideo(TWinControl* Panel, TControl* SizingPanel);
  // Stops the video that plays on the wall and frees its stream.
  void StopVideo(TObject* Sender = nullptr);
  // Makes the file the current video and starts it 10 ms later (set-and-game: in that page's
  // video area).
  void StartVideoFile(const std::string& FileName, bool SetAndGame);
  void TimerStartVideoTimer(TObject* Sender);
  void TimerSSStartVideoTimer(TObject* Sender);
  // Hides the running-time popup and the separate running-time window unless the popup is
  // permanently on.
  void SEROffDelayTimer(TObject* Sender);

  // The text-table background on the wall: the dimming overlay, and the last upload as the
  // picture when it is a ".jpg" whose name contains "LIF 20", else "Background.jpg". Remembers
  // the upload it took as the background (none with "Background.jpg").
  void ShowListBackgroundFile();
  // Run a second after a text-table header: deletes the upload the header showed as the list
  // background and forgets its name, but only while it is still the last upload. Nothing when
  // no upload was the background, a later upload has come since (it is shown when its
  // connection ends), the file is gone, is not one of the server's own upload files, or is the
  // video being played.
  void ClearFtpFileAndFileName();

  // The last upload: the full path of the file the FTP server stored, empty when none. The FTP
  // handlers write it on the connection's thread, so it is only reached through these.
  std::string LastUploadFileName() const;
  void SetLastUploadFileName(const std::string& FileName);
  // The path an uploaded name is stored under: the temporary directory, "QuorvelServer_" and
  // the name with every "/" removed.
  static std::string UploadPath(const std::string& UploadedName);
  // Whether the path names one of the server's own upload files (directly in the temporary
  // directory, with the upload prefix).
  static bool IsUploadPath(const std::string& FileName);
  // Deletes the last upload when it is one of the server's own files and exists; the name is
  // kept. False when nothing was deleted. Any thread.
  bool DeleteLastUploadFile();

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
  const TProgramSetup setup_;
  void CreateLinks();
  void CreateVideoTimers();
  void CreateSerialPorts();
  void CreateFtpServer();
  // Orders the store and disconnect handlers of racing connections.
  std::mutex ftpLock_;
  mutable std::mutex uploadLock_;
  std::string lastUploadFileName_;
  // The upload that the last text-table header showed as the list background (GUI thread).
  std::string listBackgroundUpload_;
  std::unique_ptr<TJsonKeys> jsonKeys_;
  std::unique_ptr<TDisplayFrameTarget> frameTarget_;
};

extern TDM* DM;

// The data module's input links: the three datagram sockets with their handlers, the JSON link,
// the COSA adapter and the byte-frame link, and what they need of the program around them.
#include <exception>

#include "app/byte_frame.h"
#include "app/components/sleeper.h"
#include "app/components/udp_morv.h"
#include "app/cosa_adapter.h"
#include "app/display_frame_target.h"
#include "app/dm.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/formprt.h"
#include "app/json_keys.h"
#include "app/json_link.h"
#include "platform/os/shutdown.h"

namespace {

// The socket belongs to dm through its constructor argument. All three sockets report errors to
// the one handler UDPMorvBinError, whichever of them failed. The transmit address starts as
// localhost; for the binary socket the byte-frame link's OnSend overwrites it.
TUDPMorv* MakeSocket(TDM* dm, const char* name, std::uint16_t rx, std::uint16_t tx, int tag) {
  auto* socket = new TUDPMorv(dm);
  socket->SetName(name);
  socket->SetRxPort(rx);
  socket->SetTxPort(tx);
  socket->SetTxIPAddr("localhost");
  socket->SetTag(tag);
  socket->OnError = [dm](int error_no, const std::string& msg) { dm->UDPMorvBinError(error_no, msg); };
  return socket;
}

// Read afresh at each call, so the JSON link and the COSA adapter work with the text now in the
// dialog; without the dialog the prefix is empty.
std::string JsonIdPrefix() { return FormCfg ? FormCfg->EdJsonIdPrefix->Text() : std::string(); }

}  // namespace

// Wires sockets, links and handlers together. The links get raw pointers to objects held
// elsewhere: jsonKeys_ and frameTarget_ stay owned by this module and must be made before their
// link takes them and live as long as it uses them. Crypter is handed over by its present value,
// so it has to be set before this runs. The send lambdas read the socket members only when called.
void TDM::CreateLinks() {
  UDPMorvBin = MakeSocket(this, "UDPMorvBin", setup_.BinaryRxPort, setup_.BinaryTxPort, 0);
  UDPMorvBin->OnReceive = [this](const std::string& host, std::uint16_t port, const char* buffer, int size) {
    UDPMorvBinReceive(host, port, buffer, size);
  };
  // JSON uses one port number for both directions, unlike the binary and COSA sockets, which have
  // separate settings.
  UDPJson = MakeSocket(this, "UDPJson", setup_.JsonPort, setup_.JsonPort, 1);
  UDPJson->OnReceive = [this](const std::string& host, std::uint16_t port, const char* buffer, int size) {
    UDPJsonReceive(host, port, buffer, size);
  };
  UDPCosa = MakeSocket(this, "UDPCosa", setup_.CosaRxPort, setup_.CosaTxPort, 4);
  UDPCosa->OnReceive = [this](const std::string& host, std::uint16_t port, const char* buffer, int size) {
    UDPCosaReceive(host, port, buffer, size);
  };

  jsonKeys_ = std::make_unique<TJsonKeys>([this] { return DisplayKeyConfig(); });
  JsonLink = new TJsonLink(this);
  JsonLink->SetName("JsonLink");
  JsonLink->GetPrefix = JsonIdPrefix;
  JsonLink->KeyHandler = jsonKeys_.get();
  JsonLink->OnLog = [this](const std::string& line) { AddProtocolLine(line); };
  JsonLink->OnSend = [this](std::string_view datagram) { return UDPJson->SendData(datagram); };
  JsonLink->OnError = [this](int error_no, const std::string& msg) { UDPMorvBinError(error_no, msg); };

  CosaAdapter = new TCosaAdapter(this);
  CosaAdapter->SetName("CosaAdapter");
  CosaAdapter->GetPrefix = JsonIdPrefix;
  // What the adapter makes of a COSA message leaves through SendJSonMessage, so it takes the JSON
  // link's path and goes out on UDPJson, not on UDPCosa.
  CosaAdapter->OnSendJson = [this](const std::string& text, std::uint8_t encrypt) {
    return SendJSonMessage(text, encrypt);
  };
  CosaAdapter->OnRunningTime = [this](const std::string& text) { ShowCosaRunningTime(text); };
  CosaAdapter->OnLog = [this](const std::string& line) { AddProtocolLine(line); };

  frameTarget_ = std::make_unique<TDisplayFrameTarget>();
  ByteFrameLink = new TByteFrameLink(this);
  ByteFrameLink->SetName("ByteFrameLink");
  ByteFrameLink->SetCrypter(Crypter);
  ByteFrameLink->SetReplyPort(setup_.BinaryTxPort);
  ByteFrameLink->Target = frameTarget_.get();
  ByteFrameLink->OnSend = [this](const std::string& host, std::uint16_t port, const std::string& datagram) {
    // The target is set on the shared socket just before each send and stays there afterwards, so
    // other code that sends on UDPMorvBin must set its own address and port first.
    UDPMorvBin->SetTxIPAddr(host);
    UDPMorvBin->SetTxPort(port);
    UDPMorvBin->SendData(datagram);
  };
}

void TDM::UDPMorvBinReceive(const std::string& Host, std::uint16_t, const char* Buffer, int Size) {
  ByteFrameLink->Receive(Host, Buffer, Size);
}

void TDM::UDPJsonReceive(const std::string&, std::uint16_t, const char* Buffer, int Size) {
  JsonLink->Receive(Buffer, Size);
}

void TDM::UDPCosaReceive(const std::string&, std::uint16_t, const char* Buffer, int Size) {
  // Datagrams are dropped while the check box is off, and also while the dialog does not exist.
  // HandleCosaUdpMessage hands its text to the adapter without this test.
  if (FormCfg == nullptr || !FormCfg->CBReceiveFromCosa->Checked()) return;
  CosaAdapter->Receive(Buffer, Size);
}

// Also serves the JSON socket, the COSA socket and the JSON link, so the status text does not tell
// which one failed. The error number is dropped, and nothing is shown until the status bar has a
// panel.
void TDM::UDPMorvBinError(int, const std::string& Msg) {
  if (FormMain && FormMain->SBar->Panels().Count() > 0) FormMain->SBar->Panels()[0]->SetText("UDP Fehler: " + Msg);
}

int TDM::SendJSonMessage(const std::string& Text, std::uint8_t Encrypt) { return JsonLink->SendJSonMessage(Text, Encrypt); }

void TDM::HandleCosaUdpMessage(const std::string& Text) { CosaAdapter->HandleCosaUdpMessage(Text); }

void TDM::HandleFrame(const std::string& Frame, const std::string& Host) { ByteFrameLink->HandleFrame(Frame, Host); }

void TDM::SendMessageTo(const std::string& Host, const std::string& Message) {
  ByteFrameLink->SendMessageTo(Host, Message);
}

// The argument is ignored: whatever value is passed, a system shutdown is requested, and the
// result says what the request returned.
bool TDM::ExitWin(unsigned) { return RequestSystemShutdown(); }

void TDM::ShowCosaRunningTime(const std::string& Text) {
  // The wall, then the control monitor; each looked up afresh, since the waits let the message
  // loop run.
  for (int i = 0; i < 2; ++i) {
    TFormDisplay* display = DisplayInstance(i);
    if (display == nullptr) continue;
    // The empty page covers the change of caption; the time page comes up only after the wait.
    // With both displays present the two waits add up to a nominal 100 ms.
    display->PCDisplay->SetActivePageIndex(dpEmpty);
    display->LbRunningTime->SetCaption(Text);
    Sleeper->Sleep(50);
    // The pointer from before the wait may be stale by now. A display that has gone is skipped,
    // and the loop still goes on to the other one.
    display = DisplayInstance(i);
    if (display == nullptr) continue;
    display->ResizeContents();
    display->PCDisplay->SetActivePageIndex(dpRunningTime);
    display->ResizeContents();
  }
}

void TDM::AddProtocolLine(const std::string& Line) {
  if (FormPrt != nullptr) FormPrt->AddLine(Line);
}

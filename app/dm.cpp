#include "app/dm.h"

#include <cstdlib>
#include <ctime>

#include "app/components/crypter.h"
#include "app/components/gen_serials.h"
#include "app/components/sleeper.h"
#include "app/components/zolt_tools.h"
#include "app/clock_face.h"
#include "app/display_frame_target.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/json_keys.h"
#include "platform/base/datetime.h"
#include "platform/base/swallow.h"
#include "platform/kernel/threads.h"
#include "platform/media/mediaplayer.h"

TDM* DM = nullptr;

namespace {

// What a part of the program lets pass is named in the protocol window (from any thread).
void SwallowToProtocol(const std::string& Line) {
  TThread::Queue(nullptr, [Line] {
    if (DM != nullptr) DM->AddProtocolLine(Line);
  });
}

}  // namespace

TDM::TDM(TComponent* AOwner, const TProgramSetup& Setup) : TDataModule(AOwner), setup_(Setup) {
  Sleeper = new TSleeper(this);
  Sleeper->SetName("Sleeper");
  Sleeper->SetInterval(1000);
  ZOLTTools = new TZOLTTools(this);
  ZOLTTools->SetName("ZOLTTools");
  OpenPicture = new TOpenDialog(this);
  OpenPicture->SetName("OpenPicture");
  OpenPicture->SetFilter("JPEG-Grafikdatei (*.jpg)|*.jpg, *.jpeg|Bitmaps (*.bmp)|*.bmp");
  OpenPicture->SetTitle("Bild laden ...");
  OpenVideo = new TOpenDialog(this);
  OpenVideo->SetName("OpenVideo");
  OpenVideo->SetFilter("Videos|*.*");
  OpenVideo->SetTitle("Video laden ...");
  Crypter = new TCrypter(this);
  Crypter->SetName("Crypter");
  GenSerials = new TGenSerials(this);
  GenSerials->SetName("GenSerials");
  TimerSec = new TTimer(this);
  TimerSec->SetName("TimerSec");
  TimerSec->SetInterval(200);
  TimerSec->OnTimer = [this](TObject* s) { TimerSecTimer(s); };
  CreateVideoTimers();
  CreateLinks();
  CreateSerialPorts();
  CreateFtpServer();
  SetSwallowSink(SwallowToProtocol);
  DataModuleCreate(this);
}

TDM::~TDM() {
  SetSwallowSink(nullptr);
  // The destroy handler runs while the data module is whole.
  DataModuleDestroy(this);
  // No FTP connection may reach the handlers of a data module that is going.
  SetFtpServerActive(false);
  // The stream draws into the wall's panel: it goes with the data module.
  MediaPlayer::freeMediaStream();
  if (DM == this) DM = nullptr;
}

TDisplayKeyConfig TDM::DisplayKeyConfig() const {
  return setup_.DisplayKeyConfig ? setup_.DisplayKeyConfig() : DisplayKeyConfigFromDialog();
}

void TDM::DataModuleCreate(TObject*) {
  PulseValue = 16;
  PulseRising = true;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void TDM::DataModuleDestroy(TObject*) {}

void TDM::TimerSecTimer(TObject*) {
  // Writes only in clock mode, while the wall shows.
  if (FormDisplay == nullptr || FormMain == nullptr || !FormDisplay->Visible()) return;
  if (!FormMain->SBShowAnalogClock->Down() && !FormMain->SBShowDigitalClock->Down()) return;
  const std::string& large = FormMain->ServerLargeText;
  FormDisplay->LbRunningTime->SetCaption(large == "00:00:00" ? TimeToStr(ClockNow()) : large);
  FormDisplay->LbButtonLabel->SetCaption(FormMain->ServerSmallText);
  const TColor pulse = PulseStep(PulseValue, PulseRising);
  FormDisplay->LbButtonLabel->Font().SetColor(pulse);
  if (FormControlMonitor != nullptr) {
    FormControlMonitor->LbRunningTime->SetCaption(FormDisplay->LbRunningTime->Caption());
    FormControlMonitor->LbButtonLabel->SetCaption(FormMain->ServerSmallText);
    FormControlMonitor->LbButtonLabel->Font().SetColor(pulse);
  }
}



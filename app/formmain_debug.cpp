// The main window's debug panel: test messages that play an outside controller, sent through
// the program's own JSON input, and two tests that write straight into the displays.
#include <filesystem>
#include <random>
#include <vector>

#include "app/components/gen_serials.h"
#include "app/dm.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/json/qjson.h"
#include "app/json_link.h"
#include "app/json_messages.h"
#include "platform/base/sysutils.h"
#include "platform/gui/dialogs.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// The message text, its enciphered letters and the envelope each pass through buffers of 8192
// bytes: the text must stay below this.
constexpr std::size_t kTestMessageLimit = 4088;

// Surname, first name.
const char* const kSampleNames[8] = {"Berger, Anna",   "Kovac, Milan",  "Lindqvist, Eva", "Moreau, Paul",
                                     "Novak, Jana",    "Ortega, Luis",  "Petrov, Ivan",   "Schulz, Greta"};

}  // namespace

// Without a configuration dialog the prefix is taken as empty, and an id is still made.
std::string TFormMain::NewTestMessageId() {
  return TGenSerials::MakeSerial(NormalizeJsonPrefix(FormCfg != nullptr ? FormCfg->EdJsonIdPrefix->Text() : ""), "");
}

// The handlers here that build a JSON message all send it through this method, so the limit is
// kept in one place. It applies to the finished JSON text, not to the operator's input: 4087 bytes
// go out, 4088 are refused.
void TFormMain::SendTestMessage(const std::string& Text) {
  if (Text.size() >= kTestMessageLimit) {
    DM->AddProtocolLine("Testnachricht nicht gesendet: " + std::to_string(Text.size()) +
                        " Zeichen, erlaubt sind weniger als " + std::to_string(kTestMessageLimit));
    return;
  }
  DM->SendJSonMessage(Text, 1);
}

void TFormMain::FillSampleRows() {
  std::mt19937 random{std::random_device{}()};
  // Both ends are included.
  auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  TColumnSize* stretch = QSG->ColumnSize();
  // Stretching is off while its column is chosen and comes on afterwards, so it takes effect with
  // column 2 already set.
  stretch->SetStretch(false);
  stretch->SetStretchColumn(2);
  stretch->SetStretch(true);
  for (int r = 0; r < 8; ++r) {
    QSG->SetCells(0, r, std::to_string(r + 1) + ".");
    QSG->SetCells(1, r, std::to_string(between(9, 998)));
    QSG->SetCells(3, r, "SN");
    // The whole number is scaled to two decimals: 1234 becomes 12.34, and the range runs from 3.00
    // to 99.98.
    QSG->SetCells(4, r, Format("%3.2f", {between(300, 9998) * 0.01}));
    QSG->SetCells(2, r, kSampleNames[r]);
  }
  // Replaces the "SN" the loop wrote in the seventh row, so the sample has one text much longer
  // than the others in its column.
  QSG->SetCells(3, 6, "Vozeva Derovo vez Idezaz");
  QSG->Repaint();
  QSG->SetCurrentCol(2);
  QSG->SetCurrentRow(0);
}

// Asks for a new table layout and a clock text in one message. The same id serves as JIDS, SDIJ
// and the clock's ATEXT, so the text on the clock shows which message arrived.
void TFormMain::SBSend1Click(TObject*) {
  const std::string id = NewTestMessageId();
  TQJSONobject message;
  message.AddTextMember("JIDS", id);
  auto layout = std::make_unique<TQJSONobject>();
  layout->AddTextMember("XSIZE", std::to_string(UDX->Position()));
  layout->AddTextMember("YSIZE", std::to_string(UDY->Position()));
  layout->AddTextMember("TLCOLALIGN", EdAlign->Text());
  layout->AddTextMember("TLCOLMATCH", EdMatchX->Text());
  layout->AddTextMember("TLCOLW%", EdColWidths->Text());
  layout->AddTextMember("CMD", "resize");
  auto cls = std::make_unique<TQJSONlist>();
  // The list takes over the layout object and the message then takes the list, so each has to be
  // filled before it is moved.
  cls->AddElement(std::move(layout));
  message.AddMember("CLS", std::move(cls));
  auto clock = std::make_unique<TQJSONobject>();
  clock->AddTextMember("ATEXT", id);
  auto clk = std::make_unique<TQJSONlist>();
  clk->AddElement(std::move(clock));
  message.AddMember("CLK", std::move(clk));
  message.AddTextMember("SDIJ", id);
  SendTestMessage(TQJSON::ToText(&message));
}

void TFormMain::SBSendListClick(TObject*) {
  std::vector<TJsonTableLine> lines;
  // Stops at the smaller of JsonTableLines and the grid's row count; an empty grid sends the two
  // headings with no lines.
  for (int r = 0; r < JsonTableLines && r < QSG->RowCount(); ++r) {
    TJsonTableLine line;
    for (int c = 0; c < 5; ++c) line[static_cast<std::size_t>(c)] = QSG->GetCells(c, r);
    lines.push_back(std::move(line));
  }
  SendTestMessage(JsonTableMessage(NewTestMessageId(), EdTopL->Text(), EdTopR->Text(), lines));
}

void TFormMain::SBPictLoad(TObject* Sender) {
  if (!DM->OpenPicture->Execute()) return;
  const auto* button = dynamic_cast<TComponent*>(Sender);
  const char* key = "CLK";
  // The Tag of the button chooses the message key. Any other Tag, or a sender that is no
  // component, keeps "CLK".
  switch (button != nullptr ? button->Tag() : 0) {
    case 2: key = "FBALL"; break;
    case 3: key = "AFBALL"; break;
    case 4: key = "TL"; break;
    default: break;
  }
  SendTestMessage(JsonFileMessage(NewTestMessageId(), key, "BGND", DM->OpenPicture->FileName(), ""));
}

void TFormMain::SBShowPictureClick(TObject*) {
  if (!DM->OpenPicture->Execute()) return;
  const std::string file = DM->OpenPicture->FileName();
  // A chosen name without a file behind it ends here, with no message sent.
  if (!std::filesystem::exists(file)) return;
  SendTestMessage(JsonFileMessage(NewTestMessageId(), "JPICT", "Pict", file, "5"));
}

void TFormMain::SBShowVideoClick(TObject*) {
  if (!DM->OpenVideo->Execute()) return;
  const std::string file = DM->OpenVideo->FileName();
  if (!std::filesystem::exists(file)) return;
  SendTestMessage(JsonFileMessage(NewTestMessageId(), "VIDEO", "Video", file, "6"));
}

void TFormMain::SBNextPrevScreenClick(TObject* Sender) {
  const auto* button = dynamic_cast<TComponent*>(Sender);
  // The button's Tag is the step added to the wall's current page: a Tag of 1 on page 3 asks for
  // page 4, and -1 for page 2. A sender that is no component asks for the current page again.
  const long long page = FormDisplay->PCDisplay->ActivePageIndex() + (button != nullptr ? button->Tag() : 0);
  SendTestMessage(JsonPageMessage(NewTestMessageId(), std::to_string(page)));
}

// Writes straight into the wall's labels, without the JSON input. The ruler has 40 characters with
// a blank at positions 10, 20 and 30, so the last visible one tells how many fit.
void TFormMain::BtnText2ListClick(TObject*) {
  static const char* const kRuler = "123456789 123456789 123456789 1234567890";
  TFormDisplay* wall = FormDisplay;
  wall->LbEqHeader1->SetCaption(kRuler);
  const int rows = wall->TableRows();
  // Entry 0 is left out, and the loop ends at the smaller of the row count and the label list.
  for (int n = 1; n <= rows && n < static_cast<int>(wall->LbLqContents.size()); ++n)
    if (wall->LbLqContents[n] != nullptr) wall->LbLqContents[n]->SetCaption(kRuler);
  // Rows 2 and 3 give up their ruler for the counted characters per line, so this has to follow
  // the loop. LbTestSize is lent as the measuring label.
  if (rows >= 2 && wall->LbLqContents[2] != nullptr)
    wall->LbLqContents[2]->SetCaption(std::to_string(wall->HowManyCharsInLabelWidth(wall->LbEqHeader1, LbTestSize)) +
                                      " Zeichen/Zeile in der \xDC" "berschrift");
  if (rows >= 3 && wall->LbLqContents[3] != nullptr)
    wall->LbLqContents[3]->SetCaption(
        std::to_string(wall->HowManyCharsInLabelWidth(wall->LbLqContents[3], LbTestSize)) +
        " Zeichen/Zeile in der Matrix");
}

// Takes the left heading as the text and calls the data module directly, past the JSON input.
void TFormMain::SBWettbewerbClick(TObject*) { DM->ShowCosaRunningTime(EdTopL->Text()); }

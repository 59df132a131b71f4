// The display window: what the audience sees on the LED wall, and a second instance of it, the
// control monitor, for the operator. It shows one page at a time out of fifteen, chosen by the page
// index (see TDisplayPage); the form's Tag names the page to show when the show handler runs. At
// creation it makes the runtime labels of the text table, the line list and the athlete panels as
// copies of design prototypes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gui/buttons.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/timer.h"

class TVsCamera;
class TVsCamView;
class TqxCap32;
class TSlideShow;
class TQvSmoothLabel;
class TBitmap;

// The page index shared by every input path.
enum TDisplayPage : int {
  dpEmpty = 0,
  dpRunningTime = 1,
  dpFootball = 2,
  dpAmericanFootball = 3,
  dpTextTable = 4,
  dpPicture = 5,
  dpVideo = 6,
  dpVideoCapture = 7,
  dpSetAndGame = 8,
  dpAnalogClock = 9,
  dpSlideShow = 10,
  dpLineList = 11,
  dpQuadPanel = 12,
  dpIPCamera = 13,
  dpPanelNo5 = 14
};

constexpr int DisplayPageCount = 15;
constexpr int MaxTableRows = 20;
constexpr int MaxTableCols = 12;
constexpr int AthletePanelCount = 5;
constexpr int AthleteFieldCount = 7;

class TFormDisplay : public TForm {
public:
  explicit TFormDisplay(TComponent* AOwner);
  ~TFormDisplay() override;

  // --- pages and their controls
  TPageControl* PCDisplay;
  TTabSheet* TSEmpty;
  TPanel* PnEmpty;
  TTabSheet* TSRunningTime;
  TPanel* PnRunningTime;
  TImage* ImRunningTime;
  TLabel* LbRunningTime;
  TLabel* LbButtonLabel;
  TTabSheet* TsFootball;
  TPanel* PnFootball;
  TImage* ImFootball;
  TLabel* LbVereinLinks;
  TLabel* LbVereinRechts;
  TLabel* LbToreLinks;
  TLabel* LbToreRechts;
  TBevel* Bevel3;
  TBevel* Bevel4;
  TTabSheet* TSAmericanFootball;
  TPanel* PnAmericanFootball;
  TImage* ImAmericanFootball;
  TLabel* LbAFVereinLinks;
  TLabel* LbAFVereinRechts;
  TLabel* LbAFStandLinks;
  TLabel* LbAFStandRechts;
  TLabel* LbAFZeit;
  TBevel* Bevel1;
  TBevel* Bevel2;
  TTabSheet* TSListe;
  TPanel* Panel1;
  TImage* ImTextliste;
  TQvSmoothLabel* QvSmooLb;
  TLabel* LbHeader;
  TLabel* LbContents;
  TPanel* PnTextUnterline;
  TTabSheet* TSJpgPicture;
  TImage* ImageJpg;
  TTabSheet* TSVideo;
  TPanel* PnVideo;
  TTabSheet* TSVideoCapture;
  TqxCap32* VideoCapture;
  TTabSheet* TSSatzUndSpiel;
  TPanel* PnSatzSpiel;
  TLabel* LbSSVereinLinks;
  TLabel* LbSSVereinRechts;
  TLabel* LbSSStandLinks;
  TLabel* LbSSStandRechts;
  TLabel* Label5;
  TLabel* LbSSSatzLinks;
  TLabel* LbSSSatzRechts;
  TLabel* Label7;
  TImage* ImJpgSatzUndSpiel;
  TPanel* PnVideoSatzUndSpiel;
  TTabSheet* TSAnalogClock;
  TPaintBox* PaintBox1;
  TTabSheet* TSSlideShow;
  TSlideShow* SlideShow;
  TTabSheet* TSEquiList;
  TPanel* Panel2;
  TImage* ImEqTextliste;
  TLabel* LbEqHeader;
  TLabel* LbEqContents;
  TPanel* PnEqTextList;
  TTabSheet* TSQuadPanel;
  TPanel* PnQuadPanelMain;
  TLabel* LbQuadPanelHeader;
  TPanel* PnQuadHeadline;
  TPanel* PnQ41;
  TPanel* PnQ42;
  TPanel* PnQ43;
  TPanel* PnQ44;
  TLabel* LbQuadContentsA;
  TLabel* LbQuadContentsB;
  TLabel* LbQuadContentsC;
  TLabel* LbQuadContentsD;
  TPanel* PnXLine;
  TPanel* PnYLine;
  TTabSheet* TSMJPEG;
  TVsCamView* VsCamView1;
  TTabSheet* TSPanelNo5;
  TPanel* PnQ50;
  TLabel* LbQuadContentsE;

  // --- on top of every page
  TPanel* PnLaufzeit;  // Tag: running-time popup mode (0 off, 1 on, 2 automatic)
  TImage* ImLaufzeit;
  TPanel* PnLaufzeitWert;
  TVsCamera* VsCamera1;

  TTimer* TimerResize;  // the layout debounce timer
  TTimer* Timer1;       // the analog clock
  TTimer* TimerBlockChange;
  TTimer* TimerClearQ1;
  TTimer* TimerClearQ2;
  TTimer* TimerClearQ3;
  TTimer* TimerClearQ4;
  TTimer* TimerClearQ5;
  TTimer* TimerDeleteFtpBkndFile;

  // --- runtime labels (indexes as in their names; index 0 is unused)
  std::array<TLabel*, 3> LbHeaderN{};                                      // "LbHeader1", "LbHeader2"
  std::array<std::array<TLabel*, MaxTableRows + 1>, MaxTableCols + 1> LbContentsXY{};  // [c][r]
  TLabel* LbEqHeader1 = nullptr;
  std::array<TLabel*, MaxTableRows + 1> LbLqContents{};                    // line n
  TLabel* LbQuadHeader1 = nullptr;
  std::array<std::array<TLabel*, AthleteFieldCount + 1>, AthletePanelCount + 1> P_LbQuadContents{};  // [p][f]
  // The panel that holds athlete panel p (1..5).
  TPanel* AthletePanel(int p) const;

  // --- text-table parameters (shared by the text table and the line list)
  int RowCount = 2;
  int ColCount = 3;
  std::array<double, MaxTableCols + 1> ColWeights{};  // [1..12]
  std::string ColAligns;
  std::string ColMatchings;

  // --- analog clock
  TBitmap* ClockBitmap = nullptr;
  TColor ClockBackColor = 0x000000;
  TColor ClockTickColor = 0x808080;
  TColor ClockHourColor = 0xFFFFFF;
  TColor ClockMinuteColor = 0xFFFFFF;
  TColor ClockSecondColor = 0x1E5CE8;
  int LastHourAngle = 0;
  int LastMinuteAngle = 0;
  int LastSecondAngle = 0;

  // True for the wall display (the form created by the program entry).
  bool IsWall() const;
  // Starts the camera page's pictures (the camera action of the main window): the wall plays its
  // camera. The control monitor shows the pictures of the wall's camera while its own camera
  // would open the same stream with the same settings (its own camera stays stopped then: one
  // connection and one decode serve both views); otherwise it plays its own.
  void PlayCamera();

  // --- handlers
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormDblClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void TimerResizeTimer(TObject* Sender);
  void TimerDeleteFtpBkndFileTimer(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void PaintBox1PaintBuffer(TObject* Sender);
  void TimerChange1sTag(TObject* Sender);
  void WindowMoved();
  void PCDisplayWindowProc(TMessage& Message);

  // --- operations
  // Copies every published property of a design-time control onto a new one (the source keeps
  // its name, also when the copy fails).
  void CloneProperties(TControl* Source, TControl* Target);
  // Loads the file into the image when it exists (JPEG or bitmap by its extension) and shows it;
  // hides the image otherwise. Load errors go to the caller.
  void BackgroundPicture(TImage* Image, const std::string& FileName);
  // Empties the text-table and line-list captions (not the athlete panels).
  void ClearContents();
  // One layout pass of this instance: every page (or, unless the empty page is active, the active
  // one) placed and sized for the window, fonts fitted; the pass's duration goes to the protocol
  // window.
  void ResizeContents();
  // Horizontal layout of the text table (columns from the weights, which become percentages,
  // and the alignment letters), the line list and the four-panel headline.
  void MatchLabelWidthsToDisplay();
  // The font size that fills a height with the text: the font is left 2 above the result.
  int MatchFontSizeToPanelHeight(int Height, const std::string& Text, TFont& Font);
  // The font's size when the text fits the width in it, else 2 below the largest size that fits;
  // the font keeps the result.
  int MatchFontSizeToPanelWidth(int Width, const std::string& Text, TFont& Font);
  // Sets the label's caption (trimmed) and a font size that fills its height, smaller where the
  // text would be wider than the label (not below 70 %).
  void FitTextToLabelWidth(const std::string& Text, TLabel* Label, TLabel* TestLabel);
  // As FitTextToLabelWidth, then aligns the label Narrower when the text is narrower than the
  // label, else Wider.
  void FillTextAndAlignToLabelWidth(const std::string& Text, TLabel* Label, TLabel* TestLabel, TAlignment Narrower,
                                    TAlignment Wider);
  // How many "M" fit the label's width in its font.
  int HowManyCharsInLabelWidth(TLabel* Label, TLabel* TestLabel);
  // One line of the analog clock from StartRadius to EndRadius at Angle (degrees, clockwise from
  // the top), in the background colour or in Color.
  void EraseClockHand(TPoint Centre, int Angle, int StartRadius, int EndRadius, int PenWidth);
  void DrawClockHand(TPoint Centre, int Angle, int StartRadius, int EndRadius, int PenWidth, TColor Color);

protected:
  void Moved() override;

public:
  // Row and column counts as the layout uses them (1..20, 1..12).
  int TableRows() const;
  int TableCols() const;

private:
  void LayoutRunningTime(int FormWidth, int FormHeight);
  void LayoutTextTable();
  void LayoutLineList();
  void LayoutFootball();
  void LayoutAmericanFootball();
  void LayoutQuadPanels();
  void LayoutAthleteFields(int Panel);
  void LayoutPopup();
  // Only the cells and lines within the table's row and column counts show.
  void ShowTableCellsInUse();
  TColor AthleteHeadColor() const;

  void BuildPages();
  // BuildPages' steps: the page control, then each page in page order.
  TTabSheet* NewPageSheet(const char* Name);
  void BuildEmptyPage();
  void BuildRunningTimePage();
  void BuildFootballPage();
  void BuildAmericanFootballPage();
  void BuildTextTablePage();
  void BuildPicturePage();
  void BuildVideoPage();
  void BuildCapturePage();
  void BuildSetAndGamePage();
  void BuildAnalogClockPage();
  void BuildPictureShowPage();
  void BuildLineListPage();
  void BuildQuadPanelPage();
  void BuildCameraPage();
  void BuildFifthPanelPage();
  void BuildRunningTimePopup();
  void BuildTimers();
  void CreateRuntimeLabels();
  TLabel* NewRuntimeLabel(TLabel* Prototype, TWinControl* Parent, const std::string& Name);
  TWndMethod pcDisplayOldWindowProc_;
};

// The wall display (created by the program entry) and the control monitor (created by the main
// window; null until then and after the close).
extern TFormDisplay* FormDisplay;
extern TFormDisplay* FormControlMonitor;

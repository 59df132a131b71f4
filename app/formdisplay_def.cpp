// Building the display form: its pages, their panels and labels, and the labels made at run time.
#include "app/formdisplay.h"

#include <filesystem>

#include "app/dm.h"
#include "app/form_def.h"
#include "app/formcfg.h"
#include "app/formmain.h"
#include "capture/qxcap32.h"
#include "media/camera/vs_camera.h"
#include "media/view/vs_camview.h"
#include "platform/graphics/bitmap.h"
#include "slideshow/slideshow.h"
#include "ui/controls/smooth_label.h"

namespace {

using formdef::Make;

// Gives a page its borderless black ground, filling the sheet. The caption is emptied because a
// panel paints its caption in its middle. Callers attach the double-click handler themselves.
TPanel* PagePanel(TFormDisplay* form, TWinControl* sheet, const char* name) {
  TPanel* panel = Make<TPanel>(form, sheet, name);
  panel->SetAlign(alClient);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption("");
  panel->SetColor(clBlack);
  return panel;
}

TLabel* TextLabel(TFormDisplay* form, TWinControl* parent, const char* name, const char* caption,
                  const char* fontName, int pixels, TFontStyles style, TColor color, TAlignment alignment) {
  TLabel* label = Make<TLabel>(form, parent, name);
  // Automatic sizing is off so that the bounds a caller sets afterwards stay as given and the
  // alignment has a fixed width to work in.
  label->SetAutoSize(false);
  label->SetTransparent(true);
  label->Font().SetName(fontName);
  // A negative height means the height of the characters themselves, without the extra leading
  // above them; a positive one would include it and make the text smaller. For 16 pixels the font
  // gets -16.
  label->Font().SetHeight(-pixels);
  label->Font().SetStyle(style);
  label->Font().SetColor(color);
  label->SetAlignment(alignment);
  label->SetCaption(caption);
  return label;
}

// The prototype label of one athlete panel's contents (the labels shown are made from it).
TLabel* QuadContentsLabel(TFormDisplay* form, TPanel* parent, const char* name) {
  TLabel* l = TextLabel(form, parent, name, name, "Arial", 16, 0, clWhite, taLeftJustify);
  l->SetBounds(4, 4, 200, 24);
  l->OnDblClick = [form](TObject* s) { form->FormDblClick(s); };
  return l;
}

// Fills the parent and stretches its picture without regard to proportions, unless the caller also
// sets SetProportional. Pages create it before their labels, so that the labels are painted over
// the picture.
TImage* StretchedImage(TFormDisplay* form, TWinControl* parent, const char* name) {
  TImage* image = Make<TImage>(form, parent, name);
  image->SetAlign(alClient);
  image->SetStretch(true);
  return image;
}

// A line is a narrow silver panel without a bevel. Callers pass lengths of 4096 or 5000 pixels,
// far beyond the design size, so the line still crosses the page when the window grows; the parent
// clips the rest.
TPanel* Line(TFormDisplay* form, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  TPanel* line = Make<TPanel>(form, parent, name);
  line->SetBevelOuter(bvNone);
  line->SetCaption("");
  line->SetColor(clSilver);
  line->SetBounds(left, top, width, height);
  return line;
}

}  // namespace

// The order matters. BuildPages creates the controls and timers that the handlers use, so the
// events are connected only after it. FormCreate is called directly at the end because it reads
// nearly all of those controls and copies the prototypes among them.
TFormDisplay::TFormDisplay(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Display");
  SetColor(clBlack);
  // Watched from afar on an LED wall (and repeated on the control monitor): smoothed text in grey
  // levels, never the coloured sub-pixel smoothing meant for an LCD seen up close.
  SetTextRendering(TTextRendering::trGreyscale);
  Constraints().SetMinWidth(80);
  Constraints().SetMinHeight(80);
  Font().SetName("MS Sans Serif");
  Font().SetHeight(-11);
  // The form stays above other windows until FormDblClick on the wall sets the normal style.
  SetFormStyle(fsStayOnTop);
  // With key preview the form receives keys before the focused control does, so F10 to F12 reach
  // FormKeyDown whichever control has the focus.
  SetKeyPreview(true);
  // The fixed bounds on the pages are written for this client size of 507 by 337. The picture on
  // the set and game page, for example, ends at 8 + 491 = 499 and 124 + 209 = 333, just inside it.
  SetClientWidth(507);
  SetClientHeight(337);
  BuildPages();
  OnShow = [this](TObject* s) { FormShow(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  OnDblClick = [this](TObject* s) { FormDblClick(s); };
  OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  FormCreate(this);
}

// The order of the page calls is the page index, since each one appends a sheet to PCDisplay. It
// must match TDisplayPage: BuildTextTablePage is the fifth call and gives index 4, dpTextTable. A
// page inserted in between would shift the later ones, and the Tag used by FormShow would then
// pick the wrong page.
void TFormDisplay::BuildPages() {
  PCDisplay = Make<TPageControl>(this, this, "PCDisplay");
  PCDisplay->SetAlign(alClient);
  PCDisplay->Font().SetName("Arial");
  PCDisplay->Font().SetHeight(-11);
  PCDisplay->SetStyle(tsFlatButtons);
  PCDisplay->SetTabStop(false);
  BuildEmptyPage();
  BuildRunningTimePage();
  BuildFootballPage();
  BuildAmericanFootballPage();
  BuildTextTablePage();
  BuildPicturePage();
  BuildVideoPage();
  BuildCapturePage();
  BuildSetAndGamePage();
  BuildAnalogClockPage();
  BuildPictureShowPage();
  BuildLineListPage();
  BuildQuadPanelPage();
  BuildCameraPage();
  BuildFifthPanelPage();
  BuildRunningTimePopup();
  BuildTimers();
}

TTabSheet* TFormDisplay::NewPageSheet(const char* Name) {
  TTabSheet* s = Make<TTabSheet>(this, nullptr, Name);
  // Joining the page control is what places the sheet, behind those already there, so this call
  // decides the page's index.
  s->SetPageControl(PCDisplay);
  return s;
}

// Page 0: empty screen
void TFormDisplay::BuildEmptyPage() {
  // A double click goes to the control under the mouse and not to the form beneath it. Controls
  // that cover the page therefore each get their own copy of this handler, here and on the other
  // pages.
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSEmpty = NewPageSheet("TSEmpty");
  PnEmpty = PagePanel(this, TSEmpty, "PnEmpty");
  PnEmpty->OnDblClick = dbl;
}

// Page 1: running time and digital clock
void TFormDisplay::BuildRunningTimePage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSRunningTime = NewPageSheet("TSRunningTime");
  PnRunningTime = PagePanel(this, TSRunningTime, "PnRunningTime");
  PnRunningTime->OnDblClick = dbl;
  ImRunningTime = StretchedImage(this, PnRunningTime, "ImRunningTime");
  ImRunningTime->OnDblClick = dbl;
  LbRunningTime = TextLabel(this, PnRunningTime, "LbRunningTime", "00:00:00", "Arial Narrow", 32, fsBold, clYellow,
                            taLeftJustify);
  // The digits' label sizes itself to its text, unlike other labels from TextLabel. The next line
  // hands its own width and height back, so only the position changes.
  LbRunningTime->SetAutoSize(true);
  LbRunningTime->SetBounds(8, 120, LbRunningTime->Width(), LbRunningTime->Height());
  LbRunningTime->OnDblClick = dbl;
  LbButtonLabel = TextLabel(this, PnRunningTime, "LbButtonLabel", "kelmor", "Arial Narrow", 12, fsBold, clNavy,
                            taRightJustify);
  LbButtonLabel->SetBounds(400, 315, 100, 16);
  // Anchored to the right and bottom only, the label keeps its size and its distance to the lower
  // right corner when the page grows.
  LbButtonLabel->SetAnchors(akRight | akBottom);
  LbButtonLabel->OnDblClick = dbl;
}

// Page 2: football
void TFormDisplay::BuildFootballPage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TsFootball = NewPageSheet("TsFootball");
  PnFootball = PagePanel(this, TsFootball, "PnFootball");
  PnFootball->OnDblClick = dbl;
  ImFootball = StretchedImage(this, PnFootball, "ImFootball");
  ImFootball->OnDblClick = dbl;
  Bevel3 = Make<TBevel>(this, PnFootball, "Bevel3");
  // Each bevel frames one score. The score labels sit 2 pixels inside at either side: left 15 + 2
  // = 17 and width 220 - 4 = 216, and for the right half 250 + 2 = 252.
  Bevel3->SetBounds(15, 94, 220, 177);
  Bevel4 = Make<TBevel>(this, PnFootball, "Bevel4");
  Bevel4->SetBounds(250, 94, 220, 177);
  LbVereinLinks = TextLabel(this, PnFootball, "LbVereinLinks", "Heim", "Arial", 21, fsBold, clAqua, taCenter);
  LbVereinLinks->SetBounds(15, 20, 220, 55);
  // The escape puts the single byte E4 into the text, the letter a with two dots in Latin-1, not
  // its two-byte UTF-8 form. A hex escape runs on as long as hex digits follow; the "s" ends it
  // here, but a letter from a to f would be swallowed.
  LbVereinRechts = TextLabel(this, PnFootball, "LbVereinRechts", "G\xE4ste", "Arial", 21, fsBold, clAqua, taCenter);
  LbVereinRechts->SetBounds(250, 20, 220, 55);
  LbToreLinks = TextLabel(this, PnFootball, "LbToreLinks", "0", "Arial", 64, fsBold, clWhite, taCenter);
  LbToreLinks->SetBounds(17, 121, 216, 136);
  LbToreRechts = TextLabel(this, PnFootball, "LbToreRechts", "0", "Arial", 64, fsBold, clWhite, taCenter);
  LbToreRechts->SetBounds(252, 121, 216, 136);
  for (TLabel* l : {LbVereinLinks, LbVereinRechts, LbToreLinks, LbToreRechts}) l->OnDblClick = dbl;
}

// Page 3: american football
void TFormDisplay::BuildAmericanFootballPage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSAmericanFootball = NewPageSheet("TSAmericanFootball");
  PnAmericanFootball = PagePanel(this, TSAmericanFootball, "PnAmericanFootball");
  PnAmericanFootball->OnDblClick = dbl;
  ImAmericanFootball = StretchedImage(this, PnAmericanFootball, "ImAmericanFootball");
  ImAmericanFootball->OnDblClick = dbl;
  Bevel1 = Make<TBevel>(this, PnAmericanFootball, "Bevel1");
  // The same two frames as on the football page, 27 pixels lower (121 instead of 94), which leaves
  // room for the time above the team names.
  Bevel1->SetBounds(15, 121, 220, 177);
  Bevel2 = Make<TBevel>(this, PnAmericanFootball, "Bevel2");
  Bevel2->SetBounds(250, 121, 220, 177);
  LbAFZeit = TextLabel(this, PnAmericanFootball, "LbAFZeit", "00:00", "Arial", 37, fsBold, clLime, taCenter);
  // The time spans both halves: it runs from 15 to 472, while the two frames together run from 15
  // to 470.
  LbAFZeit->SetBounds(15, 0, 457, 69);
  LbAFVereinLinks = TextLabel(this, PnAmericanFootball, "LbAFVereinLinks", "Heim", "Arial", 21, fsBold, clAqua, taCenter);
  LbAFVereinLinks->SetBounds(9, 72, 220, 55);
  LbAFVereinRechts =
      TextLabel(this, PnAmericanFootball, "LbAFVereinRechts", "G\xE4ste", "Arial", 21, fsBold, clAqua, taCenter);
  LbAFVereinRechts->SetBounds(250, 72, 220, 55);
  LbAFStandLinks = TextLabel(this, PnAmericanFootball, "LbAFStandLinks", "0", "Arial", 64, fsBold, clWhite, taCenter);
  LbAFStandLinks->SetBounds(17, 145, 216, 136);
  LbAFStandRechts = TextLabel(this, PnAmericanFootball, "LbAFStandRechts", "0", "Arial", 64, fsBold, clWhite, taCenter);
  LbAFStandRechts->SetBounds(252, 145, 216, 136);
  for (TLabel* l : {LbAFZeit, LbAFVereinLinks, LbAFVereinRechts, LbAFStandLinks, LbAFStandRechts}) l->OnDblClick = dbl;
}

// Page 4: text table
void TFormDisplay::BuildTextTablePage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSListe = NewPageSheet("TSListe");
  Panel1 = PagePanel(this, TSListe, "Panel1");
  Panel1->OnDblClick = dbl;
  ImTextliste = StretchedImage(this, Panel1, "ImTextliste");
  // Together with the proportional setting this keeps the picture's shape and centres it, where
  // the football backgrounds are stretched to the full page.
  ImTextliste->SetCenter(true);
  ImTextliste->SetProportional(true);
  ImTextliste->OnDblClick = dbl;
  // Fills the same panel as the background image, with an opaque grey. It is created after the
  // image and before the header and cell labels that share Panel1.
  QvSmooLb = Make<TQvSmoothLabel>(this, Panel1, "QvSmooLb");
  QvSmooLb->SetAlign(alClient);
  QvSmooLb->SetTransparent(false);
  QvSmooLb->Fill().SetColor(clGray);
  QvSmooLb->Fill().SetColorTo(clGray);
  QvSmooLb->Fill().SetColorMirror(clNone);
  QvSmooLb->Fill().SetColorMirrorTo(clNone);
  QvSmooLb->Fill().SetGradientType(gtHorizontal);
  QvSmooLb->Fill().SetGradientMirrorType(gtSolid);
  QvSmooLb->Fill().SetOpacity(100);
  QvSmooLb->Fill().SetBorderColor(clNone);
  QvSmooLb->Fill().SetBorderOpacity(50);
  QvSmooLb->Fill().SetBorderWidth(30);
  QvSmooLb->Fill().SetRounding(0);
  QvSmooLb->Fill().SetShadowOffset(0);
  QvSmooLb->Fill().SetGlow(gmNone);
  QvSmooLb->Caption().Font().SetName("Tahoma");
  QvSmooLb->Caption().Font().SetHeight(-27);
  QvSmooLb->OnDblClick = dbl;
  // Only a pattern: CreateRuntimeLabels copies it into the two header labels and FormCreate then
  // hides it. A font or colour changed here reaches both copies.
  LbHeader = TextLabel(this, Panel1, "LbHeader", "LbHeader", "Liberation Sans Narrow", 11, 0, clYellow, taLeftJustify);
  LbHeader->SetBounds(10, 8, 300, 24);
  LbHeader->OnDblClick = dbl;
  PnTextUnterline = Line(this, Panel1, "PnTextUnterline", 0, 36, 4096, 2);
  LbContents =
      TextLabel(this, Panel1, "LbContents", "LbContents", "Liberation Sans Narrow", 11, 0, clWhite, taLeftJustify);
  // This prototype serves the text table's cells and also the fields of the athlete panels, so a
  // change to its font, colour or alignment shows up in both places.
  LbContents->SetBounds(10, 44, 120, 20);
  LbContents->OnDblClick = dbl;
}

// Page 5: picture
void TFormDisplay::BuildPicturePage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSJpgPicture = NewPageSheet("TSJpgPicture");
  ImageJpg = StretchedImage(this, TSJpgPicture, "ImageJpg");
  ImageJpg->SetCenter(true);
  ImageJpg->SetProportional(true);
  ImageJpg->OnDblClick = dbl;
}

// Page 6: video
void TFormDisplay::BuildVideoPage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSVideo = NewPageSheet("TSVideo");
  PnVideo = PagePanel(this, TSVideo, "PnVideo");
  PnVideo->OnDblClick = dbl;
}

// Page 7: live video capture
void TFormDisplay::BuildCapturePage() {
  TSVideoCapture = NewPageSheet("TSVideoCapture");
  VideoCapture = Make<TqxCap32>(this, TSVideoCapture, "VideoCapture");
  VideoCapture->SetAlign(alClient);
  VideoCapture->SetDriver(0);
  VideoCapture->SetLogo(true);
  // The two rates use different units: 100 milliseconds per frame is 10 preview pictures a second,
  // while 71428 microseconds per frame is about 14 captured pictures a second.
  VideoCapture->Parameter().SetPreviewRate_mspf(100);
  VideoCapture->Parameter().SetCaptureRate_uspf(71428);
  VideoCapture->Parameter().SetCapTechnique(ctStreamIntoFile);
  VideoCapture->Parameter().SetTimeLimit(10);
  // While this is off, the limit of 10 set above has no effect.
  VideoCapture->Parameter().SetTimeLimitEnabled(false);
  VideoCapture->SetCopyToClipBoard(false);
}

// Page 8: set and game
void TFormDisplay::BuildSetAndGamePage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSSatzUndSpiel = NewPageSheet("TSSatzUndSpiel");
  PnSatzSpiel = PagePanel(this, TSSatzUndSpiel, "PnSatzSpiel");
  PnSatzSpiel->OnDblClick = dbl;
  LbSSVereinLinks = TextLabel(this, PnSatzSpiel, "LbSSVereinLinks", "Heim", "Arial", 16, fsBold, clRed, taCenter);
  // The columns join without gaps: the left one runs from 8 to 238, the colon labels from 238 to
  // 268 and the right one from 268 to 498. A change to one width must move its neighbours.
  LbSSVereinLinks->SetBounds(8, 4, 230, 26);
  LbSSVereinRechts = TextLabel(this, PnSatzSpiel, "LbSSVereinRechts", "G\xE4ste", "Arial", 16, fsBold, clRed, taCenter);
  LbSSVereinRechts->SetBounds(268, 4, 230, 26);
  LbSSStandLinks = TextLabel(this, PnSatzSpiel, "LbSSStandLinks", "0", "Arial", 43, fsBold, clRed, taCenter);
  LbSSStandLinks->SetBounds(8, 30, 230, 52);
  LbSSStandRechts = TextLabel(this, PnSatzSpiel, "LbSSStandRechts", "0", "Arial", 43, fsBold, clRed, taCenter);
  LbSSStandRechts->SetBounds(268, 30, 230, 52);
  Label5 = TextLabel(this, PnSatzSpiel, "Label5", ":", "Arial", 43, fsBold, clRed, taCenter);
  Label5->SetBounds(238, 30, 30, 52);
  LbSSSatzLinks = TextLabel(this, PnSatzSpiel, "LbSSSatzLinks", "0", "Arial", 29, fsBold, clRed, taCenter);
  LbSSSatzLinks->SetBounds(8, 84, 230, 36);
  LbSSSatzRechts = TextLabel(this, PnSatzSpiel, "LbSSSatzRechts", "0", "Arial", 29, fsBold, clRed, taCenter);
  LbSSSatzRechts->SetBounds(268, 84, 230, 36);
  Label7 = TextLabel(this, PnSatzSpiel, "Label7", ":", "Arial", 29, fsBold, clRed, taCenter);
  Label7->SetBounds(238, 84, 30, 36);
  for (TLabel* l : {LbSSVereinLinks, LbSSVereinRechts, LbSSStandLinks, LbSSStandRechts, Label5, LbSSSatzLinks,
                    LbSSSatzRechts, Label7})
    l->OnDblClick = dbl;
  ImJpgSatzUndSpiel = Make<TImage>(this, PnSatzSpiel, "ImJpgSatzUndSpiel");
  ImJpgSatzUndSpiel->SetBounds(8, 124, 491, 209);
  // Anchored on all four sides, the picture keeps its margins and takes up all the growth of the
  // page.
  ImJpgSatzUndSpiel->SetAnchors(akLeft | akTop | akRight | akBottom);
  ImJpgSatzUndSpiel->SetCenter(true);
  ImJpgSatzUndSpiel->SetProportional(true);
  ImJpgSatzUndSpiel->SetStretch(true);
  ImJpgSatzUndSpiel->OnDblClick = dbl;
  PnVideoSatzUndSpiel = Make<TPanel>(this, PnSatzSpiel, "PnVideoSatzUndSpiel");
  PnVideoSatzUndSpiel->SetBevelOuter(bvNone);
  PnVideoSatzUndSpiel->SetCaption("");
  PnVideoSatzUndSpiel->SetColor(clBlack);
  // Same place and anchors as the picture above, so the two share one area. The panel starts
  // hidden and the picture is seen; if one is moved, the other must follow.
  PnVideoSatzUndSpiel->SetBounds(8, 124, 491, 209);
  PnVideoSatzUndSpiel->SetAnchors(akLeft | akTop | akRight | akBottom);
  PnVideoSatzUndSpiel->SetVisible(false);
  PnVideoSatzUndSpiel->OnDblClick = dbl;
}

// Page 9: analog clock
void TFormDisplay::BuildAnalogClockPage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSAnalogClock = NewPageSheet("TSAnalogClock");
  PaintBox1 = Make<TPaintBox>(this, TSAnalogClock, "PaintBox1");
  PaintBox1->SetAlign(alClient);
  PaintBox1->SetColor(clBlack);
  // The paint box keeps no picture of its own, so each repaint copies ClockBitmap again. Until
  // FormCreate has made the bitmap the handler returns without drawing.
  PaintBox1->OnPaint = [this](TObject* s) { PaintBox1PaintBuffer(s); };
  PaintBox1->OnDblClick = dbl;
}

// Page 10: picture show
void TFormDisplay::BuildPictureShowPage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSSlideShow = NewPageSheet("TSSlideShow");
  SlideShow = Make<TSlideShow>(this, TSSlideShow, "SlideShow");
  SlideShow->SetAlign(alClient);
  SlideShow->SetColor(clBlack);
  SlideShow->SetStyle(119);
  SlideShow->SetBgMode(bmCentered);
  SlideShow->SetCenter(true);
  SlideShow->SetProportional(true);
  SlideShow->SetStretch(true);
  SlideShow->OnDblClick = dbl;
}

// Page 11: line list
void TFormDisplay::BuildLineListPage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSEquiList = NewPageSheet("TSEquiList");
  Panel2 = PagePanel(this, TSEquiList, "Panel2");
  Panel2->OnDblClick = dbl;
  ImEqTextliste = StretchedImage(this, Panel2, "ImEqTextliste");
  ImEqTextliste->OnDblClick = dbl;
  // The line list uses a font with equal character widths, because each line is one label and
  // columns inside it can line up only by spaces. The text table has a label for each cell and can
  // use a narrow proportional font.
  LbEqHeader = TextLabel(this, Panel2, "LbEqHeader", "LbEqHeader", "Liberation Mono", 11, 0, clYellow, taLeftJustify);
  LbEqHeader->SetBounds(10, 8, 300, 24);
  LbEqHeader->OnDblClick = dbl;
  PnEqTextList = Line(this, Panel2, "PnEqTextList", 0, 36, 4096, 2);
  LbEqContents =
      TextLabel(this, Panel2, "LbEqContents", "LbEqContents", "Liberation Mono", 11, 0, clWhite, taLeftJustify);
  LbEqContents->SetBounds(10, 44, 300, 20);
  LbEqContents->OnDblClick = dbl;
}

// Page 12: four athlete panels
void TFormDisplay::BuildQuadPanelPage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSQuadPanel = NewPageSheet("TSQuadPanel");
  PnQuadPanelMain = PagePanel(this, TSQuadPanel, "PnQuadPanelMain");
  PnQuadPanelMain->OnDblClick = dbl;
  LbQuadPanelHeader = TextLabel(this, PnQuadPanelMain, "LbQuadPanelHeader", "LbQuadPanelHeader", "Arial", 21, fsBold,
                                clYellow, taLeftJustify);
  LbQuadPanelHeader->SetBounds(10, 0, 480, 40);
  LbQuadPanelHeader->OnDblClick = dbl;
  PnQuadHeadline = Line(this, PnQuadPanelMain, "PnQuadHeadline", 0, 42, 4096, 2);
  // Each panel is 250 by 140. The left column ends at 250 and the right one starts at 256; the
  // upper row ends at 46 + 140 = 186 and the lower one starts at 192. The separating lines, 2
  // pixels wide at 252 and 188, lie in these gaps, so the numbers belong together.
  auto quad = [&](const char* name, int left, int top) {
    TPanel* p = Make<TPanel>(this, PnQuadPanelMain, name);
    p->SetBevelOuter(bvNone);
    p->SetBounds(left, top, 250, 140);
    p->OnDblClick = dbl;
    return p;
  };
  PnQ41 = quad("PnQ41", 0, 46);
  PnQ43 = quad("PnQ43", 256, 46);
  PnQ42 = quad("PnQ42", 0, 192);
  PnQ44 = quad("PnQ44", 256, 192);
  PnXLine = Line(this, PnQuadPanelMain, "PnXLine", -5, 188, 5000, 2);
  PnYLine = Line(this, PnQuadPanelMain, "PnYLine", 252, 44, 2, 5000);
  // The letters A to D follow the panel numbers of AthletePanel, so B belongs to PnQ43 at the
  // upper right and C to PnQ42 at the lower left.
  LbQuadContentsA = QuadContentsLabel(this, PnQ41, "LbQuadContentsA");
  LbQuadContentsB = QuadContentsLabel(this, PnQ43, "LbQuadContentsB");
  LbQuadContentsC = QuadContentsLabel(this, PnQ42, "LbQuadContentsC");
  LbQuadContentsD = QuadContentsLabel(this, PnQ44, "LbQuadContentsD");
}

// Page 13: IP camera
void TFormDisplay::BuildCameraPage() {
  TSMJPEG = NewPageSheet("TSMJPEG");
  // The camera has no parent, as it only delivers pictures; VsCamView1 is the control that shows
  // them.
  VsCamera1 = Make<TVsCamera>(this, nullptr, "VsCamera1");
  VsCamera1->SetDeviceType(vsdtHTTP);
  VsCamera1->SetAgent("IP Camera");
  VsCamera1->SetFramePerSec(30);
  VsCamera1->FFMpegProperty().SetProbeSize(5000000);
  VsCamera1->SetUserName("admin");
  VsCamera1->SetURL("http://192.168.1.100/cgi-bin/video.cgi?msubmenu=mjpg");
  VsCamera1->SetVideoImagesURLs({"192.168.1.100/cgi-bin/video.cgi?msubmenu=jpg"});
  VsCamView1 = Make<TVsCamView>(this, TSMJPEG, "VsCamView1");
  VsCamView1->SetAlign(alClient);
  VsCamView1->SetColor(clBlack);
  VsCamView1->SetDoubleBuffered(true);
  // A disabled view takes no mouse or keyboard input; it still shows pictures.
  VsCamView1->SetEnabled(false);
  VsCamView1->SetShowCaption(false);
  VsCamView1->SetShowFrameRect(false);
  VsCamView1->SetTitle("Title");
  VsCamView1->SetLanguage(vsmlGerman);
  VsCamView1->SetIsInFocus(false);
  // The form's own camera is the starting source. PlayCamera may point the control monitor's view
  // at the wall's camera instead, so code must not assume that this view always shows VsCamera1.
  VsCamView1->SetVideoSource(VsCamera1);
}

// Page 14: fifth athlete panel
void TFormDisplay::BuildFifthPanelPage() {
  const auto dbl = [this](TObject* s) { FormDblClick(s); };
  TSPanelNo5 = NewPageSheet("TSPanelNo5");
  PnQ50 = PagePanel(this, TSPanelNo5, "PnQ50");
  // Replaces the missing bevel that PagePanel sets. Unlike the four panels of page 12, this one
  // fills its whole page.
  PnQ50->SetBevelOuter(bvRaised);
  PnQ50->OnDblClick = dbl;
  LbQuadContentsE = QuadContentsLabel(this, PnQ50, "LbQuadContentsE");
}

// The running-time popup, over every page.
void TFormDisplay::BuildRunningTimePopup() {
  // The parent is the form and not a page sheet, so the popup stays in place when the active page
  // changes. FormCreate hides it at the start.
  PnLaufzeit = Make<TPanel>(this, this, "PnLaufzeit");
  PnLaufzeit->SetBevelOuter(bvNone);
  PnLaufzeit->SetCaption("");
  PnLaufzeit->SetParentBackground(true);
  PnLaufzeit->SetBounds(351, 271, 146, 56);
  ImLaufzeit = Make<TImage>(this, PnLaufzeit, "ImLaufzeit");
  ImLaufzeit->SetBounds(0, 0, 32, 32);
  ImLaufzeit->SetTransparent(true);
  PnLaufzeitWert = Make<TPanel>(this, PnLaufzeit, "PnLaufzeitWert");
  PnLaufzeitWert->SetBounds(4, 6, 137, 41);
  // The text is aligned to the right, and the trailing blank keeps the last digit off the border.
  PnLaufzeitWert->SetCaption("00:00:00,00 ");
  PnLaufzeitWert->SetColor(clNavy);
  PnLaufzeitWert->Font().SetName("Arial");
  PnLaufzeitWert->Font().SetHeight(-19);
  PnLaufzeitWert->Font().SetStyle(fsBold);
  PnLaufzeitWert->Font().SetColor(clYellow);
  PnLaufzeitWert->SetAlignment(taRightJustify);
  PnLaufzeitWert->SetBevelInner(bvLowered);
  PnLaufzeitWert->SetBevelWidth(2);
  PnLaufzeitWert->SetBorderWidth(2);
  PnLaufzeitWert->SetBorderStyle(bsSingle);
}

void TFormDisplay::BuildTimers() {
  // The 50 given here is only a start value; FormResize sets 200 before it switches the timer on.
  TimerResize = NewTimer(this, "TimerResize", 50, false);
  TimerResize->OnTimer = [this](TObject* s) { TimerResizeTimer(s); };
  Timer1 = NewTimer(this, "Timer1", 50, false);
  Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
  TimerBlockChange = NewTimer(this, "TimerBlockChange", 1000, true);
  TimerClearQ1 = NewTimer(this, "TimerClearQ1", 1000, true);
  TimerClearQ2 = NewTimer(this, "TimerClearQ2", 1000, true);
  TimerClearQ3 = NewTimer(this, "TimerClearQ3", 1000, true);
  TimerClearQ4 = NewTimer(this, "TimerClearQ4", 1000, true);
  TimerClearQ5 = NewTimer(this, "TimerClearQ5", 1000, true);
  // These six share one handler that returns at once while a timer's Tag is 0, so setting Tag to n
  // starts a countdown of n ticks. TimerBlockChange counts down too, but its name matches no
  // panel, and its end clears nothing there.
  for (TTimer* t : {TimerBlockChange, TimerClearQ1, TimerClearQ2, TimerClearQ3, TimerClearQ4, TimerClearQ5})
    t->OnTimer = [this](TObject* s) { TimerChange1sTag(s); };
  TimerDeleteFtpBkndFile = NewTimer(this, "TimerDeleteFtpBkndFile", 1000, false);
  TimerDeleteFtpBkndFile->OnTimer = [this](TObject* s) { TimerDeleteFtpBkndFileTimer(s); };
}

// Copies the look first and sets the name afterwards, because components of one owner need
// different names. The form is the owner, yet FormDestroy deletes these labels itself and clears
// the pointers to them.
TLabel* TFormDisplay::NewRuntimeLabel(TLabel* Prototype, TWinControl* Parent, const std::string& Name) {
  auto* label = new TLabel(this);
  label->SetParent(Parent);
  CloneProperties(Prototype, label);
  label->SetName(Name);
  // The prototype's caption is its design-time name: a new label starts empty, so no name such
  // as "LbContents" ever reaches the wall.
  label->SetCaption("");
  return label;
}

// Makes the full set once: 2 single headers, 2 table headers, 240 cells, 20 lines and 35 athlete
// fields, 299 labels in all. Later changes of the row and column counts then only show or hide
// labels. The prototypes and panels must exist before, and a new group of labels also needs its
// deletion in FormDestroy.
void TFormDisplay::CreateRuntimeLabels() {
  LbEqHeader1 = NewRuntimeLabel(LbEqHeader, Panel2, "LbEqHeader1");
  LbQuadHeader1 = NewRuntimeLabel(LbQuadPanelHeader, PnQuadPanelMain, "LbQuadHeader1");
  LbHeaderN[1] = NewRuntimeLabel(LbHeader, Panel1, "LbHeader1");
  LbHeaderN[2] = NewRuntimeLabel(LbHeader, Panel1, "LbHeader2");
  // The "Y" between the numbers keeps names unique: column 1, row 11 gives "X1Y11" and column 11,
  // row 1 gives "X11Y1", where the bare digits would both read 111.
  for (int c = 1; c <= MaxTableCols; ++c)
    for (int r = 1; r <= MaxTableRows; ++r)
      LbContentsXY[c][r] =
          NewRuntimeLabel(LbContents, Panel1, "LbContentsX" + std::to_string(c) + "Y" + std::to_string(r));
  for (int n = 1; n <= MaxTableRows; ++n)
    LbLqContents[n] = NewRuntimeLabel(LbEqContents, Panel2, "LbLqContents" + std::to_string(n));
  // AthletePanel picks the parent, so the labels for p = 2 land in PnQ43. It returns null outside
  // 1 to 5, which is why AthletePanelCount and its cases must grow together.
  for (int p = 1; p <= AthletePanelCount; ++p)
    for (int f = 1; f <= AthleteFieldCount; ++f)
      P_LbQuadContents[p][f] = NewRuntimeLabel(LbContents, AthletePanel(p),
                                               "P_LbQuadContentsX" + std::to_string(p) + "Y" + std::to_string(f));
}

void TFormDisplay::CloneProperties(TControl* Source, TControl* Target) {
  const std::string name = Source->Name();
  // The name is taken away during the copy so that the target cannot receive it, as two components
  // of the same owner may not share one. The saved name goes back on both paths, and a failure is
  // passed on to the caller unchanged.
  Source->SetName("");
  try {
    Target->AssignProperties(*Source);
  } catch (...) {
    Source->SetName(name);
    throw;
  }
  Source->SetName(name);
}

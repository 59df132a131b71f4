/*
 * Builds a fixed-size dialog in code and runs it modally with the texts held by the dialog
 * component. Each Execute call creates a new box, replaces its placeholder captions, asks the
 * system for the user and computer names, and paints the icon before showing it. The box lives
 * only for that one call, so the texts stay in the component between calls.
 */
#include "app/components/about.h"

#include <memory>

#include "platform/os/system_names.h"

namespace {

// Makes a label owned by Box but shown inside Parent, so Left and Top count from the panel's
// corner and not from the form's.
TLabel* NewLabel(TAboutBox* Box, TWinControl* Parent, const std::string& Name, int Left, int Top,
                 const std::string& Caption) {
  auto* label = new TLabel(Box);
  label->SetName(Name);
  label->SetParent(Parent);
  label->SetLeft(Left);
  label->SetTop(Top);
  label->SetCaption(Caption);
  return label;
}

}  // namespace

TAboutBox::TAboutBox(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("About");
  SetBorderStyle(bsDialog);
  SetBorderIcons(biSystemMenu);
  SetPosition(poScreenCenter);
  SetClientWidth(330);
  SetClientHeight(246);
  Font().SetName("Arial");
  Font().SetHeight(-12);

  Panel1 = new TPanel(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  // Leaves a margin of 8 on each side of the 330 wide client area (8 + 314 + 8) and ends at 198,
  // above the button at 210.
  Panel1->SetBounds(8, 8, 314, 190);
  Panel1->SetBevelOuter(bvLowered);
  Panel1->SetCaption("");

  ProgramIcon = new TImage(this);
  ProgramIcon->SetName("ProgramIcon");
  ProgramIcon->SetParent(Panel1);
  ProgramIcon->SetBounds(12, 12, 32, 32);

  ProductName = NewLabel(this, Panel1, "ProductName", 64, 14, "Product Name");
  ProductName->Font().SetStyle(fsBold);
  Version = NewLabel(this, Panel1, "Version", 64, 36, "Version");
  Copyright = NewLabel(this, Panel1, "Copyright", 12, 64, "Copyright");
  Comments = NewLabel(this, Panel1, "Comments", 12, 88, "Comments");
  // Automatic sizing goes off before the bounds are set, so that a long text wraps inside 290 x 44
  // instead of resizing the label. The label then ends at 132, above the user row at 142.
  Comments->SetAutoSize(false);
  Comments->SetWordWrap(true);
  Comments->SetBounds(12, 88, 290, 44);
  LbUser = NewLabel(this, Panel1, "LbUser", 12, 142, "User:");
  UserName = NewLabel(this, Panel1, "UserName", 90, 142, "");
  LbComputer = NewLabel(this, Panel1, "LbComputer", 12, 162, "Computer:");
  ComputerName = NewLabel(this, Panel1, "ComputerName", 90, 162, "");

  Button1 = new TButton(this);
  Button1->SetName("Button1");
  Button1->SetParent(this);
  Button1->SetBounds(127, 210, 75, 25);
  Button1->SetCaption("OK");
  Button1->SetDefault(true);
  Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
}

void TAboutBox::Button1Click(TObject*) { Close(); }

TAboutBoxDlg::TAboutBoxDlg(TComponent* AOwner) : TComponent(AOwner) {}

bool TAboutBoxDlg::Execute() {
  // The box is freed on every way out, an exception included, although Application is its owner.
  std::unique_ptr<TAboutBox> box(new TAboutBox(Application));
  box->ProductName->SetCaption(productName_);
  box->Version->SetCaption(version_);
  box->Copyright->SetCaption(copyright_);
  box->Comments->SetCaption(comments_);
  box->SetCaption("About " + productName_);
  box->UserName->SetCaption(GetLogonUserName());
  box->ComputerName->SetCaption(GetLocalComputerName());
  // Draws straight into the image's own bitmap; the Invalidate after it asks for a repaint with
  // the new pixels.
  DrawProgramIcon(box->ProgramIcon->Picture().Bitmap());
  box->ProgramIcon->Invalidate();
  return box->ShowModal() == mrOk;
}

void DrawProgramIcon(TBitmap& Bitmap) {
  Bitmap.SetSize(32, 32);
  TCanvas& c = Bitmap.Canvas();
  c.Brush().SetColor(clNavy);
  c.FillRect(Rect(0, 0, 32, 32));
  c.Pen().SetColor(clYellow);
  c.Pen().SetWidth(2);
  // With a clear brush the ellipse is only a ring, 24 pixels across and centred on (16, 16).
  c.Brush().SetStyle(TBrushStyle::bsClear);
  c.Ellipse(4, 4, 28, 28);
  c.MoveTo(16, 16);
  c.LineTo(16, 8);
  // LineTo leaves the pen at the end of the first hand, so it must go back to the centre before
  // the second one.
  c.MoveTo(16, 16);
  c.LineTo(22, 16);
  // The canvas is handed back with a solid brush; the yellow pen, 2 wide, stays set.
  c.Brush().SetStyle(TBrushStyle::bsSolid);
}

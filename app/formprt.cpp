/*
 * Builds a window filled by one fixed-width list box and appends lines to it, trimming from the
 * top so that the list stays bounded.
 */
#include "app/formprt.h"

#include <algorithm>

TFormPrt* FormPrt = nullptr;

TFormPrt::TFormPrt(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Protokoll ...");
  SetPosition(poDefaultPosOnly);
  SetClientWidth(867);
  SetClientHeight(541);
  HSLBPrt = new TListBox(this);
  HSLBPrt->SetName("HSLBPrt");
  HSLBPrt->SetParent(this);
  HSLBPrt->SetAlign(alClient);
  HSLBPrt->Font().SetName("Courier New");
  HSLBPrt->Font().SetHeight(-11);
  HSLBPrt->SetItemHeight(14);
}

TFormPrt::~TFormPrt() {
  // Leaves the global alone when it points at another window.
  if (FormPrt == this) FormPrt = nullptr;
}

void TFormPrt::AddLine(const std::string& Text) {
  HSLBPrt->Items().Add(Text);
  KeepNewestLines(MaxLines);
  // Taken after the trim, which shifts the positions.
  HSLBPrt->SetItemIndex(HSLBPrt->Items().Count() - 1);
}

void TFormPrt::KeepNewestLines(int Count) {
  TListBoxStrings& lines = HSLBPrt->Items();
  while (lines.Count() > std::max(Count, 0)) lines.Delete(0);
}

#include "capture/qxlogo.h"

void TqxMetaFile::Draw(TCanvas& canvas, const TRect& dest) { TMetafile::Draw(canvas, dest); }

void TqxMetaFile::ReadData(TStream& stream) { TMetafile::ReadData(stream); }

void TqxMetaFile::WriteData(TStream& stream) { TMetafile::WriteData(stream); }

namespace {
// Created when the program starts, freed when it ends.
TqxMetaFile& logo = QxLogo();
}  // namespace

TqxMetaFile& QxLogo() {
  static TqxMetaFile instance;
  return instance;
}

// The capture panel's logo metafile: a metafile class of the panel's own and the one instance
// the program keeps of it. The instance is created empty with the program and freed at its end;
// the panel's Logo property keeps a picture of its own and does not draw this one.
#pragma once

#include "platform/graphics/metafile.h"

class TqxMetaFile : public TMetafile {
public:
  using TMetafile::TMetafile;
  void Draw(TCanvas& canvas, const TRect& dest) override;
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TqxMetaFile>(*this); }

protected:
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;
};

// The program's logo metafile.
TqxMetaFile& QxLogo();

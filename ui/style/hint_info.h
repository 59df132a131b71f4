// The content of an Office-style hint: title, note lines, a picture and whether the help line
// shows. The string grid publishes one as OfficeHint.
#pragma once

#include <string>

#include "platform/base/persistent.h"
#include "platform/base/strings.h"
#include "ui/gdiplus/gdip_picture.h"

class TQvHintInfo : public TPersistent {
public:
  TQvHintInfo() = default;

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& Value) { title_ = Value; }
  TStringList& Notes() { return notes_; }
  void SetNotes(const TStrings& Value) { notes_.Assign(&Value); }
  TGDIPPicture& Picture() { return picture_; }
  void SetPicture(const TGDIPPicture* Value) { picture_.Assign(Value); }
  bool ShowHelp() const { return showHelp_; }
  void SetShowHelp(bool Value) { showHelp_ = Value; }
  // Not streamed.
  std::u16string WideTitle;
  std::u16string WideNotes;

  // Copies everything (the picture's data, not the picture) from another hint info; other
  // sources are ignored.
  void Assign(const TPersistent* Source) override;

private:
  std::string title_;
  TStringList notes_;
  TGDIPPicture picture_;
  bool showHelp_ = false;
};

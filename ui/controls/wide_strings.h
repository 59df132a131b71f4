// The list of UTF-16 strings (each with an object reference) with its 8-bit view, the list that
// keeps its strings in a combo box window, and the wide combo boxes: items and text in UTF-16
// while the 8-bit key handlers keep working (character 255 stands for any wide character).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/gui/combobox.h"

class TWideStrings;
class TCustomUNIComboBox;

// A platform list that refuses an item.
class EOutOfResources : public Exception {
public:
  using Exception::Exception;
};

// The 8-bit view of a wide list: items read as Windows-1252 ("?" for what it lacks), inserted
// items are widened.
class TAnsiStringsForWideStrings : public TStrings {
public:
  explicit TAnsiStringsForWideStrings(TWideStrings* Owner) : owner_(Owner) {}
  int Count() const override;
  std::string Get(int Index) const override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;

private:
  TWideStrings* owner_;
};

class TWideStrings : public TPersistent {
public:
  TWideStrings();
  ~TWideStrings() override;

  virtual std::u16string Get(int Index) const = 0;
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int) const { return nullptr; }
  virtual void Put(int Index, const std::u16string& S);
  virtual void PutObject(int, TObject*) {}
  virtual void Insert(int Index, const std::u16string& S) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const std::u16string& S);
  virtual int IndexOf(const std::u16string& S) const;
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);
  virtual void SetLocale(unsigned Locale) { locale_ = Locale; }

  int Count() const { return GetCount(); }
  std::u16string Strings(int Index) const { return Get(Index); }
  std::u16string operator[](int Index) const { return Get(Index); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  int AddObject(const std::u16string& S, TObject* Object);
  void InsertObject(int Index, const std::u16string& S, TObject* Object);
  void AddStrings(const TWideStrings& Strings);
  void AddStrings(const TStrings& Strings);
  // Same count and the same strings, compared character by character.
  bool Equals(const TWideStrings& Other) const;
  // Every string followed by CR LF.
  std::u16string GetTextStr() const;
  // Clears, then one line per piece between breaks: NUL, LF, VT, FF, CR (CR LF counts once),
  // U+2028 and U+2029; a final break adds no empty line.
  void SetTextStr(const std::u16string& Value);
  unsigned Locale() const { return locale_; }

  void BeginUpdate();
  void EndUpdate();

  // The 8-bit view; assigning copies an 8-bit list into this one.
  TStrings& AnsiStrings() { return *ansi_; }
  void SetAnsiStrings(const TStrings& Value) { Assign(&Value); }

  void Assign(const TPersistent* Source) override;

protected:
  void AssignTo(TPersistent* Dest) const override;
  virtual void SetUpdateState(bool) {}

private:
  std::unique_ptr<TAnsiStringsForWideStrings> ansi_;
  int updateCount_ = 0;
  unsigned locale_ = 0;
};

// Case-insensitive comparison of two wide strings (0: equal).
int CompareWideText(const std::u16string& A, const std::u16string& B);

// The items of a wide combo box: kept by the combo's window.
class TComboBoxStrings : public TWideStrings {
public:
  explicit TComboBoxStrings(TCustomUNIComboBox* Combo) : combo_(Combo) {}
  std::u16string Get(int Index) const override;
  int GetCount() const override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* Object) override;
  void Insert(int Index, const std::u16string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  int Add(const std::u16string& S) override;
  int IndexOf(const std::u16string& S) const override;

protected:
  void SetUpdateState(bool Updating) override;

private:
  TCustomUNIComboBox* combo_;
};

class TCustomUNIComboBox : public TComboBox {
public:
  explicit TCustomUNIComboBox(TComponent* AOwner);
  ~TCustomUNIComboBox() override;

  TWideStrings& Items() { return *wideItems_; }
  TWideStrings& GetItems() { return *wideItems_; }
  void SetItems(const TWideStrings& Value) { wideItems_->Assign(&Value); }
  std::u16string Text() const { return WideText(); }
  void SetText(const std::u16string& Value) { SetWideText(Value); }
  bool WantsWideChars() const override { return true; }

  // --- the combo's window as the item store
  TListBoxStrings& AnsiItems() { return TComboBox::Items(); }
  std::u16string ItemText(int Index) const { return WideItemText(Index); }
  void SetItemText(int Index, const std::u16string& Text) { SetWideItemText(Index, Text); }
  int FindWideExact(const std::u16string& Text) const { return FindWideStringExact(Text); }
  void InsertWide(const std::u16string& Text) { InsertWideText(Text); }

protected:
  // Sees every character typed into the edit part before the key handlers.
  virtual void CharHook(char16_t&) {}
  void WndProc(TMessage& Message) override;
  void KeyPress(char& Key) override;
  void Select(int Index) override;

private:
  std::unique_ptr<TComboBoxStrings> wideItems_;
};

class TQSGUniCustomCombo : public TCustomUNIComboBox {
public:
  explicit TQSGUniCustomCombo(TComponent* AOwner);

  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  bool Etched() const { return etched_; }
  void SetEtched(bool Value);
  bool FocusBorder() const { return focusBorder_; }
  void SetFocusBorder(bool Value);
  bool AutoFocus() const { return autoFocus_; }
  void SetAutoFocus(bool Value) { autoFocus_ = Value; }
  // Values outside 14..32 are ignored.
  int ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int Value);
  int DropWidth() const { return dropWidth_; }
  void SetDropWidth(int Value);
  void SetEnabled(bool Value) override;
  bool IsWinXP = false;
  bool MouseInControl() const { return mouseIn_; }

  bool PaintsOver() const override { return flat_; }

protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;

private:
  void DrawBorders(TCanvas& C);
  bool flat_ = true;
  bool etched_ = false;
  bool focusBorder_ = false;
  bool autoFocus_ = false;
  int buttonWidth_;
  int dropWidth_ = 0;
  bool mouseIn_ = false;
  TColor savedColor_;
  bool savedParentColor_;
};

class TQSGUniComboBox : public TQSGUniCustomCombo {
public:
  explicit TQSGUniComboBox(TComponent* AOwner) : TQSGUniCustomCombo(AOwner) {}
};

// The help-manager adapter: the program's help requests (contexts, keywords, the contents) go
// to the help manager, which hands each to a registered viewer that understands it (asking the
// selector when several do). The kit's viewer turns them into help commands of the
// application's help event, where the help hook shows them.
#pragma once

#include <string>
#include <vector>

class ICustomHelpViewer {
public:
  virtual ~ICustomHelpViewer() = default;
  virtual std::string ReportViewerName() const = 0;
  // 0: not understood; otherwise the number of topics for the keyword.
  virtual int UnderstandsKeyword(const std::string& Keyword) = 0;
  virtual std::vector<std::string> KeywordHelpList(const std::string& Keyword) const = 0;
  virtual bool ShowKeywordHelp(const std::string& Keyword) = 0;
  virtual bool UnderstandsContext(int Context, const std::string& HelpFile) = 0;
  virtual bool ShowHelpContext(int Context) = 0;
  virtual bool CanShowTableOfContents() = 0;
  virtual bool ShowTableOfContents() = 0;
  // The manager's id of the viewer, given at registration.
  virtual void NotifyID(int ViewerID) = 0;
};

class IHelpSelector {
public:
  virtual ~IHelpSelector() = default;
  // Of the viewers that understand a request, the index of the one to ask (-1: none).
  virtual int SelectViewer(const std::vector<std::string>& ViewerNames) = 0;
  virtual int TableOfContents(const std::vector<std::string>& ViewerNames) = 0;
};

// The help manager of the user interface: the viewers registered with it, a selector, and the
// WinHelp tester that tells the user interface no WinHelp file is used.
class THelpManager {
public:
  // Registers the viewer (not owned) and gives it its id.
  int RegisterViewer(ICustomHelpViewer* Viewer);
  void Release(int ViewerID);
  int ViewerCount() const { return static_cast<int>(viewers_.size()); }
  void SetHelpSelector(IHelpSelector* Selector) { selector_ = Selector; }
  IHelpSelector* HelpSelector() const { return selector_; }
  const std::string& HelpFile() const { return helpFile_; }
  void SetHelpFile(const std::string& Value) { helpFile_ = Value; }

  // The requests; false when no viewer takes them.
  bool HelpContext(int Context);
  bool HelpKeyword(const std::string& Keyword);
  bool ShowTableOfContents();

private:
  struct Entry {
    int id;
    ICustomHelpViewer* viewer;
  };
  ICustomHelpViewer* Choose(const std::vector<ICustomHelpViewer*>& Candidates, bool Contents);
  std::vector<Entry> viewers_;
  IHelpSelector* selector_ = nullptr;
  std::string helpFile_;
  int nextId_ = 1;
};
THelpManager& HelpManager();

// The kit's viewer: every request becomes a help command of the application's help event.
class THTMLHelpViewer : public ICustomHelpViewer {
public:
  static constexpr const char* ViewerName = "D6OnHelpFix";
  std::string ReportViewerName() const override { return ViewerName; }
  int UnderstandsKeyword(const std::string&) override { return 1; }
  std::vector<std::string> KeywordHelpList(const std::string& Keyword) const override;
  bool ShowKeywordHelp(const std::string& Keyword) override;
  bool UnderstandsContext(int, const std::string&) override { return true; }
  bool UnderstandsTopic(const std::string&) { return true; }
  bool ShowHelpContext(int Context) override;
  bool CanShowTableOfContents() override { return true; }
  bool ShowTableOfContents() override;
  void NotifyID(int ViewerID) override { viewerId_ = ViewerID; }
  bool ShowIndexAtKeyword(const std::string& Keyword);
  // Before a request: the screen position of the first control, from the active one up through
  // its parents, that carries help, sent as HELP_SETPOPUP_POS. The controls of this system carry
  // no help of their own, so nothing is sent.
  void SetPopupPosition();
  // The given file name, else the help manager's.
  std::string GetHelpFileName(const std::string& Name) const;
  // Gives the id back to the help manager.
  void Unregister();
  int ViewerID() const { return viewerId_; }

private:
  int viewerId_ = 0;
};
// The one viewer of the program.
THTMLHelpViewer& HelpViewer();

// Picks the kit's viewer by its name (the last such); 0 for the contents.
class THelpSelector : public IHelpSelector {
public:
  int SelectViewer(const std::vector<std::string>& ViewerNames) override;
  int TableOfContents(const std::vector<std::string>&) override { return 0; }
};

// What the user interface asks before it would use a WinHelp file: none is shown here.
class TWinHelpTester {
public:
  bool CanShowALink(const std::string&, const std::string&) const { return false; }
  bool CanShowTopic(const std::string&, const std::string&) const { return false; }
  bool CanShowContext(int, const std::string&) const { return false; }
  std::vector<std::string> GetHelpStrings(const std::string&) const { return {}; }
  std::string GetHelpPath() const { return {}; }
  std::string GetDefaultHelpFile() const;
};
// The installed tester (null when none is).
TWinHelpTester* WinHelpTester();
// Installs a tester when none is installed (On), or removes it.
void SetWinHelpTester(bool On);

// At the kit's start: installs the tester, gives the help manager the selector and registers
// the viewer. At its end: the viewer gives its id back and the tester goes.
void RegisterHelpViewer();
void UnregisterHelpViewer();

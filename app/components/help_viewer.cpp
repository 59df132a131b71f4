/*
 * Passes a help request from the manager to one viewer and from there to the application as a help
 * command. For each request the manager gathers the registered viewers that accept it, Choose
 * settles on one, and that viewer's answer becomes the result. Manager, viewer and selector are
 * single objects made on first use, while the tester comes and goes. RegisterHelpViewer ties them
 * together and UnregisterHelpViewer undoes that.
 */
#include "app/components/help_viewer.h"

#include <algorithm>
#include <memory>

#include "app/components/help_hook.h"
#include "platform/kernel/application.h"

namespace {

// Keywords are handed over as text; the data of a HELP_KEY command points at it.
std::string gKeyword;
// Null while no tester is installed. ShowHelpContext drops and remakes the object, so a pointer
// from WinHelpTester() must not be kept across such a request.
std::unique_ptr<TWinHelpTester> gTester;

// One fixed object, so UnregisterHelpViewer can tell by its address whether the manager still uses
// it.
THelpSelector& Selector() {
  static THelpSelector selector;
  return selector;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Manager

int THelpManager::RegisterViewer(ICustomHelpViewer* Viewer) {
  // Ids start at 1 and are not reused, which leaves 0 free to mean "not registered" in the viewer.
  const int id = nextId_++;
  viewers_.push_back({id, Viewer});
  Viewer->NotifyID(id);
  return id;
}

void THelpManager::Release(int ViewerID) {
  // An unknown id removes nothing. The viewer is not told; THTMLHelpViewer clears its own id in
  // Unregister.
  std::erase_if(viewers_, [ViewerID](const Entry& e) { return e.id == ViewerID; });
}

// The selector is asked only when there are two or more candidates. With the names "A" and
// "D6OnHelpFix" the kit's selector gives 1 for a topic and 0 for the contents.
ICustomHelpViewer* THelpManager::Choose(const std::vector<ICustomHelpViewer*>& Candidates, bool Contents) {
  if (Candidates.empty()) return nullptr;
  if (Candidates.size() == 1 || selector_ == nullptr) return Candidates.front();
  std::vector<std::string> names;
  for (ICustomHelpViewer* v : Candidates) names.push_back(v->ReportViewerName());
  const int index = Contents ? selector_->TableOfContents(names) : selector_->SelectViewer(names);
  // An index outside the list, such as -1, counts as a refusal, and the request then returns
  // false.
  if (index < 0 || index >= static_cast<int>(Candidates.size())) return nullptr;
  return Candidates[static_cast<size_t>(index)];
}

bool THelpManager::HelpContext(int Context) {
  std::vector<ICustomHelpViewer*> candidates;
  for (const Entry& e : viewers_)
    if (e.viewer->UnderstandsContext(Context, helpFile_)) candidates.push_back(e.viewer);
  ICustomHelpViewer* viewer = Choose(candidates, false);
  return viewer != nullptr && viewer->ShowHelpContext(Context);
}

bool THelpManager::HelpKeyword(const std::string& Keyword) {
  std::vector<ICustomHelpViewer*> candidates;
  for (const Entry& e : viewers_)
    if (e.viewer->UnderstandsKeyword(Keyword) > 0) candidates.push_back(e.viewer);
  ICustomHelpViewer* viewer = Choose(candidates, false);
  return viewer != nullptr && viewer->ShowKeywordHelp(Keyword);
}

bool THelpManager::ShowTableOfContents() {
  std::vector<ICustomHelpViewer*> candidates;
  for (const Entry& e : viewers_)
    if (e.viewer->CanShowTableOfContents()) candidates.push_back(e.viewer);
  ICustomHelpViewer* viewer = Choose(candidates, true);
  return viewer != nullptr && viewer->ShowTableOfContents();
}

THelpManager& HelpManager() {
  static THelpManager manager;
  return manager;
}

// ---------------------------------------------------------------------------------------------
// Viewer

std::vector<std::string> THTMLHelpViewer::KeywordHelpList(const std::string& Keyword) const {
  return {std::string(ViewerName) + ": " + Keyword};
}

bool THTMLHelpViewer::ShowKeywordHelp(const std::string& Keyword) {
  SetPopupPosition();
  // Cut to 255 characters and copied, so the pointer sent below does not depend on the caller's
  // string; the next keyword request overwrites it.
  gKeyword = Keyword.substr(0, 255);
  return ApplicationHelpCommand(HELP_KEY, reinterpret_cast<intptr_t>(gKeyword.c_str()));
}

bool THTMLHelpViewer::ShowIndexAtKeyword(const std::string& Keyword) {
  SetPopupPosition();
  // The suffix is added before the cut: a keyword of 254 characters keeps one "z", one of 255 or
  // more keeps none.
  gKeyword = (Keyword + "zzz").substr(0, 255);
  return ApplicationHelpCommand(HELP_KEY, reinterpret_cast<intptr_t>(gKeyword.c_str()));
}

bool THTMLHelpViewer::ShowHelpContext(int Context) {
  SetPopupPosition();
  // Without the tester the request is not taken for a WinHelp one on its way.
  const bool tester = WinHelpTester() != nullptr;
  SetWinHelpTester(false);
  const bool shown = ApplicationHelpCommand(HELP_CONTEXT, Context);
  // Only a tester that was there before is replaced, and by a new object.
  if (tester) SetWinHelpTester(true);
  return shown;
}

bool THTMLHelpViewer::ShowTableOfContents() { return ApplicationHelpCommand(HELP_CONTENTS, 0); }

void THTMLHelpViewer::SetPopupPosition() {}

std::string THTMLHelpViewer::GetHelpFileName(const std::string& Name) const {
  return !Name.empty() ? Name : HelpManager().HelpFile();
}

void THTMLHelpViewer::Unregister() {
  // A second call does nothing, since the id is already 0.
  if (viewerId_ == 0) return;
  HelpManager().Release(viewerId_);
  viewerId_ = 0;
}

THTMLHelpViewer& HelpViewer() {
  static THTMLHelpViewer viewer;
  return viewer;
}

int THelpSelector::SelectViewer(const std::vector<std::string>& ViewerNames) {
  for (int i = static_cast<int>(ViewerNames.size()) - 1; i >= 0; --i)
    if (ViewerNames[static_cast<size_t>(i)] == THTMLHelpViewer::ViewerName) return i;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Tester and registration

std::string TWinHelpTester::GetDefaultHelpFile() const { return HelpViewer().GetHelpFileName(""); }

TWinHelpTester* WinHelpTester() { return gTester.get(); }

void SetWinHelpTester(bool On) {
  if (On && !gTester) gTester = std::make_unique<TWinHelpTester>();
  if (!On) gTester.reset();
}

void RegisterHelpViewer() {
  SetWinHelpTester(true);
  HelpManager().SetHelpSelector(&Selector());
  if (Application != nullptr) HelpManager().SetHelpFile(Application->HelpFile());
  // The id check keeps a repeated call from listing the viewer twice.
  if (HelpViewer().ViewerID() == 0) HelpManager().RegisterViewer(&HelpViewer());
}

void UnregisterHelpViewer() {
  HelpViewer().Unregister();
  // A selector that someone else has set since then stays in place.
  if (HelpManager().HelpSelector() == &Selector()) HelpManager().SetHelpSelector(nullptr);
  SetWinHelpTester(false);
}

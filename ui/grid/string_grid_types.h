// Enumerations and event types of the string grid.
#pragma once

#include <functional>
#include <string>

#include "platform/base/persistent.h"
#include "platform/graphics/graphics.h"
#include "platform/gui/grid/grids.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_types.h"

// Declares the settings and event types that the string grid shares with its handlers. Data goes
// out through the value parameters, and a handler answers through the non-const references, so a
// bool& such as CanEdit must hold its default before the call. The order of row and column differs
// between events: TButtonClickEvent passes the column first, TRowColEvent the row, and as both are
// int the compiler accepts a handler that swaps them. An empty std::function throws
// std::bad_function_call when called, so a caller tests it first.
class TQvHintInfo;
// Like the other two classes named here, it appears in the signatures below just by pointer or
// reference, for which an incomplete type is enough. A handler that reads its members has to
// include the class's own definition.
class TEditLink;
class THoverButtonsCollectionItem;

// Unscoped, so the names land in the enclosing namespace and convert to int: glStandard is 0 and
// glCustom 9. Inserting a look in the middle renumbers those after it, which matters wherever the
// number itself is stored or used as an index.
enum TGridLook {
  glStandard, glSoft, glClassic, glZUV, glXP, glListView, glVista, glWin7, glOffice2007, glCustom,
};
enum TInvalidEntryIcon { ieNone, ieInfo, ieWarning, ieError };
// The order differs from the flat scroll bar modes of the Windows common controls, where Encarta
// is 1 and flat is 2; here ssFlat is 1 and ssEncarta 2. Map a value by name, since a plain cast
// would swap the two.
enum TScrollType { ssNormal, ssFlat, ssEncarta, ssMetro };
// Vertical is 1 and horizontal 2, so shBoth, 3, equals the two or-ed together. Reordering the
// names would lose that match.
enum TScrollHintType { shNone, shVertical, shHorizontal, shBoth };
// Numbered like TScrollHintType: 1 | 2 gives saBoth. The sa prefix is shared with TSearchAction,
// and as both enumerations are unscoped, a name may occur in just one of them.
enum TScrollBarAlways { saNone, saVert, saHorz, saBoth };
// These are choices, not bits: hfFixedRows is 2 and hfFixedColumns 3, and 2 | 3 gives
// hfFixedColumns again. Test with equality, not with a mask.
enum THoverFixedCells { hfNone, hfAll, hfFixedRows, hfFixedColumns };
enum THintShowLargeTextPos { hpCell, hpCursor };
// Goes to TSearchFooterActionEvent with the search text and a cell. That event has no reference to
// answer through, in contrast to TSearchFooterSearchEvent, whose Value a handler may rewrite.
enum TSearchAction { saFindFirst, saFindPrevious, saFindNext };
// Zero is tbNone. TIntelliPan differs: its ipNone comes last with value 3, and zero there is
// ipVertical.
enum TPopupToolBarMode { tbNone, tbActiveCell, tbHoverCell, tbHoverNormalCell };
// Which ways the middle button's panning moves the grid.
enum TIntelliPan { ipVertical, ipHorizontal, ipBoth, ipNone };
// How filtering takes failing rows away: out of the grid, or kept with height 0.
enum TGridFilterType { ftHide, ftSuppress };

// Tells a TFilterEditUpdateEvent handler how to take the Condition text passed with it.
// TGridFilterType uses the ft prefix too, so a name such as ftHide can't be added here without a
// redefinition error.
enum TFilterType {
  // Zero is ftStartsWith, a real comparison, while ftNone is 9: a variable that should begin
  // without a filter needs ftNone set explicitly.
  ftStartsWith, ftEndsWith, ftContains, ftNotContains, ftEqual, ftNotEqual, ftLargerThan,
  ftSmallerThan, ftClear, ftNone,
};
// One bit per side, combined with | into a TCellBorders: top and bottom give 1 | 8 = 9, all four
// sides 15, none 0. The combination is a plain unsigned because an or of two enumerators does not
// convert back to TCellBorder. TGridBorderEvent passes it by reference, so a handler adds a side
// with Borders |= cbRight and drops one with Borders &= ~cbTop.
enum TCellBorder : unsigned { cbTop = 1, cbLeft = 2, cbRight = 4, cbBottom = 8 };
using TCellBorders = unsigned;

// --- events fired by the dispatch operations (parameters as the handlers receive them)
using TCanEditCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& CanEdit)>;
using TCanSortEvent = std::function<void(TObject* Sender, int ACol, bool& DoSort)>;
using TSearchFooterActionEvent = std::function<void(TObject* Sender, const std::string& Value,
                                                    int ACol, int ARow, TSearchAction Action)>;
using TSearchFooterSearchEvent = std::function<void(TObject* Sender, std::string& Value)>;
using TSearchFooterSearchEndEvent = std::function<void(TObject* Sender, bool& ContinueFromStart)>;
using TButtonClickEvent = std::function<void(TObject* Sender, int ACol, int ARow)>;
using TRowColEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TMouseWheelUpDownEvent =
    std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TGridColorEvent = std::function<void(TObject* Sender, int ARow, int ACol,
                                           TGridDrawState AState, TBrush& ABrush, TFont& AFont)>;
using TGridBorderEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, TPen& APen, TCellBorders& Borders)>;
using TGetFormatEvent = std::function<void(TObject* Sender, int ACol, TSortStyle& AStyle,
                                           std::string& aPrefix, std::string& aSuffix)>;
using TGetEditorTypeEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TEditorType& AEditor)>;
using TFilterEditUpdateEvent = std::function<void(TObject* Sender, int ACol,
                                                  const std::string& Condition, TFilterType Type)>;
using TIsPasswordCellEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, bool& IsPassword)>;
using TGetWordWrapEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& WordWrap)>;
using TCanAddEvent = std::function<void(TObject* Sender, bool& CanAdd)>;
using TCanInsertRowEvent = std::function<void(TObject* Sender, int ARow, bool& CanInsert)>;
using TCheckBoxChangeEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool State)>;
using TRatingChangeEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, double NewRate, bool& Allow)>;
using TImageSelectEvent = std::function<void(TObject* Sender, int ACol, int ARow, int Index)>;
using TColorSelectEvent = std::function<void(TObject* Sender, int ACol, int ARow, TColor Color,
                                             const std::string& Value)>;
// The commit of a colour or image picker: the handler may change the value stored.
using TColorSelectedEvent = std::function<void(TObject* Sender, int ACol, int ARow, TColor& Color,
                                               std::string& Value)>;
using TImageSelectedEvent = std::function<void(TObject* Sender, int ACol, int ARow, int& Index)>;
using TGridAlignEvent = std::function<void(TObject* Sender, int ARow, int ACol, TAlignment& HAlign,
                                           TVAlignment& VAlign)>;
using TGridHintEvent = std::function<void(TObject* Sender, int ARow, int ACol, std::string& Hint)>;
using TGridWideHintEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, std::u16string& Hint)>;
using TOfficeHintEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TQvHintInfo& OfficeHint)>;
using TGetCellCursorEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, int X, int Y, int& ACursor)>;
using TExpandClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool Expanded)>;
using THasEditorEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& Has)>;
using THasFilterEvent = std::function<void(TObject* Sender, int ACol, bool& HasFilter)>;
using TIsFixedCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& IsFixed)>;
using TGetCheckEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TFloatFormatEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& IsFloat,
                                             std::string& FloatFormat)>;
using TRowColClickEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TColClickEvent = std::function<void(TObject* Sender, int ACol)>;
using TClipboardDoneEvent = std::function<void(TObject* Sender, TGridRect CellRect)>;
using TGetEditorPropEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TEditLink* AEditLink)>;
using TPrintPageNumEvent = std::function<void(TObject* Sender, int PageNum, int PageColNum,
                                              std::string& PageNumString)>;
using TCanShowFixedDropDownEvent = std::function<void(TObject* Sender, int ACol, bool& CanShow)>;
using TProgressColorEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TColor& ColorFG, TColor& ColorBK,
                       TColor& TextColorFG, TColor& TextColorBK)>;
using THoverButtonClickEvent =
    std::function<void(TObject* Sender, int ARow, THoverButtonsCollectionItem* AButton)>;
using TSelectionChangedEvent =
    std::function<void(TObject* Sender, int ALeft, int ATop, int ARight, int ABottom)>;
using TCellValidateEvent = std::function<void(TObject* Sender, int ACol, int ARow,
                                              std::string& Value, bool& Valid)>;
using TCellValidateWideEvent = std::function<void(TObject* Sender, int ACol, int ARow,
                                                  std::u16string& Value, bool& Valid)>;
using TAutoDeleteRowEvent = std::function<void(TObject* Sender, int ARow)>;
using TCheckBoxEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool State,
                                          bool& Allow)>;
using TDisjunctSelectEvent =
    std::function<void(TObject* Sender, int Index, bool State, bool& Allow)>;
using TDisjunctSelectedEvent = std::function<void(TObject* Sender, int Index)>;
using TColumnEvent = std::function<void(TObject* Sender, int ACol)>;
using TColumnWidthEvent = std::function<void(TObject* Sender, int ACol, int& AWidth)>;
using TRowEvent = std::function<void(TObject* Sender, int ARow)>;
// In-place editing.
using TEditCellDoneEvent = std::function<void(TObject* Sender, int ACol, int ARow)>;
using TBeforeEditEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)>;
using TCellChangingEvent = std::function<void(TObject* Sender, int OldRow, int OldCol, int NewRow,
                                              int NewCol, bool& Allow)>;
using TChangingEvent = std::function<void(TObject* Sender, int OldIndex, int NewIndex, bool& Allow)>;
using TAutoAdvanceEvent = std::function<void(TObject* Sender, int OldRow, int OldCol, int& NewRow,
                                             int& NewCol, bool& Allow)>;
using TCellsChangedEvent = std::function<void(TObject* Sender, TRect R)>;
using TEditChangeEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;
using TClipboardEvent = std::function<void(TObject* Sender, bool& Allow)>;
using TClipboardBeforePasteEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value, bool& Allow)>;
using TClipboardAfterPasteEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;
using TSetEditWideTextEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const std::u16string& Value)>;
using TGetEditWideTextEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, std::u16string& Value)>;
using TRadioClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AIdx)>;

// The string grid's events that its special editors fire (combo changes, button clicks, spin
// clicks, picker notices) and the right click on a cell. The grid takes this block as a base, so
// the events are the grid's own members.
#pragma once

#include <functional>
#include <string>

#include "platform/base/object.h"

using TEllipsClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& S)>;
using TWideEllipsClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::u16string& S)>;
using TUnitChangedEvent = std::function<void(TObject* Sender, int ACol, int ARow, const std::string& NewUnit)>;
using TClickCellEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TComboChangeEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, int AItemIndex, const std::string& ASelection)>;
using TComboObjectChangeEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AItemIndex,
                                                   const std::string& ASelection, TObject* AObject)>;
using TSpinClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AValue, bool UpDown)>;
using TFloatSpinClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, double AValue, bool UpDown)>;
// Dates and times as days since 30 December 1899, the time of day as the fraction.
using TDateSpinClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, double AValue, bool UpDown)>;
using TDateTimeChangeEvent = std::function<void(TObject* Sender, int ACol, int ARow, double ADateTime)>;
// A cell text to the date picker's date (ADate starts as the current date and time).
using TCustomStrToDateEvent = std::function<void(TObject* Sender, const std::string& Value, double& ADate)>;
using TDropDownButtonCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, int ButtonIndex)>;

struct TGridEditorEvents {
  TEllipsClickEvent OnEllipsClick;
  TWideEllipsClickEvent OnWideEllipsClick;
  TUnitChangedEvent OnUnitChanged;
  TClickCellEvent OnRightClickCell;
  TComboChangeEvent OnComboChange;
  TComboObjectChangeEvent OnComboObjectChange;
  TSpinClickEvent OnSpinClick;
  TFloatSpinClickEvent OnFloatSpinClick;
  TDateSpinClickEvent OnDateSpinClick;
  TDateSpinClickEvent OnTimeSpinClick;
  TClickCellEvent OnDatePickerCloseUp;
  TClickCellEvent OnDatePickerDropDown;
  TDateTimeChangeEvent OnDateTimeChange;
  TCustomStrToDateEvent OnCustomStrToDate;
  TDropDownButtonCellEvent OnDropDownHeaderButtonClick;
  TDropDownButtonCellEvent OnDropDownFooterButtonClick;
};

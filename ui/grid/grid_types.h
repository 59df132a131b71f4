// Small types shared by the grid base, the string grid and its editors.
#pragma once

enum TEditorType {
  edNormal, edSpinEdit, edComboEdit, edComboList, edEditBtn, edCheckBox, edDateEdit,
  edDateEditUpDown, edTimeEdit, edButton, edDataCheckBox, edNumeric, edPositiveNumeric, edFloat,
  edCapital, edMixedCase, edPassword, edUnitEditBtn, edLowerCase, edUpperCase, edFloatSpinEdit,
  edTimeSpinEdit, edDateSpinEdit, edNumericEditBtn, edFloatEditBtn, edCustom, edRichEdit, edNone,
  edUniEdit, edUniComboEdit, edUniComboList, edUniEditBtn, edUniMemo, edDateTimeEdit,
  edValidChars, edTrackbarDropDown, edMemoDropDown, edCalculatorDropDown, edTimePickerDropDown,
  edDetailDropDown, edGridDropDown, edColorPickerDropDown, edImagePickerDropDown,
  edQvGridDropDown, edControlDropDown, edPositiveFloat, edNumericUnitEditBtn, edFloatUnitEditBtn,
  edMaskEditBtn,
};

enum TVAlignment { vtaTop, vtaCenter, vtaBottom };

enum TCellGradientDirection { GradientVertical, GradientHorizontal };

enum THoverRowCell : unsigned {
  hcNormal = 1,
  hcFixed = 2,
  hcSelected = 4,
  hcGroupHeader = 8,
  hcGroupSummary = 16,
};
using THoverRowCells = unsigned;

#include "platform/base/exception.h"

// Errors of the grid and its settings, with fixed English messages.
class EQvGridError : public Exception {
public:
  using Exception::Exception;
};

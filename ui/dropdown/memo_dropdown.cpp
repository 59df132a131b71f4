#include "ui/dropdown/memo_dropdown.h"

std::string TQvMemoDropDown::GetMemoText() const { return lines_.Text(); }

// The clipboard keys of the edit controls, as the window system's edits know them: Ctrl+V and
// Shift+Insert paste, Ctrl+X and Shift+Delete cut, Ctrl+C and Ctrl+Insert copy, Ctrl+Z undo.
#pragma once

#include <cstdint>

#include "platform/gui/controls.h"

// Whether the key with the shift state is a clipboard key, and its command message.
bool IsClipboardKey(std::uint16_t Key, TShiftState Shift, UINT& Msg);

// After a key-down message has been through the key handlers: a clipboard key they left is
// consumed and its command performed on the control, so it passes the control's window procedure.
void PerformClipboardKey(TControl& Control, TMessage& Message);

/*
 * Maps a key and its shift state to an edit command message, then consumes the key message and
 * performs that command on the control.
 */
#include "platform/gui/clipboard_keys.h"

bool IsClipboardKey(std::uint16_t Key, TShiftState Shift, UINT& Msg) {
  // Other state flags are masked off, and the exact comparisons refuse extra modifiers:
  // Ctrl+Shift+V is no paste.
  const TShiftState mods = Shift & (ssShift | ssCtrl | ssAlt);
  if ((mods == ssCtrl && Key == 'V') || (mods == ssShift && Key == VK_INSERT)) Msg = WM_PASTE;
  else if ((mods == ssCtrl && Key == 'X') || (mods == ssShift && Key == VK_DELETE)) Msg = WM_CUT;
  else if ((mods == ssCtrl && Key == 'C') || (mods == ssCtrl && Key == VK_INSERT)) Msg = WM_COPY;
  else if (mods == ssCtrl && Key == 'Z') Msg = WM_UNDO;
  else return false;
  return true;
}

void PerformClipboardKey(TControl& Control, TMessage& Message) {
  UINT msg = 0;
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  if (key == 0 || !IsClipboardKey(key, KeyDataToShiftState(Message.LParam), msg)) return;
  Message.WParam = 0;
  Message.Result = 1;
  Control.Perform(msg);
}

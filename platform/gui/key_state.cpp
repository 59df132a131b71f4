/*
 * Answers a virtual-key query from Qt's current modifier and mouse-button state: each supported
 * code selects one flag, and that flag becomes the sign bit of the result.
 */
#include "platform/gui/key_state.h"

#include "platform/gui/controls.h"

#include <QGuiApplication>

std::int16_t GetKeyState(int VirtualKey) {
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  bool down = false;
  switch (VirtualKey) {
    case VK_SHIFT: down = mods.testFlag(Qt::ShiftModifier); break;
    case VK_CONTROL: down = mods.testFlag(Qt::ControlModifier); break;
    case VK_MENU:
    case 0xA4:  // VK_LMENU
      down = mods.testFlag(Qt::AltModifier);
      break;
    case VK_LBUTTON: down = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); break;
    case VK_RBUTTON: down = QGuiApplication::mouseButtons().testFlag(Qt::RightButton); break;
    default: break;
  }
  // -32768 when down, so a test for a negative value and a test of bit 15 agree.
  return down ? static_cast<std::int16_t>(0x8000) : 0;
}

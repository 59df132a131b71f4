// Virtual-key codes to Qt keys and back.
#pragma once

#include <cstdint>

// The virtual-key code of a Qt key (Qt::Key value), 0 when there is none.
std::uint16_t VirtualKeyFromQtKey(int QtKey);
// The Qt key of a virtual-key code (for synthesised input), 0 when there is none.
int QtKeyFromVirtualKey(std::uint16_t Key);

/*
 * Sends virtual-key codes through the Qt key table and back again, expecting the same code, and
 * expects 0 for a Qt key without a counterpart.
 */
#include <gtest/gtest.h>
#include <Qt>

#include <cstdint>

#include "platform/gui/qt/input_codes.h"
#include "platform/gui/qt/keymap.h"

TEST(VirtualKeys, QtKeysMapBothWays) {
  for (std::uint16_t vk : {std::uint16_t('A'), std::uint16_t('7'), VK_F1, VK_F12, VK_RETURN, VK_ESCAPE,
                           VK_LEFT, VK_DELETE, VK_SPACE, VK_TAB, VK_NEXT})
    EXPECT_EQ(VirtualKeyFromQtKey(QtKeyFromVirtualKey(vk)), vk) << vk;
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F10), VK_F10);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_unknown), 0);
}

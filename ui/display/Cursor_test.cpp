/*
 * Checks that setCursorPos places the headless system's pointer at the given global point, here
 * (640, 12).
 */
#include "ui/app/UITestSupport_test.h"
#include "ui/display/Cursor.h"

namespace ZV::UIA {

namespace {

class CursorTest : public ZV::UIA::testing::UITest {};

TEST_F(CursorTest, SetCursorPosMovesThePointerInGlobalCoordinates)
{
    Cursor::setCursorPos({640, 12});
    EXPECT_EQ(m_system->pointer(), std::make_pair(640, 12));
}

} // namespace
}  // namespace ZV::UIA

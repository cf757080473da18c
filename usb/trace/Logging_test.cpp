/*
 * Tests the trace's routing. The fixture points report levels 0 and 1 at a string stream and
 * records the system log, so each test sets a report level and checks which lines reach which
 * destination. Line cutting and lazy argument evaluation are tested as well.
 */
#include "usb/trace/Logging.h"

#include "platform/asl/asl.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Logging = ZV::ZHL2::Logging;

namespace {

// Captures the stream route and restores the defaults after each test.
class LoggingTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved[0] = Logging::destinationStream[0];
        m_saved[1] = Logging::destinationStream[1];
        Logging::destinationStream[0] = &m_stream;
        Logging::destinationStream[1] = &m_stream;
    }
    void TearDown() override
    {
        Logging::destinationStream[0] = m_saved[0];
        Logging::destinationStream[1] = m_saved[1];
        // 2 is the report level at start, so the next test begins from the default rule.
        Logging::setReportLevel(2);
        Logging::allowedCategories.clear();
    }

    void traceBoth()
    {
        // A level-1 line: produced only at report level 1 or lower with "DFUDevice" allowed.
        ZHL2_TRACE(1, "DFUDevice", "%s: DFU_DNLOAD failed with status 0x%x (%s)\n", 0xe000404fu, "Pipe has stalled");
        ZHL2_TRACE(2, "DFUDevice", "%s: Unsupported wTransferSize (%d)\n", 0);
    }

    std::ostringstream m_stream;
    platform::asl::ScopedRecorder m_systemLog;

private:
    std::ostream* m_saved[2];
};

TEST_F(LoggingTest, DefaultsSendOnlyErrorsToTheSystemLog)
{
    traceBoth();
    // At report level 2 the level-1 line fails isProduced. destinationStream[2] is null, so the
    // level-2 line goes to the system log as an error.
    EXPECT_EQ(m_stream.str(), "");
    auto records = m_systemLog.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, platform::asl::ASL_LEVEL_ERR);
    EXPECT_EQ(records[0].text, "DFUDevice: Unsupported wTransferSize (0)\n");
}

TEST_F(LoggingTest, ReportLevelZeroWithoutCategoriesWritesOnlyErrors)
{
    Logging::setReportLevel(0);
    traceBoth();
    // Report level 0 has a stream, so the error goes there and not to the system log. The level-1
    // line is dropped because no category is allowed.
    EXPECT_EQ(m_stream.str(), "DFUDevice: Unsupported wTransferSize (0)\n");
    EXPECT_TRUE(m_systemLog.records().empty());
}

TEST_F(LoggingTest, AllowedCategoryAtLevelOneWritesEveryLine)
{
    Logging::setReportLevel(1);
    Logging::allowedCategories.insert("DFUDevice");
    traceBoth();
    EXPECT_EQ(m_stream.str(), "DFUDevice: DFU_DNLOAD failed with status 0xe000404f (Pipe has stalled)\n"
                              "DFUDevice: Unsupported wTransferSize (0)\n");
}

TEST_F(LoggingTest, CriticalGoesToTheSystemLogAtItsLevel)
{
    Logging::setReportLevel(3);
    ZHL2_TRACE(3, "DFUDevice", "%s: critical\n");
    // Report level 3 is above 2, so isProduced rejects this line.
    ZHL2_TRACE(2, "DFUDevice", "%s: below the report level\n");
    auto records = m_systemLog.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, platform::asl::ASL_LEVEL_CRIT);
}

TEST_F(LoggingTest, ArgumentsAreComputedOnlyWhenProduced)
{
    int evaluated = 0;
    auto text = [&] {
        ++evaluated;
        return "x";
    };
    // Report level 2 is above 1, so isProduced fails before __trace__msg is called and text()
    // never runs.
    ZHL2_TRACE(1, "DFUDevice", "%s: %s\n", text());
    EXPECT_EQ(evaluated, 0);
}

TEST_F(LoggingTest, LongLinesAreCut)
{
    Logging::setReportLevel(0);
    std::string const long_(2000, 'a');
    ZHL2_TRACE(2, "FX2Device", "%s: %s\n", long_.c_str());
    // The 1024-byte buffer keeps 1023 characters and the terminator, so the trailing newline is
    // lost as well.
    EXPECT_EQ(m_stream.str().size(), 1023u);
    EXPECT_EQ(m_stream.str().substr(0, 11), "FX2Device: ");
}

TEST_F(LoggingTest, InvalidReportLevelHasNoStream)
{
    // With 7, isProduced already rejects level 2 (7 > 2), so no message is formatted.
    Logging::setReportLevel(7);
    ZHL2_TRACE(2, "DFUDevice", "%s: x\n");
    EXPECT_EQ(m_stream.str(), "");
}

} // namespace

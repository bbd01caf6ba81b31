/*
 * Tests the in-memory message log: per-type and total counts, entries kept in the order they were
 * added, removal of one type, clearing, and how text and levels are stored. Each fixture test
 * starts from an empty log, and Fill adds one type 0, two type 1 and one type 2 entry.
 */
#include "Quarn/CoreUtilities/MemMessageLog.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using Quarn::Core::IMessageLog;
using Quarn::CoreUtilities::CMemMessageLog;

namespace {

// Joins each entry's type and text as "type:text" in index order, so one vector comparison checks
// types, texts and order together.
std::vector<std::string> Texts(const CMemMessageLog& log)
{
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetEntriesCount(); ++i)
        texts.push_back(std::to_string(log.GetMessageType(i)) + ":" + log.GetMessageText(i));
    return texts;
}

class MemMessageLogTest : public ::testing::Test
{
protected:
    void Fill()
    {
        // Adding through the IMessageLog reference exercises the interface's AddMessage, not just
        // the concrete class's own.
        IMessageLog& asInterface = log;
        asInterface.AddMessage(0, "error", 0);
        asInterface.AddMessage(1, "warning 1", 0);
        asInterface.AddMessage(1, "warning 2", 0);
        asInterface.AddMessage(2, "info", 0);
    }

    CMemMessageLog log;
};

TEST_F(MemMessageLogTest, EmptyLogCountsNothing)
{
    EXPECT_EQ(0, log.GetMessagesCount());
    for (int type : {0, 1, 2})
        EXPECT_EQ(0, log.GetMessagesCount(type));
    // A fresh log's filter has every bit set, the largest unsigned value.
    EXPECT_EQ(std::numeric_limits<unsigned int>::max(), log.GetFilter());
}

TEST_F(MemMessageLogTest, CountsByTypeAndKeepsOrder)
{
    Fill();
    EXPECT_EQ(4, log.GetMessagesCount());
    EXPECT_EQ(1, log.GetMessagesCount(0));
    EXPECT_EQ(2, log.GetMessagesCount(1));
    EXPECT_EQ(1, log.GetMessagesCount(2));
    EXPECT_EQ((std::vector<std::string>{"0:error", "1:warning 1", "1:warning 2", "2:info"}), Texts(log));
}

TEST_F(MemMessageLogTest, RemoveMessagesAndClear)
{
    Fill();
    log.RemoveMessages(1);
    EXPECT_EQ((std::vector<std::string>{"0:error", "2:info"}), Texts(log));
    EXPECT_EQ(0, log.GetMessagesCount(1));
    log.Clear();
    EXPECT_EQ(0, log.GetMessagesCount());
    EXPECT_EQ(0, log.GetEntriesCount());
}

TEST_F(MemMessageLogTest, TextIsCopiedAndNullIsEmpty)
{
    std::string text = "volatile";
    log.AddMessage(0, text.c_str(), 0);
    // Overwriting the caller's string after the add shows the log keeps its own copy of the text.
    text = "changed!";
    log.AddMessage(1, nullptr, 0);
    EXPECT_STREQ("volatile", log.GetMessageText(0));
    EXPECT_STREQ("", log.GetMessageText(1));
}

TEST_F(MemMessageLogTest, LargestLevelIsKept)
{
    // A level at the largest unsigned value is stored and read back unchanged.
    log.AddMessage(2, "deep", std::numeric_limits<unsigned int>::max());
    EXPECT_EQ(1, log.GetMessagesCount());
    EXPECT_EQ(1, log.GetMessagesCount(2));
    EXPECT_EQ(std::numeric_limits<unsigned int>::max(), log.GetMessageLevel(0));
}

}  // namespace

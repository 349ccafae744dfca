/*
 * Tests of TProgressBox through a scripted view. The box keeps a running position as a double:
 * StepProgress adds to it, and the bar shows it rounded to an integer. SetProgress moves the bar
 * but leaves the running position alone. Messages are processed only when a Cancel or Play/Pause
 * button is shown. A press of Cancel is reported until the next Show, and a pause holds the call
 * until the view continues or Cancel is pressed.
 */
#include "domain/global/TProgressBox.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

class ProgressBoxTest : public ::testing::Test {
protected:
    // The box takes the view, so the test reaches it again through box.view(). The record is
    // shared so the test can read it. The members must stay in this order, because view is
    // initialised from box.
    ProgressBoxTest()
        : record(std::make_shared<ScriptedProgressView::Record>()),
          box(std::make_unique<ScriptedProgressView>(record)),
          view(static_cast<ScriptedProgressView &>(box.view()))
    {
    }
    std::shared_ptr<ScriptedProgressView::Record> record;
    TProgressBox box;
    ScriptedProgressView &view;
};

TEST_F(ProgressBoxTest, ManySmallStepsAddUpExactly)
{
    box.Show();
    // 300 steps of one third must end at exactly 100, not 99, despite rounding error in each step.
    for (int i = 0; i < 300; ++i)
        box.StepProgress(1.0 / 3.0);
    EXPECT_EQ(box.position(), 100);
    EXPECT_NEAR(box.runningPosition(), 100.0, 1e-9);
}

struct StepCase {
    double start;
    double step;
    int steps;
    int bar;
};

class StepTest : public ProgressBoxTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, BarShowsTheRoundedRunningPosition)
{
    box.setPosition(static_cast<int>(GetParam().start));
    box.Show();
    for (int i = 0; i < GetParam().steps; ++i)
        box.StepProgress(GetParam().step);
    EXPECT_EQ(box.position(), GetParam().bar);
}

// Halves round to even. Starting at 40 and stepping 0.1 four times gives 40.4, shown as 40. 7 * 20
// = 140 is shown as 100.
INSTANTIATE_TEST_SUITE_P(Steps, StepTest,
                         ::testing::Values(StepCase{0, 0.4, 3, 1},   // 1.2
                                           StepCase{0, 0.4, 4, 2},   // 1.6
                                           StepCase{0, 0.25, 10, 2}, // 2.5 rounds to even
                                           StepCase{0, 0.25, 14, 4}, // 3.5 rounds to even
                                           StepCase{40, 0.1, 4, 40}, // from the bar's position at show
                                           StepCase{0, 7, 20, 100}));

TEST_F(ProgressBoxTest, SetProgressLeavesTheRunningPositionAlone)
{
    box.Show();
    box.SetProgress(50.4);
    EXPECT_EQ(box.position(), 50);
    box.StepProgress(2);
    // The running position was still 0, so one step of 2 puts the bar at 2, not 52.
    EXPECT_EQ(box.position(), 2);
}

TEST_F(ProgressBoxTest, WithoutButtonsNoMessagesRun)
{
    box.setCancelVisible(false);
    box.Show();
    view.pressCancelOnNextRound();
    // No messages run, so the Cancel press is never seen and the call returns false.
    EXPECT_FALSE(box.SetProgress(10));
    EXPECT_EQ(record->processEventsCount, 0);
}

TEST_F(ProgressBoxTest, WithoutButtonsTheBoxIsPaintedWheneverTheBarMoves)
{
    box.setCancelVisible(false);
    box.Show();
    for (double position : {10.0, 10.2, 30.0, 30.4, 100.0})
        box.SetProgress(position);
    // The box is painted at Show and then only when the rounded bar changes. 10.2 and 30.4 round
    // to the bar already shown.
    EXPECT_EQ(record->paintedPositions, (QList<int>{0, 10, 30, 100}));
    EXPECT_EQ(record->processEventsCount, 0);
}

TEST_F(ProgressBoxTest, CancelIsReportedUntilTheNextShow)
{
    box.Show();
    // With Cancel shown, each step processes messages once.
    EXPECT_FALSE(box.StepProgress(1));
    EXPECT_EQ(record->processEventsCount, 1);
    view.pressCancelOnNextRound();
    EXPECT_TRUE(box.StepProgress(1));
    EXPECT_TRUE(box.StepProgress(1));
    EXPECT_TRUE(box.cancelled());
    box.Hide();
    box.Show();
    EXPECT_FALSE(box.cancelled());
    EXPECT_FALSE(box.StepProgress(1));
}

TEST_F(ProgressBoxTest, APauseKeepsMessagesRunningUntilContinued)
{
    box.setCancelVisible(false);
    box.setPlayPauseVisible(true);
    box.Show();
    // The pause holds SetProgress for three rounds of messages. When the view continues, the call
    // returns.
    view.pauseForRounds(3);
    EXPECT_FALSE(box.SetProgress(5));
    EXPECT_EQ(record->processEventsCount, 3);
    EXPECT_FALSE(view.paused());
}

TEST_F(ProgressBoxTest, CancelEndsAPause)
{
    box.setPlayPauseVisible(true);
    box.Show();
    view.pauseForRounds(1000);
    view.pressCancelOnNextRound();
    // Cancel ends the pause after one round, and the call reports the cancel.
    EXPECT_TRUE(box.SetProgress(5));
    EXPECT_EQ(record->processEventsCount, 1);
}

} // namespace

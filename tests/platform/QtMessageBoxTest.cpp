// The desktop program's message boxes, driven as a user would: a real QMessageBox, offscreen,
// closed by a click on each of its buttons, by Escape and by Enter.
#include "platform/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Swaps in the Qt handler for each test. SetUp clears the handler first to get back the one set
// before, so previous_ is never the one installQtMessageBoxes puts in; TearDown restores it for
// the tests that follow.
class QtMessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { previous_ = platform::setMessageHandler({}); platform::installQtMessageBoxes({}); }
    void TearDown() override { platform::setMessageHandler(previous_); }

    // Shows a box and lets `user` act on it once it is on screen; returns the handler's answer.
    static Answer Ask(Buttons buttons, std::optional<Answer> defaultButton,
                      const std::function<void(QMessageBox&)>& user)
    {
        // showMessage blocks in the box's own modal loop, so the test acts from a 5 ms timer that
        // runs inside that loop; acted keeps it to one action even if the timer fires again before
        // the box closes.
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || acted)
                return;
            acted = true;
            user(*box);
        });
        poll.start(5);
        Answer answer = platform::showMessage("Overwrite ?", "Pelrun", Icon::Question, buttons, defaultButton);
        EXPECT_TRUE(acted) << "the box never showed";
        return answer;
    }

private:
    // The handler in place before the test, put back in TearDown.
    platform::MessageHandler previous_;
};

} // namespace

TEST_F(QtMessageBoxes, EveryButtonOfEverySetAnswersItself)
{
    struct Case {
        Buttons buttons;
        QMessageBox::StandardButton pressed;
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::Ok, QMessageBox::Ok, Answer::Ok},
        {Buttons::OkCancel, QMessageBox::Ok, Answer::Ok},
        {Buttons::OkCancel, QMessageBox::Cancel, Answer::Cancel},
        {Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
        {Buttons::YesNo, QMessageBox::No, Answer::No},
        {Buttons::YesNoCancel, QMessageBox::Yes, Answer::Yes},
        {Buttons::YesNoCancel, QMessageBox::No, Answer::No},
        {Buttons::YesNoCancel, QMessageBox::Cancel, Answer::Cancel},
    };
    for (const Case& c : cases) {
        int shown = 0;
        Answer answer = Ask(c.buttons, std::nullopt, [&](QMessageBox& box) {
            shown = static_cast<int>(box.buttons().size());
            QAbstractButton* button = box.button(c.pressed);
            ASSERT_NE(button, nullptr);
            // A real press and release through QTest, so the answer comes from the box's own click
            // handling.
            QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(answer, c.expected) << "button " << c.pressed << " of set " << static_cast<int>(c.buttons);
        // Ok shows one button, YesNoCancel three, and OkCancel and YesNo two each, so a box with
        // an extra or a missing button fails the case.
        EXPECT_EQ(shown, c.buttons == Buttons::Ok ? 1 : c.buttons == Buttons::YesNoCancel ? 3 : 2);
    }
}

TEST_F(QtMessageBoxes, EscapeTakesTheSafeWayOutAndEnterTheDefault)
{
    struct Case {
        Buttons buttons;
        std::optional<Answer> defaultButton;
        Qt::Key key;
        Answer expected;
    };
    // With no default, Escape picks the way out of each set: Ok when it is the only button, No for
    // YesNo, else Cancel. With a default given, Enter answers with that default.
    const Case cases[] = {
        {Buttons::Ok, std::nullopt, Qt::Key_Escape, Answer::Ok},
        {Buttons::OkCancel, std::nullopt, Qt::Key_Escape, Answer::Cancel},
        {Buttons::YesNo, std::nullopt, Qt::Key_Escape, Answer::No},
        {Buttons::YesNoCancel, std::nullopt, Qt::Key_Escape, Answer::Cancel},
        {Buttons::OkCancel, Answer::Ok, Qt::Key_Return, Answer::Ok},
        {Buttons::OkCancel, Answer::Cancel, Qt::Key_Return, Answer::Cancel},
        {Buttons::YesNo, Answer::No, Qt::Key_Return, Answer::No},
        {Buttons::YesNoCancel, Answer::Yes, Qt::Key_Return, Answer::Yes},
    };
    for (const Case& c : cases) {
        // The key is sent to the box widget itself.
        Answer answer = Ask(c.buttons, c.defaultButton, [&](QMessageBox& box) { QTest::keyClick(&box, c.key); });
        EXPECT_EQ(answer, c.expected) << "key " << c.key << " on set " << static_cast<int>(c.buttons);
    }
}

TEST_F(QtMessageBoxes, ALongListGoesBehindTheDetailsButton)
{
    // The last field holds the list; the check below reads it back, unchanged, from the box's
    // detailed text.
    platform::MessageRequest request{"Nothing was imported.", "Pelrun", Icon::Exclamation, Buttons::Ok, std::nullopt,
                                     "Line 2: one\nLine 3: two\n"};
    QString details;
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || acted)
            return;
        acted = true;
        // Read while the box is still up; the Ok click then closes it and lets showMessage return.
        details = box->detailedText();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll.start(5);
    EXPECT_EQ(platform::showMessage(request), Answer::Ok);
    ASSERT_TRUE(acted);
    EXPECT_EQ(details, "Line 2: one\nLine 3: two\n");
}

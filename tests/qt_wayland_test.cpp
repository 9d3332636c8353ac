// The Qt window's boxes on a pure Wayland session (tests/tools/on-wayland.sh,
// with no X server for the program): a box put away through its
// title bar, as Qt's own title bar there offers, must not leave the window
// blocked with nothing to answer, nor without the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "Unit1.h"
#include "between_frames.h"
#include "message_boxes.h"
#include "qt_form_controls.h"
#include "scratch_directory.h"

namespace {

class WaylandTest : public varnholm::test::InScratchDirectory {
protected:
    // Presses the button twice, for the success box and the error box, and
    // minimizes each box as soon as it is up (and, where the compositor has
    // a keyboard, has it), as Qt's title bar on Wayland lets a user do.
    void MinimizeEachBox(bool compositorHasAKeyboard)
    {
        ASSERT_TRUE(QGuiApplication::platformName().startsWith("wayland"))
            << QGuiApplication::platformName().toStdString();
        varnholm::test::WriteBytes("ProgA.eww", "w.ewp\r\n");
        varnholm::test::WriteBytes("ProgA.ewp", "p.sim\r\n");
        TForm1 form;
        form.ShowAtStoredPlace();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The compositor's word, not the toolkit's: Qt offers no activation there.
        if (compositorHasAKeyboard) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.isActiveWindow(); }, 30000))
                << "the window never had the keyboard";
        }
        for (const bool failing : {false, true}) {
            if (failing) QFile::remove("ProgA.eww");
            bool minimized = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (minimized || box == nullptr || !box->isVisible() || box->windowHandle() == nullptr) return;
                if (!box->windowHandle()->isExposed()) return;
                if (compositorHasAKeyboard && !box->isActiveWindow()) return;
                minimized = true;
                box->windowHandle()->setWindowStates(Qt::WindowMinimized);
            });
            poll.start(20);
            // Pressing the button runs the box's own loop until the box is gone.
            QTimer::singleShot(0, [&] { Button1Of(form)->click(); });
            const bool unblocked =
                QTest::qWaitFor([&] { return minimized && QApplication::activeModalWidget() == nullptr; }, 30000);
            poll.stop();
            const char* which = failing ? "error box" : "success box";
            EXPECT_TRUE(minimized) << which << ": no box came up";
            EXPECT_TRUE(unblocked) << which << ": the window is still blocked by a box minimized away";
            if (compositorHasAKeyboard) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return form.isActiveWindow(); }, 30000))
                    << which << ": the window did not get the keyboard back";
            }
            // Whatever is still up is closed, so that the next case starts clean.
            if (QWidget* left = QApplication::activeModalWidget()) left->close();
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 30000))
                << which << ": a box is still up";
        }
        // The window goes at the end of the test, just after it redrew
        // itself as active again (a user closes it long after that): it goes
        // the boxes' way.
        PutAwayBetweenFrames(&form, [&] { form.hide(); });
    }
};

// Run on compositors with a keyboard (tests/tools/on-wayland.sh --seat NAME).
TEST_F(WaylandTest, AMinimizedBoxLeavesTheWindowNeitherBlockedNorWithoutTheKeyboard) { MinimizeEachBox(true); }

// Run on one without (tests/tools/on-wayland.sh alone), which activates no
// window: taking the keyboard back is not waited for for ever.
TEST_F(WaylandTest, WithoutAKeyboardAMinimizedBoxStillLeavesTheWindowUnblocked) { MinimizeEachBox(false); }

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SetBoxTitle("Varnholm");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

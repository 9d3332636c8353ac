// Drives the real main window and reads the real message boxes, offscreen.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "Unit1.h"
#include "line_files.h"
#include "message_boxes.h"
#include "qt_box_watcher.h"
#include "qt_form_controls.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// Given to SetBoxTitle in main and expected on the boxes. It differs from the window's own title,
// "Varnholm", so a box that took its title from the window would fail the title checks.
const char* const kTitle = "Cloner";

struct SeenBox {
    bool shown = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QPoint centre;
    bool plainText = false;  // shown as it stands, not as markup
    QString where;           // the error box's second line
};

// Watches for a modal message box; when one is up, records it and closes it
// with `closeKey`, as a user would.
class BoxWatcher {
public:
    explicit BoxWatcher(int closeKey = Qt::Key_Return)
        : watcher_([this, closeKey](QMessageBox& box) {
              seen_ = {true,
                       box.text(),
                       box.windowTitle(),
                       box.icon(),
                       static_cast<int>(box.buttons().size()),
                       box.frameGeometry().center(),
                       false,
                       {}};
              // The main text is the first line; an error box says where in a second.
              const qsizetype lineEnd = seen_.text.indexOf(QLatin1Char('\n'));
              if (lineEnd >= 0) {
                  seen_.where = seen_.text.mid(lineEnd + 1);
                  seen_.text.truncate(lineEnd);
              }
              const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
              seen_.plainText =
                  label != nullptr && (label->textFormat() == Qt::PlainText ||
                                       (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())));
              QTest::keyClick(&box, static_cast<Qt::Key>(closeKey));
              if (box.isVisible()) box.reject();  // a key that did not close it still ends the test
          })
    {
    }

    // The reference is good only while this watcher lives; WithBox returns a copy for that reason.
    const SeenBox& Seen() const { return seen_; }

private:
    // Declared before watcher_, so it is built first and destroyed last, and the callback never
    // writes to a record that is gone.
    SeenBox seen_;
    varnholm::test::BoxWatcher watcher_;
};

// Each test gets a fixture of its own, and with it a fresh form_. The window is built together
// with the fixture, so the templates that SetUp writes are not there yet when its constructor
// runs.
class WindowTest : public varnholm::test::InScratchDirectory {
protected:
    void SetUp() override
    {
        varnholm::test::WriteBytes("ProgA.eww", "w.ewp\r\n");
        varnholm::test::WriteBytes("ProgA.ewp", "p.sim\r\n");
        form_.ShowAtStoredPlace();
        form_.activateWindow();
        // Focus and key presses depend on the window being active. A fatal failure here keeps the
        // test's body from running, instead of letting it fail later on a misleading focus check.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_, 30000));
    }

    // Does `action` with a watcher armed and returns the box it saw.
    template <typename Action>
    SeenBox WithBox(Action action, int closeKey = Qt::Key_Return)
    {
        // Armed before the action, because a click that brings up a box does not return until that
        // box is closed, and it is the watcher that closes it. Armed afterwards, the test would
        // hang in the action.
        BoxWatcher watcher(closeKey);
        action();
        // One more pass over the pending events, for what the action left queued, while the
        // watcher is still armed.
        QApplication::processEvents();
        return watcher.Seen();
    }

    TForm1 form_;
};

TEST_F(WindowTest, LayoutMatchesTheStoredForm)
{
    EXPECT_EQ(form_.windowTitle(), "Varnholm");
    EXPECT_EQ(form_.frameGeometry(), QRect(200, 108, 236, 151));
    EXPECT_EQ(Edit1Of(form_)->geometry(), QRect(64, 32, 121, 21));
    EXPECT_EQ(Edit1Of(form_)->text(), "ProjectName");
    EXPECT_EQ(Button1Of(form_)->geometry(), QRect(80, 80, 75, 25));
    EXPECT_EQ(Button1Of(form_)->text(), "Do It");
    EXPECT_FALSE(Button1Of(form_)->isDefault());
    EXPECT_FALSE(Button1Of(form_)->autoDefault());
    EXPECT_TRUE(Button1Of(form_)->shortcut().isEmpty());
    EXPECT_EQ(form_.font().family(), "MS Sans Serif");
    EXPECT_EQ(form_.font().pointSize(), 8);
    const Qt::WindowFlags flags = form_.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form_.windowState(), Qt::WindowNoState);
    EXPECT_NE(form_.minimumSize(), form_.maximumSize()) << "the frame must be resizable";
}

// What a screen reader is told: the main window is a frame called Varnholm,
// the field is called "Project name" whatever it holds, even when emptied.
TEST_F(WindowTest, AScreenReaderHearsAFrameAndTheFieldsName)
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form_);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Varnholm");
    for (const QString& text : {QString("ProjectName"), QString()}) {
        Edit1Of(form_)->setText(text);
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Edit1Of(form_));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->role(), QAccessible::EditableText);
        EXPECT_EQ(field->text(QAccessible::Name), "Project name") << text.toStdString();
    }
}

TEST_F(WindowTest, ButtonHasTheFocusAndTabGoesToTheEdit)
{
    EXPECT_EQ(QApplication::focusWidget(), Button1Of(form_));
    QTest::keyClick(Button1Of(form_), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Edit1Of(form_));
    QTest::keyClick(Edit1Of(form_), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Button1Of(form_));
}

TEST_F(WindowTest, ClickSpaceAndEnterOnTheButtonRunTheCommand)
{
    const struct {
        const char* how;
        std::function<void(TForm1&)> press;
        int closeKey;
    } cases[] = {
        {"mouse click", [](TForm1& f) { QTest::mouseClick(Button1Of(f), Qt::LeftButton); }, Qt::Key_Return},
        {"Space", [](TForm1& f) { QTest::keyClick(Button1Of(f), Qt::Key_Space); }, Qt::Key_Escape},
        {"Return", [](TForm1& f) { QTest::keyClick(Button1Of(f), Qt::Key_Return); }, Qt::Key_Return},
        {"keypad Enter", [](TForm1& f) { QTest::keyClick(Button1Of(f), Qt::Key_Enter, Qt::KeypadModifier); },
         Qt::Key_Escape},
    };
    int run = 0;
    for (const auto& c : cases) {
        const std::string name = "Motor" + std::to_string(run++);
        Edit1Of(form_)->setText(QString::fromStdString(name));
        Button1Of(form_)->setFocus();
        const SeenBox box = WithBox([&] { c.press(form_); }, c.closeKey);
        EXPECT_TRUE(box.shown) << c.how;
        EXPECT_EQ(box.text, QString::fromStdString(name + ".eww and .ewp files generated")) << c.how;
        EXPECT_EQ(box.title, kTitle) << c.how;
        EXPECT_EQ(box.icon, QMessageBox::NoIcon) << c.how;
        EXPECT_EQ(box.buttons, 1) << c.how;
        EXPECT_NEAR(box.centre.x(), QGuiApplication::primaryScreen()->geometry().center().x(), 10) << c.how;
        EXPECT_EQ(varnholm::test::ReadBytes(name + ".eww"), "w" + name + ".ewp\r\n") << c.how;
        EXPECT_EQ(varnholm::test::ReadBytes(name + ".ewp"), "p" + name + ".sim\r\n") << c.how;
        EXPECT_FALSE(QApplication::activeModalWidget()) << c.how << ": the box must be closed";
    }
}

TEST_F(WindowTest, EnterInTheEditRunsNothing)
{
    Edit1Of(form_)->setText("Motor");
    Edit1Of(form_)->setFocus();
    const SeenBox box = WithBox([&] {
        QTest::keyClick(Edit1Of(form_), Qt::Key_Return);
        QTest::keyClick(Edit1Of(form_), Qt::Key_Enter, Qt::KeypadModifier);
        // Whatever the keys set going has been handled by now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    });
    EXPECT_FALSE(box.shown);
    EXPECT_FALSE(fs::exists("Motor.eww"));
    EXPECT_FALSE(fs::exists("Motor.ewp"));
}

TEST_F(WindowTest, AFailureShowsTheErrorBoxAndTheWindowGoesOn)
{
    fs::remove("ProgA.eww");
    varnholm::test::WriteBytes("Motor.ewp", "the user's project");
    Edit1Of(form_)->setText("Motor");
    const SeenBox error = WithBox([&] { QTest::mouseClick(Button1Of(form_), Qt::LeftButton); });
    EXPECT_TRUE(error.shown);
    EXPECT_EQ(error.text, "File not found.");
    // Which file, and where the window works: a user who started it from a
    // menu sees what to put where.
    EXPECT_EQ(error.where.toStdString(), "ProgA.eww, in the folder " + fs::current_path().string());
    EXPECT_EQ(error.title, kTitle);
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.buttons, 1);
    EXPECT_FALSE(fs::exists("Motor.eww")) << "no output is made while a template is missing";
    EXPECT_EQ(varnholm::test::ReadBytes("Motor.ewp"), "the user's project") << "a file that was there is kept";
    EXPECT_TRUE(form_.isVisible());

    varnholm::test::WriteBytes("ProgA.eww", "w.ewp\r\n");
    const SeenBox success = WithBox([&] { QTest::mouseClick(Button1Of(form_), Qt::LeftButton); });
    EXPECT_EQ(success.text, "Motor.eww and .ewp files generated");
    EXPECT_EQ(varnholm::test::ReadBytes("Motor.ewp"), "pMotor.sim\r\n");
}

// A name is text, whatever it holds: no box takes it for markup.
TEST_F(WindowTest, BoxesShowNamesAsTyped)
{
    Edit1Of(form_)->setText("<h1>Motor");
    const SeenBox success = WithBox([&] { QTest::mouseClick(Button1Of(form_), Qt::LeftButton); });
    EXPECT_EQ(success.text, "<h1>Motor.eww and .ewp files generated");
    EXPECT_TRUE(success.plainText);

    fs::create_symlink("nowhere", "<b>Link.eww");
    Edit1Of(form_)->setText("<b>Link");
    const SeenBox error = WithBox([&] { QTest::mouseClick(Button1Of(form_), Qt::LeftButton); });
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_TRUE(error.text.startsWith("The output file <b>Link.eww is a link")) << error.text.toStdString();
    EXPECT_TRUE(error.plainText);
}

TEST_F(WindowTest, EveryKindOfFailureEndsInTheErrorBox)
{
    fs::create_directory("Dir.eww");
    const struct {
        QString name;
        QString text;
    } cases[] = {
        {"Dir", "File access denied."},
        {"nodir\\Motor", "Invalid filename."},
        {QString(300, 'n'), "I/O error 206."},
        {"ProgA", "The output file ProgA.eww is the template ProgA.eww itself; choose another project name."},
    };
    for (const auto& c : cases) {
        Edit1Of(form_)->setText(c.name);
        const SeenBox box = WithBox([&] { QTest::keyClick(Button1Of(form_), Qt::Key_Space); });
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, QMessageBox::Critical) << c.text.toStdString();
        EXPECT_TRUE(form_.isVisible());
    }
    EXPECT_EQ(varnholm::test::ReadBytes("ProgA.eww"), "w.ewp\r\n");
}

// Both outputs are opened before either is cut: when the project file cannot
// be written, the user's workspace file of that name is kept as it was.
TEST_F(WindowTest, AnOutputThatCannotBeWrittenLeavesTheOtherAsItWas)
{
    varnholm::LineWriter holder;
    const struct {
        const char* what;
        std::function<void()> setUp;
        QString text;
    } cases[] = {
        {"a directory", [] { fs::create_directory("Motor.ewp"); }, "File access denied."},
        {"held by another program",
         [&] {
             varnholm::test::WriteBytes("Motor.ewp", "held");
             holder.Open("Motor.ewp");
         },
         "I/O error 32."},
    };
    for (const auto& c : cases) {
        varnholm::test::WriteBytes("Motor.eww", "the user's workspace");
        c.setUp();
        Edit1Of(form_)->setText("Motor");
        const SeenBox box = WithBox([&] { QTest::keyClick(Button1Of(form_), Qt::Key_Space); });
        EXPECT_EQ(box.text, c.text) << c.what;
        EXPECT_EQ(box.icon, QMessageBox::Critical) << c.what;
        EXPECT_EQ(varnholm::test::ReadBytes("Motor.eww"), "the user's workspace") << c.what;
        holder.Close();
        fs::remove_all("Motor.ewp");
    }
}

TEST_F(WindowTest, NameIsTakenAsTypedIncludingSpaces)
{
    Edit1Of(form_)->setText(" Motor ");
    const SeenBox box = WithBox([&] { QTest::mouseClick(Button1Of(form_), Qt::LeftButton); });
    EXPECT_EQ(box.text, " Motor .eww and .ewp files generated");
    EXPECT_TRUE(fs::exists(" Motor .eww"));
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetBoxTitle(kTitle);
    ::testing::InitGoogleTest(&argc, argv);
    // The fixtures, and the widgets in them, are built and destroyed in here, while `application`
    // is alive; Qt allows no widget without it.
    return RUN_ALL_TESTS();
}

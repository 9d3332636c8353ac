// The Qt window and its boxes as a user sees them: on a real X server with a
// real window manager (tests/tools/on-x-desktop.sh starts both), where the
// frame, the boxes' places and their title bars are the window manager's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

#include "Unit1.h"
#include "message_boxes.h"
#include "qt_box_watcher.h"
#include "qt_form_controls.h"
#include "scratch_directory.h"

// Readable rectangles in failure messages.
std::ostream& operator<<(std::ostream& out, const QRect& r)
{
    return out << "(" << r.x() << "," << r.y() << ") " << r.width() << "x" << r.height();
}
std::ostream& operator<<(std::ostream& out, const QSize& s) { return out << s.width() << "x" << s.height(); }
std::ostream& operator<<(std::ostream& out, const QMargins& m)
{
    return out << "left " << m.left() << ", top " << m.top() << ", right " << m.right() << ", bottom " << m.bottom();
}

namespace {

// A long title, so that a box sized for its text alone would cut it short.
const char* const kTitle = "Varnholmtemplateclonerforprojects";

// Far beyond what a loaded machine takes: a wait ends as soon as its
// condition holds, and only a fault makes it last this long.
constexpr int kPatienceMs = 30000;

bool WaitFor(const std::function<bool()>& done, int milliseconds = kPatienceMs)
{
    return QTest::qWaitFor(done, milliseconds);
}

QString XWinInfo(const QStringList& arguments)
{
    QProcess xwininfo;
    xwininfo.start("xwininfo", arguments);
    xwininfo.waitForFinished(5000);
    return QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
}

// The text after `name` up to the end of its line.
QString Field(const QString& text, const QString& name)
{
    const qsizetype at = text.indexOf(name);
    return at < 0 ? QString() : text.mid(at + name.size()).section('\n', 0, 0).trimmed();
}

// What X itself says of a window's outer frame, independent of Qt: the
// client's place on the screen widened by the frame extents the window
// manager announces on it (_NET_FRAME_EXTENTS: left, right, top, bottom),
// which leave out invisible resize borders and count a frame's own border.
QRect FrameSeenByX(WId window)
{
    const QString client = XWinInfo({"-id", QString::number(window)});
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"});
    xprop.waitForFinished(5000);
    const QStringList extents =
        QString::fromLocal8Bit(xprop.readAllStandardOutput()).section('=', 1).split(',', Qt::SkipEmptyParts);
    const auto extent = [&](int i) { return extents.size() == 4 ? extents[i].trimmed().toInt() : 0; };
    return {Field(client, "Absolute upper-left X:").toInt() - extent(0),
            Field(client, "Absolute upper-left Y:").toInt() - extent(2),
            Field(client, "Width:").toInt() + extent(0) + extent(1),
            Field(client, "Height:").toInt() + extent(2) + extent(3)};
}

struct SeenBox {
    bool shown = false;
    QString title;
    QRect frame;
    QRect frameSeenByX;
    QMargins frameMargins;
    int captionWidth = 0;
    bool backAfterMinimize = false;
    QSize ownSize;                  // what its contents make it (it is fixed)
    std::vector<QSize> sizesGiven;  // each size its window was given, passing ones too
};

// Each size the window system gives any top-level window but `mainWindow`.
class SizesGiven : public QObject {
public:
    explicit SizesGiven(const QWindow* mainWindow) : mainWindow_(mainWindow)
    {
        QApplication::instance()->installEventFilter(this);
    }
    const std::vector<QSize>& Sizes() const { return sizes_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* window = qobject_cast<QWindow*>(object);
            if (window != nullptr && window != mainWindow_ && window->isTopLevel()) {
                sizes_.push_back(static_cast<QResizeEvent*>(event)->size());
            }
        }
        return false;
    }

private:
    const QWindow* mainWindow_;
    std::vector<QSize> sizes_;
};

// Asks the window manager to minimize the window, as its menu or a key would.
void Minimize(WId window) { QProcess::execute("xdotool", {"windowminimize", QString::number(window)}); }

// Waits for the box and its frame to settle, records them, and closes it.
class BoxWatcher {
public:
    BoxWatcher()
        : watcher_([this](QMessageBox& box) { Read(box); }, [this](QMessageBox& box) { return Settled(box); }, 20)
    {
    }
    const SeenBox& Seen() const { return seen_; }

private:
    // Framed by the window manager and still for half a second.
    bool Settled(QMessageBox& box)
    {
        if (box.windowHandle() == nullptr) return false;
        const QRect frame = box.windowHandle()->frameGeometry();
        if (box.windowHandle()->frameMargins().isNull() || frame != lastFrame_) {
            lastFrame_ = frame;
            stillPolls_ = 0;
            return false;
        }
        return ++stillPolls_ >= 25;
    }

    void Read(QMessageBox& box)
    {
        // The caption as the window manager with the largest title font
        // among the common ones draws it: icewm, 12-point bold.
        QFont bold = QApplication::font();
        bold.setBold(true);
        bold.setPointSize(std::max(12, bold.pointSize()));
        seen_ = {true,
                 box.windowTitle(),
                 lastFrame_,
                 FrameSeenByX(box.winId()),
                 box.windowHandle()->frameMargins(),
                 QFontMetrics(bold).horizontalAdvance(box.windowTitle()),
                 false,
                 box.maximumSize(),
                 {}};
        Minimize(box.winId());
        // The box comes back as the active window, or it was minimized away.
        seen_.backAfterMinimize =
            WaitFor([&] { return box.isVisible() && !box.isMinimized() && box.isActiveWindow(); });
        box.accept();
    }

    QRect lastFrame_;
    int stillPolls_ = 0;
    SeenBox seen_;
    varnholm::test::BoxWatcher watcher_;
};

class DesktopTest : public varnholm::test::InScratchDirectory {
protected:
    void SetUp() override
    {
        varnholm::test::WriteBytes("ProgA.eww", "w.ewp\r\n");
        varnholm::test::WriteBytes("ProgA.ewp", "p.sim\r\n");
        form_.ShowAtStoredPlace();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_, kPatienceMs));
        // The window manager frames the window a moment after it is shown.
        ASSERT_TRUE(WaitFor([&] { return !form_.windowHandle()->frameMargins().isNull(); }));
        QTest::qWait(200);
    }

    SeenBox PressDoIt()
    {
        BoxWatcher watcher;
        const SizesGiven sizes(form_.windowHandle());
        QTest::keyClick(Button1Of(form_), Qt::Key_Space);
        WaitFor([&] { return watcher.Seen().shown && QApplication::activeModalWidget() == nullptr; });
        SeenBox seen = watcher.Seen();
        seen.sizesGiven = sizes.Sizes();
        return seen;
    }

    TForm1 form_;
};

TEST_F(DesktopTest, OuterFrameIsTheStoredOne)
{
    // The stored frame, grown only where the window manager's decorations
    // would leave the controls less room than they need.
    const auto storedFrame = [&] {
        const QMargins margins = form_.windowHandle()->frameMargins();
        const QRect controls = form_.childrenRect();
        return QRect(200, 108, std::max(236, controls.right() + 1 + margins.left() + margins.right()),
                     std::max(151, controls.bottom() + 1 + margins.top() + margins.bottom()));
    };
    // Some window managers (KWin) frame the window first and fit the client
    // into the frame a moment later: the frame is waited for, not a time.
    WaitFor([&] {
        return form_.windowHandle()->frameGeometry() == storedFrame() && FrameSeenByX(form_.winId()) == storedFrame();
    });
    const QRect stored = storedFrame();
    EXPECT_EQ(form_.windowHandle()->frameGeometry(), stored);
    EXPECT_EQ(FrameSeenByX(form_.winId()), stored) << "as the X server has it";
    EXPECT_FALSE(form_.windowHandle()->frameMargins().isNull()) << "the window manager drew no frame";
    // However thick the window manager's decorations, no control is cut.
    for (const QWidget* control : {static_cast<QWidget*>(Edit1Of(form_)), static_cast<QWidget*>(Button1Of(form_))}) {
        EXPECT_TRUE(form_.rect().contains(control->geometry()))
            << control->objectName().toStdString() << " " << control->geometry() << " lies outside the client area "
            << form_.rect();
    }
}

TEST_F(DesktopTest, ButtonShowsItsFocusFromTheStart)
{
    ASSERT_EQ(QApplication::focusWidget(), Button1Of(form_));
    const QImage focused = Button1Of(form_)->grab().toImage();
    Edit1Of(form_)->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Edit1Of(form_)->hasFocus(); }));
    // Until the button has redrawn itself without its focus frame.
    EXPECT_TRUE(WaitFor([&] { return Button1Of(form_)->grab().toImage() != focused; }))
        << "the button looks the same with and without the focus";
}

TEST_F(DesktopTest, BothBoxesAreCentredWideEnoughForTheirCaptionAndCannotBeMinimizedAway)
{
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    for (const bool failing : {false, true}) {
        if (failing) QFile::remove("ProgA.eww");
        const SeenBox box = PressDoIt();
        const char* which = failing ? "error box" : "success box";
        ASSERT_TRUE(box.shown) << which;
        EXPECT_EQ(box.title, kTitle) << which;
        EXPECT_NEAR(box.frame.center().x(), screenCentre.x(), 2) << which;
        EXPECT_NEAR(box.frame.center().y(), screenCentre.y(), 2) << which;
        EXPECT_EQ(box.frameSeenByX, box.frame) << which << ": Qt and X disagree on the frame";
        // Not even for a moment another size: a window manager may keep it.
        for (const QSize& size : box.sizesGiven) EXPECT_EQ(size, box.ownSize) << which << ": given another size";
        // A caption shows only in a title bar, which makes the frame's top
        // thicker than its bottom.
        EXPECT_GT(box.frameMargins.top(), box.frameMargins.bottom()) << which << ": no title bar " << box.frameMargins;
        EXPECT_GT(box.frame.width(), box.captionWidth + 100) << which << ": no room for the caption and its buttons";
        EXPECT_TRUE(box.backAfterMinimize) << which << ": minimized away from its modal state";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SetBoxTitle(kTitle);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

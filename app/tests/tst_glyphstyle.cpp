// SPDX-License-Identifier: MIT
#include "glyphstyle.h"

#include "documentcommands.h"
#include "mainunit.h"
#include "scripteddialogs.h"
#include "startup.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <set>

namespace {

// Passes every request on to the program's style and notes the standard
// pictures it had to leave to the platform's icon theme.
class ThemeLookups : public QProxyStyle
{
public:
    ThemeLookups() : QProxyStyle(new GlyphStyle) {}
    mutable std::set<int> leftToTheTheme;

    QIcon standardIcon(StandardPixmap picture, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if (buttonGlyph(picture).isNull())
            leftToTheTheme.insert(picture);
        return QProxyStyle::standardIcon(picture, option, widget);
    }
};

} // namespace

// The frame's and the dialogs' button glyphs are drawn by the program; every
// other standard picture still comes from the platform's style.
class TestGlyphStyle : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheButtonGlyphs_data();
    void drawsTheButtonGlyphs();
    void leavesTheOtherPicturesToTheStyle();
    void startAndAnEditorWindowNeedNoThemeIcon();
};

void TestGlyphStyle::drawsTheButtonGlyphs_data()
{
    QTest::addColumn<int>("picture");
    const std::pair<const char *, QStyle::StandardPixmap> pictures[] = {
        {"new file", QStyle::SP_FileIcon},
        {"open file", QStyle::SP_DialogOpenButton},
        {"close window", QStyle::SP_DialogCloseButton},
        {"save file", QStyle::SP_DialogSaveButton},
        {"capture print", QStyle::SP_ComputerIcon},
        {"send", QStyle::SP_ArrowRight},
        {"receive", QStyle::SP_ArrowLeft},
        {"abort", QStyle::SP_BrowserStop},
        {"browse", QStyle::SP_DirOpenIcon},
        {"shortcuts", QStyle::SP_FileDialogDetailedView},
        {"cancel", QStyle::SP_DialogCancelButton},
        {"ok", QStyle::SP_DialogOkButton},
        {"menu bar extension", QStyle::SP_ToolBarHorizontalExtensionButton},
        {"minimise", QStyle::SP_TitleBarMinButton},
        {"maximise", QStyle::SP_TitleBarMaxButton},
        {"restore", QStyle::SP_TitleBarNormalButton},
        {"close", QStyle::SP_TitleBarCloseButton},
        {"system menu", QStyle::SP_TitleBarMenuButton},
    };
    for (const auto &[name, picture] : pictures)
        QTest::newRow(name) << int(picture);
}

void TestGlyphStyle::drawsTheButtonGlyphs()
{
    QFETCH(int, picture);
    const QPixmap glyph = buttonGlyph(QStyle::StandardPixmap(picture));
    QCOMPARE(glyph.size(), QSize(16, 16));
    const QImage image = glyph.toImage();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    }
    QVERIFY2(painted > 16, "the glyph is nearly empty");

    GlyphStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon icon = style.standardIcon(QStyle::StandardPixmap(picture));
    QCOMPARE(icon.pixmap(16, 16).toImage(), image);
    // The disabled state of a two-state glyph is made from the same picture.
    QVERIFY(!icon.pixmap(QSize(16, 16), QIcon::Disabled).isNull());
}

void TestGlyphStyle::leavesTheOtherPicturesToTheStyle()
{
    QVERIFY(buttonGlyph(QStyle::SP_MessageBoxWarning).isNull());
    GlyphStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(!style.standardIcon(QStyle::SP_MessageBoxWarning).isNull());
}

// The first lookup in the icon theme loads the image plugins, milliseconds
// before the first paint: the windows created at start, and the first
// editor window, ask only for pictures the program draws itself.
void TestGlyphStyle::startAndAnEditorWindowNeedNoThemeIcon()
{
    auto *lookups = new ThemeLookups;
    QApplication::setStyle(lookups);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedDialogs dialogs;
    TarvikWindows windows = createWindows(dir.path() + QLatin1Char('/'), dir.path() + QLatin1Char('/'),
                                          dialogs, true);
    windows.MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(windows.MainForm.get()));
    windows.MainForm->documents().NewFileClick();
    QCOMPARE(windows.MainForm->documents().editors().size(), 1);
    QStringList asked;
    for (const int picture : lookups->leftToTheTheme)
        asked << QString::number(picture);
    QVERIFY2(asked.isEmpty(), qPrintable(QStringLiteral("standard pictures %1").arg(asked.join(u' '))));
}

QTEST_MAIN(TestGlyphStyle)
#include "tst_glyphstyle.moc"

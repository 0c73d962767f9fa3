// The shell's and the main window's rules that need no controller: the tray item's texts and its
// glyph's three looks as pixels, where windows open, the sections and where their screens come
// from, what a drop hands over, and paths as the views hold them.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMimeDatabase>

#include "app/DesignTestApp.h"
#include "bridge/PathText.h"
#include "core/TempTree.h"
#include "design/BrandMark.h"
#include "design/Palette.h"
#include "design/SymbolIcons.h"
#include "models/DropIntake.h"
#include "models/Sections.h"
#include "models/SidebarModel.h"
#include "services/Preferences.h"
#include "shell/ShaderCache.h"
#include "shell/SystemTrayItem.h"
#include "shell/TrayGlyph.h"
#include "shell/TrayTexts.h"
#include "shell/WindowFrame.h"
#include "storage/PreferencesFile.h"
#include "storage/Settings.h"

namespace qv {
namespace {

using trayTexts::Action;
using trayTexts::Entry;

// --- the tray item's texts ------------------------------------------------------------------

// The tooltip's texts are checked beside the launch sequence (controller_startup_test).

TEST(TrayTexts, TheMenuForWaitingPausedAndNothingWaiting) {
    // Entries are compared whole, by position: the separator flag, the title, the action, a flag
    // that is true just for the lines with an action to run, and the shortcut's text. A separator
    // leaves all but its flag empty.
    const Entry separator{true, {}, Action::none, false, {}};
    // The three arguments are the texts that change; the rest of the menu is the same in either
    // state. The order is part of the check: the status line is at index 0 and the open line at
    // index 2, which the checks on a single title below rely on.
    const auto entries = [&](const QString& status, const QString& open, const QString& toggle) {
        return std::vector<Entry>{
            {false, status, Action::none, false, {}},
            separator,
            {false, open, Action::open, true, {}},
            separator,
            {false, toggle, Action::toggleWatching, true, {}},
            {false, QStringLiteral("Check for Updates…"), Action::checkForUpdates, true, {}},
            separator,
            {false, QStringLiteral("Quit Wendix"), Action::quit, true, QStringLiteral("Ctrl+Q")},
        };
    };
    // The input is the number of waiting files, whether watching is on, and the status line. Here
    // 3 adds "3 waiting" to the open line, and true turns the toggle into "Pause watching".
    EXPECT_EQ(trayTexts::menu({3, true, QStringLiteral("Watching Downloads +1")}),
              entries(QStringLiteral("Watching Downloads +1"),
                      QStringLiteral("Open Wendix  ·  3 waiting"), QStringLiteral("Pause watching")));
    EXPECT_EQ(trayTexts::menu({0, false, QStringLiteral("Paused")}),
              entries(QStringLiteral("Paused"), QStringLiteral("Open Wendix"),
                      QStringLiteral("Resume watching")));
    // These two swap the pairing of the cases above: nothing waiting while watching, and files
    // waiting while paused. They show that the count alone decides the suffix, whatever the
    // watching flag says.
    EXPECT_EQ(trayTexts::menu({0, true, QStringLiteral("Watching Downloads +1")})[2].title,
              QStringLiteral("Open Wendix"));
    EXPECT_EQ(trayTexts::menu({2, false, QStringLiteral("Paused")})[2].title,
              QStringLiteral("Open Wendix  ·  2 waiting"));
}

TEST(TrayTexts, AmpersandsInMenuTitlesAreNoMnemonics) {
    // Qt takes a single ampersand in a menu text as the mark of a keyboard mnemonic and swallows
    // it; a doubled one is drawn as one ampersand.
    EXPECT_EQ(trayTexts::escapedForMenu(QStringLiteral("Tax & Bills")),
              QStringLiteral("Tax && Bills"));
    // The menu does the escaping itself, so callers pass the status as plain text. Escaping it
    // beforehand as well would show two ampersands.
    EXPECT_EQ(trayTexts::menu({0, false, QStringLiteral("A&B")}).front().title,
              QStringLiteral("A&&B"));
}

TEST(TrayItem, AClickOnTheIconOpensTheWindowItsMenuClickDoesNot) {
    // Trigger is the ordinary single click. Context is the request for the menu, so opening the
    // window on it would put both up at once.
    EXPECT_TRUE(SystemTrayItem::opensWindow(QSystemTrayIcon::Trigger));
    EXPECT_TRUE(SystemTrayItem::opensWindow(QSystemTrayIcon::DoubleClick));
    EXPECT_FALSE(SystemTrayItem::opensWindow(QSystemTrayIcon::Context));
    EXPECT_FALSE(SystemTrayItem::opensWindow(QSystemTrayIcon::MiddleClick));
    EXPECT_FALSE(SystemTrayItem::opensWindow(QSystemTrayIcon::Unknown));
}

// --- the tray glyph ---------------------------------------------------------------------------

class TrayGlyph : public ::testing::Test {
protected:
    // Runs once, before the first test of the fixture. The application object has to come first,
    // because Qt's icon and pixmap classes need one.
    static void SetUpTestSuite() {
        TestSupport::ensureGuiApplication();
        SymbolIcons::installIconTheme();
    }
    // Draws at 36 pixels, the size the sample points below are measured for, so a change of size
    // here moves what those points hit. The fixed format gives each test the same pixel layout,
    // whatever format the renderer returns.
    static QImage draw(const QString& path, int waiting, bool watching) {
        return trayGlyph::render(path, waiting, watching, ink(), 36)
            .convertToFormat(QImage::Format_ARGB32);
    }
    static QColor ink() { return QColor(255, 255, 255, 235); }
    // Leaves room for the rounding of blending and antialiasing, two steps of 255 in each channel.
    // Alpha counts as well: for an ink with alpha 235, 233 to 237 pass and 238 does not.
    static bool near(const QColor& seen, const QColor& wanted) {
        return std::abs(seen.red() - wanted.red()) <= 2 &&
               std::abs(seen.green() - wanted.green()) <= 2 &&
               std::abs(seen.blue() - wanted.blue()) <= 2 &&
               std::abs(seen.alpha() - wanted.alpha()) <= 2;
    }
    const QString mark = QString::fromLatin1(BrandMarks::resourcePath);
    // At 36 pixels a unit is 2 pixels; the mark's frame spans x 3 to 33.
    const QPoint trayFloor{18, 34};  // inside the mark's tray
    // Four pixels right of the dot's centre at (29, 31) and one above it, so about 4.1 pixels
    // away. The same point is therefore clear without a dot and red with one, which lets one
    // sample tell the two looks apart.
    const QPoint pastMark{33, 30};   // right of the mark, inside the dot's circle
};

TEST_F(TrayGlyph, WatchingWithNothingWaitingIsThePlainMarkInThePanelsInk) {
    const QImage glyph = draw(mark, 0, true);
    EXPECT_EQ(glyph.size(), QSize(36, 36));
    EXPECT_TRUE(near(glyph.pixelColor(trayFloor), ink()));
    // Alpha 0 is asked for exactly, without the tolerance: neither a faint dot nor a filled
    // background may show here.
    EXPECT_EQ(glyph.pixelColor(pastMark).alpha(), 0);
    EXPECT_EQ(glyph.pixelColor(0, 0).alpha(), 0);
}

TEST_F(TrayGlyph, WaitingFilesAddTheRedDotInTheLowerRightCorner) {
    const QImage glyph = draw(mark, 3, true);
    // The dot leaves the mark's colour alone: waiting files add to the picture, and the ink still
    // says that watching is on.
    EXPECT_TRUE(near(glyph.pixelColor(trayFloor), ink()));
    EXPECT_TRUE(near(glyph.pixelColor(pastMark), trayGlyph::red()));
    EXPECT_TRUE(near(glyph.pixelColor(29, 31), trayGlyph::red()));  // the dot's centre
    EXPECT_EQ(glyph.pixelColor(34, 2).alpha(), 0);                   // nothing in the upper right
}

TEST_F(TrayGlyph, NotWatchingIsAmberWithTheDotOnlyWhenFilesWait) {
    const QImage paused = draw(mark, 0, false);
    // Amber replaces the panel's ink that was passed in. The watching flag picks the mark's colour
    // and the count picks the dot, so the two cases here differ in the count alone.
    EXPECT_TRUE(near(paused.pixelColor(trayFloor), QColor(255, 180, 84)));
    EXPECT_EQ(paused.pixelColor(pastMark).alpha(), 0);
    const QImage pausedWaiting = draw(mark, 2, false);
    EXPECT_TRUE(near(pausedWaiting.pixelColor(trayFloor), QColor(255, 180, 84)));
    EXPECT_TRUE(near(pausedWaiting.pixelColor(pastMark), trayGlyph::red()));
}

TEST_F(TrayGlyph, WithoutTheMarkTheFallbackSymbolIsDrawnSoThereIsAlwaysAPicture) {
    const QImage glyph = draw(QStringLiteral("/nonexistent/mark.svg"), 0, false);
    // The symbol's shape is not fixed by the test, so it counts pixels instead of sampling a
    // point. More than 50 of the 1296 must be amber, enough to rule out a blank picture or a few
    // stray pixels.
    int tinted = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const QColor seen = glyph.pixelColor(x, y);
            // Alpha must be exactly 255, although the tolerance would accept 253, so the
            // half-covered pixels along the edges do not count.
            if (seen.alpha() == 255 && near(seen, QColor(255, 180, 84))) ++tinted;
        }
    }
    EXPECT_GT(tinted, 50);
    EXPECT_FALSE(trayGlyph::icon(QStringLiteral("/nonexistent/mark.svg"), 1, true, ink()).isNull());
}

TEST(TrayInk, LightOnDarkPanelsDarkOnLightOnes) {
    const QColor light(255, 255, 255, 235), dark(0, 0, 0, 217);
    const std::tuple<bool, const char*, QColor> cases[] = {
        {true, "KDE", light},        {false, "KDE", dark},      {false, "GNOME", light},
        {false, "ubuntu:GNOME", light}, {false, "Unity", light}, {false, "", dark},
        {false, "XFCE", dark},       {false, "GNOME-Flashback:GNOME", light},
    };
    // The desktop's name can be a colon-separated list, so "ubuntu:GNOME" has to be recognised by
    // a part of it. GNOME and Unity get light ink even when the system's scheme is light; for KDE,
    // XFCE and an empty name the ink follows the scheme.
    for (const auto& [systemDark, desktop, wanted] : cases)
        EXPECT_EQ(trayGlyph::panelInk(systemDark, QString::fromLatin1(desktop)), wanted) << desktop;
}

// --- where the main window opens ---------------------------------------------------------------

TEST(WindowFrame, TheFrameIsKeptUnderItsNameAndReadBack) {
    TestSupport::TempTree tree;
    // The table is shared with the preferences, so the test can write raw text into it below, past
    // the setter.
    const auto table = std::make_shared<Settings>(tree.path("settings.json"));
    Preferences preferences(table);
    EXPECT_FALSE(preferences.windowFrame(windowFrame::mainWindowKey));
    // The negative x is deliberate: a window may hang over the left edge or sit on a screen to the
    // left, and the sign must survive the text form.
    preferences.setWindowFrame(windowFrame::mainWindowKey, QRect(-20, 40, 1200, 700));
    preferences.flush();
    // Read through a second object straight from the disk, which is why the flush comes first. It
    // fixes the stored form as x, y, width and height with spaces between, and the key's text;
    // changing either would lose the frames people already have saved.
    EXPECT_EQ(PreferencesFile(tree.path("settings.json")).string("WendixMainWindow2"),
              "-20 40 1200 700");
    EXPECT_EQ(preferences.windowFrame(windowFrame::mainWindowKey), QRect(-20, 40, 1200, 700));
    // In turn: too few numbers, no numbers, no width, a negative height, and an empty text. Each
    // must read as no saved frame, so the window falls back to its default place.
    for (const char* broken : {"1 2 3", "a b c d", "0 0 0 600", "0 0 800 -1", ""}) {
        table->defaults().set("WendixMainWindow2", PreferenceValue{std::string(broken)});
        EXPECT_FALSE(preferences.windowFrame(windowFrame::mainWindowKey)) << broken;
    }
}

TEST(WindowFrame, ASavedFrameOnAScreenIsUsedElseTheWindowOpensCentred) {
    const QSize size(1180, 660), minimum(960, 620);
    const QRect screen(0, 0, 1920, 1080), second(1920, 0, 1280, 1024);
    // The default size in the middle of the first screen: (1920 - 1180) / 2 = 370 and (1080 - 660)
    // / 2 = 210.
    const QRect centred(370, 210, 1180, 660);
    const std::tuple<std::optional<QRect>, QRect> cases[] = {
        {std::nullopt, centred},
        {QRect(100, 80, 1300, 800), QRect(100, 80, 1300, 800)},
        {QRect(2000, 100, 1000, 700), QRect(2000, 100, 1000, 700)},  // on the second screen
        {QRect(100, 80, 500, 300), QRect(100, 80, 960, 620)},        // grown to the minimum
        {QRect(4000, 80, 1000, 700), centred},                       // its screen is gone
        {QRect(100, -300, 1000, 700), centred},                      // its top out of reach
    };
    // The last argument is the screen to centre on when the saved frame is not used. The second
    // screen spans x 1920 to 3199, so a frame at 2000 stays and one at 4000 is dropped. With its
    // top at -300 and a height of 700, a frame would still show 400 pixels, yet it is refused
    // because its title bar could not be grabbed.
    for (const auto& [saved, wanted] : cases)
        EXPECT_EQ(windowFrame::place(saved, size, minimum, {screen, second}, screen), wanted);
}

// --- sections ---------------------------------------------------------------------------------

TEST(Sections, RawValuesTitlesAndSymbols) {
    const std::tuple<Section, const char*, const char*, const char*> rows[] = {
        {Section::inbox, "inbox", "Inbox", "tray"},
        {Section::activity, "activity", "Activity", "clock.arrow.circlepath"},
        {Section::setAside, "setAside", "Set aside", "clock"},
        {Section::settings, "settings", "Settings", "gearshape"},
    };
    ASSERT_EQ(sections::all().size(), 4u);
    // The index ties each row to its place in the full list, so the order of the sections is
    // checked along with their texts.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& [section, raw, title, symbol] = rows[i];
        EXPECT_EQ(sections::all()[i], section);
        EXPECT_EQ(sections::rawValue(section), raw);
        EXPECT_EQ(sections::fromRawValue(QString::fromLatin1(raw)), section);
        EXPECT_EQ(sections::title(section), title);
        EXPECT_EQ(sections::symbol(section), symbol);
        // A symbol's name must also be known to the icon set, not just match the text in this
        // table.
        EXPECT_TRUE(SymbolIcons::names().contains(sections::symbol(section))) << symbol;
    }
    // Raw values match exactly, case included: "Inbox" is a title, not a raw value. Other text
    // gives no section rather than a default one.
    for (const char* other : {"Inbox", "set_aside", "", "onboarding"})
        EXPECT_FALSE(sections::fromRawValue(QString::fromLatin1(other))) << other;
    // Settings is a section but is left out of the navigation list.
    EXPECT_EQ(Sections::navigation(), (QStringList{"inbox", "activity", "setAside"}));
}

TEST(Sections, EverySectionsScreenIsInTheModule) {
    TestSupport::ensureGuiApplication();
    for (const Section section : sections::all()) {
        const QUrl url = sections::screenUrl(section);
        // QFileInfo does not read qrc addresses. The path of "qrc:/qt/qml/…" is "/qt/qml/…", and a
        // colon in front makes it the resource path that can be looked up.
        EXPECT_TRUE(QFileInfo(QLatin1Char(':') + url.path()).isFile()) << url.toString().toStdString();
        EXPECT_EQ(Sections::screenUrl(sections::rawValue(section)), url);
    }
    EXPECT_TRUE(Sections::screenUrl(QStringLiteral("nowhere")).isEmpty());
    EXPECT_EQ(Sections::screenUrl(QStringLiteral("settings")),
              QUrl(QStringLiteral("qrc:/qt/qml/Quorvantel/qml/settings/SettingsScreen.qml")));
    EXPECT_EQ(Sections::screenUrl(QStringLiteral("activity")),
              QUrl(QStringLiteral("qrc:/qt/qml/Quorvantel/qml/activity/ActivityScreen.qml")));
    // The folder is "setaside" in lower case while the raw value is "setAside". Resource paths are
    // case-sensitive, so the address cannot be put together from the raw value as it stands.
    EXPECT_EQ(Sections::screenUrl(QStringLiteral("setAside")),
              QUrl(QStringLiteral("qrc:/qt/qml/Quorvantel/qml/setaside/SetAsideScreen.qml")));
}

// --- drops -------------------------------------------------------------------------------------

TEST(DropIntake, FilesWinThenTheFirstDocumentDataInOrderElseNothing) {
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/home/u/a.pdf"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/home/u/b & c.png"));
    const QUrl web(QStringLiteral("https://example.com/x.pdf"));
    // A name that is not UTF-8 (Latin-1 "été"), as a file manager puts it in the drop.
    const QUrl latin1 = QUrl::fromEncoded("file:///home/u/%E9t%E9%20b.pdf");
    using Plan = dropIntake::Plan;
    // A plan holds the local paths, or else the format to read and the extension for it. The order
    // of preference is the app's, not the drop's: PDF wins over a PNG listed before it, and PNG
    // over a JPEG. A web address gives no path, and a lone GIF or plain text gives an empty plan.
    const std::tuple<QList<QUrl>, QStringList, Plan> cases[] = {
        {{a}, {"text/uri-list", "application/pdf"}, Plan{{"/home/u/a.pdf"}, {}, {}}},
        {{a, b}, {"text/uri-list"}, Plan{{"/home/u/a.pdf", "/home/u/b & c.png"}, {}, {}}},
        {{latin1}, {"text/uri-list"}, Plan{{"/home/u/\xE9t\xE9 b.pdf"}, {}, {}}},
        {{}, {"image/png", "application/pdf"}, Plan{{}, "application/pdf", "pdf"}},
        {{}, {"image/jpeg", "image/png"}, Plan{{}, "image/png", "png"}},
        {{}, {"image/gif"}, Plan{}},
        {{}, {"text/plain"}, Plan{}},
        {{web}, {"text/uri-list"}, Plan{}},
        {{}, {}, Plan{}},
    };
    for (const auto& [urls, formats, wanted] : cases)
        EXPECT_EQ(dropIntake::plan(urls, formats), wanted) << formats.join(',').toStdString();
    // The extension comes from the system's MIME database and can differ between machines, so it
    // is compared with Qt's own answer instead of a fixed text.
    const Plan jpeg = dropIntake::plan({}, {"image/jpeg"});
    EXPECT_EQ(jpeg.extension, QMimeDatabase().mimeTypeForName("image/jpeg").preferredSuffix());
    EXPECT_EQ(dropIntake::preferredExtension(QStringLiteral("application/x-nothing-known")), "dat");
}

// --- paths as the views hold them ------------------------------------------------------------

// Every byte string comes back unchanged from its text; valid UTF-8 reads as its characters, and
// only a byte that is not part of valid UTF-8 reads as a stand-in (written here as the UTF-16
// code unit it is).
TEST(PathText, EveryPathComesBackFromItsTextAndUtf8ReadsAsItself) {
    const struct {
        std::string path;
        QString text;
    } cases[] = {
        {"/home/u/Downloads/bill.pdf", QStringLiteral("/home/u/Downloads/bill.pdf")},
        {"/d/caf\xC3\xA9 \xF0\x9F\x93\x84.pdf", QStringLiteral("/d/caf\u00E9 \U0001F4C4.pdf")},
        {"/d/\xE9t\xE9.pdf", QStringLiteral("/d/\xDCE9t\xDCE9.pdf")},          // Latin-1
        {"/d/a\xC3", QStringLiteral("/d/a\xDCC3")},                               // cut short
        {"/d/\xC0\xAF", QStringLiteral("/d/\xDCC0\xDCAF")},                      // overlong "/"
        {"/d/\xED\xA0\x80", QStringLiteral("/d/\xDCED\xDCA0\xDC80")},          // a surrogate
        {"/d/\xF4\x90\x80\x80", QStringLiteral("/d/\xDCF4\xDC90\xDC80\xDC80")},  // > U+10FFFF
        {"/d/\xEF\xBF\xBD\xFF", QStringLiteral("/d/\xFFFD\xDCFF")},  // a real U+FFFD beside
        {"\xEF\xBB\xBF.pdf", QStringLiteral("\uFEFF.pdf")},  // a byte-order mark stays
        {"\xFF\xEF\xBB\xBF.pdf", QStringLiteral("\xDCFF\uFEFF.pdf")},
        {"", QString()},
    };
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(toQString(path), text);
        EXPECT_EQ(toPath(toQString(path)), path);
    }
    // Every byte on its own and after a valid character.
    for (int byte = 1; byte < 256; ++byte) {
        // Starts at 1 because a path cannot hold a zero byte. The first copy stands before a valid
        // "é" (C3 A9), so a lead byte such as 0xE9 must not swallow the character after it; the
        // second ends the string, where a lead byte is cut short and a continuation byte such as
        // 0xA9 is a stray one.
        const std::string path = {'/', static_cast<char>(byte), '\xC3', '\xA9', static_cast<char>(byte)};
        EXPECT_EQ(toPath(toQString(path)), path) << byte;
    }
}

// --- the sidebar's fixed looks ----------------------------------------------------------------

TEST(SidebarLooks, BadgeTonesAndTheirColoursInEveryPalette) {
    TestSupport::ensureGuiApplication();
    EXPECT_EQ(SidebarModel::badgeTone("inbox"), "accent");
    EXPECT_EQ(SidebarModel::badgeTone("setAside"), "amber");
    EXPECT_EQ(SidebarModel::badgeTone("activity"), "quiet");
    EXPECT_EQ(SidebarModel::badgeTone("settings"), "quiet");
    for (const Palette* palette : {&Palette::dusk(), &Palette::light(), &Palette::dark()}) {
        // The fills of the accent and amber capsules are the same in all three palettes, so they
        // are written out as numbers. The quiet badge has no capsule, and its text follows the
        // palette.
        const BadgeLook accent = SidebarModel::badgeLook(*palette, "accent");
        EXPECT_TRUE(accent.capsule);
        EXPECT_EQ(accent.fill, QColor(0xB9, 0xC7, 0xFF));
        EXPECT_EQ(accent.text, Palette::onLift());
        EXPECT_EQ(accent.font.weight(), QFont::Bold);
        const BadgeLook amber = SidebarModel::badgeLook(*palette, "amber");
        EXPECT_EQ(amber.fill, QColor(0xFF, 0xB4, 0x54));
        EXPECT_EQ(amber.text, QColor(0x33, 0x26, 0x0F));
        const BadgeLook quiet = SidebarModel::badgeLook(*palette, "quiet");
        EXPECT_FALSE(quiet.capsule);
        EXPECT_EQ(quiet.text, palette->inkFaint);

        // Selected wins over hovered; hovered alone is glass; neither is nothing.
        EXPECT_EQ(SidebarModel::rowFill(*palette, true, true), palette->accentSoft);
        EXPECT_EQ(SidebarModel::rowFill(*palette, false, true), palette->glass);
        EXPECT_EQ(SidebarModel::rowFill(*palette, false, false).alpha(), 0);
        EXPECT_EQ(SidebarModel::rowBorder(*palette, true), palette->accentSoftEdge);
        EXPECT_EQ(SidebarModel::rowBorder(*palette, false).alpha(), 0);
        EXPECT_EQ(SidebarModel::titleColor(*palette, true), palette->ink);
        EXPECT_EQ(SidebarModel::titleColor(*palette, false), palette->inkDim);
        // The gear is lit by the selected section being settings; any other selection, such as the
        // inbox here, leaves it faint.
        EXPECT_EQ(SidebarModel::gearColor(*palette, "settings"), palette->accent);
        EXPECT_EQ(SidebarModel::gearColor(*palette, "inbox"), palette->inkFaint);
    }
}

// --- baked shaders -------------------------------------------------------------------------

// A shader baked while the disk was full is empty or cut short; Qt would take it as it is at
// every later start, and the effect it belongs to would never draw again.
TEST(ShaderCache, BakedShadersThatCannotBeReadBackWholeAreDroppedAndTheOthersKept) {
    TestSupport::TempTree tree;
    const QString cache = QString::fromStdString(tree.folder("cache"));
    const std::string baker = tree.folder("cache/_qt_QGfxShaderBuilder_6.4.2");
    // Qt's compressed form, a length followed by a zlib stream. The content is no real shader:
    // being unpacked whole is enough for a file to be kept.
    const QByteArray whole = qCompress(QByteArray(4096, 's'));
    tree.file("cache/_qt_QGfxShaderBuilder_6.4.2/whole.qsb", whole.toStdString());
    tree.file("cache/_qt_QGfxShaderBuilder_6.4.2/empty.qsb", "");
    // Half of the same data still starts correctly, so a look at the size or the first bytes would
    // pass it; it fails when the stream ends too early.
    tree.file("cache/_qt_QGfxShaderBuilder_6.4.2/cut.qsb",
              whole.left(whole.size() / 2).toStdString());
    // This file and the next are as empty as the broken shader, but one lacks the .qsb ending and
    // the other lies outside the baker's folder, so both must stay.
    tree.file("cache/_qt_QGfxShaderBuilder_6.4.2/notes.txt", "");
    tree.file("cache/elsewhere/empty.qsb", "");

    // Returns how many files were removed: the empty one and the cut one.
    EXPECT_EQ(ShaderCache::dropBrokenBakedShaders(cache), 2);
    EXPECT_TRUE(std::filesystem::exists(baker + "/whole.qsb"));
    EXPECT_FALSE(std::filesystem::exists(baker + "/empty.qsb"));
    EXPECT_FALSE(std::filesystem::exists(baker + "/cut.qsb"));
    EXPECT_TRUE(std::filesystem::exists(baker + "/notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(tree.path("cache/elsewhere/empty.qsb")));
}

}  // namespace
}  // namespace qv

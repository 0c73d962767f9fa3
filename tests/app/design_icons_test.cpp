// The icon table, tinting, the folder and type icon caches and the brand mark.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <filesystem>

#include "app/DesignTestApp.h"
#include "core/TempTree.h"
#include "design/BrandMark.h"
#include "design/CloudPlace.h"
#include "design/IconCache.h"
#include "design/Icons.h"
#include "design/Looks.h"
#include "design/SymbolIcons.h"
#include "model/CloudProviderKind.h"
#include "model/CloudRoot.h"

namespace qv {
namespace {

// Looking up theme icons needs a running GUI application and the installed icon theme, in that
// order. Both are set up once before the first test of the suite, and the icon caches are likewise
// shared by all its tests.
class IconsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestSupport::ensureGuiApplication();
        SymbolIcons::installIconTheme();
    }
};

// Whether `image` has a visible pixel, and every visible pixel has `color`'s RGB.
bool isDrawnIn(const QImage& image, const QColor& color) {
    // Starts false so that a fully transparent image does not count as drawn, although none of its
    // pixels has a wrong colour.
    bool anyVisible = false;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QColor pixel = plain.pixelColor(x, y);
            // Faint edge pixels are skipped because premultiplied storage loses their colour: red
            // 143 at alpha 10 is stored as 6 and reads back as 153. From alpha 128 up the rounding
            // stays within the tolerance of 2 below.
            if (pixel.alpha() < 128) continue;
            anyVisible = true;
            if (std::abs(pixel.red() - color.red()) > 2 || std::abs(pixel.green() - color.green()) > 2 ||
                std::abs(pixel.blue() - color.blue()) > 2) {
                return false;
            }
        }
    }
    return anyVisible;
}

// Symbol names written in the application's QML: `name:`, `symbol:` and `Icons.symbol(` with a
// literal text.
QSet<QString> symbolNamesInQml() {
    QSet<QString> names;
    // Group 1 takes the text after `name:` or `symbol:`, group 2 the argument of `Icons.symbol(`.
    // Only a literal directly after them is found, so a name chosen by an expression, as in
    // `symbol: on ? "a" : "b"`, escapes this scan.
    static const QRegularExpression literal(QString::fromUtf8(
        R"re((?:\bname|\bsymbol)\s*:\s*"([a-z][a-z0-9.]*)"|Icons\.symbol\(\s*"([a-z][a-z0-9.]*)")re"));
    QDirIterator files(QStringLiteral(QV_SOURCE_DIR "/src/app"), {QStringLiteral("*.qml")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            // Only one of the two alternatives matches at a time, and the group of the other is
            // empty.
            names.insert(found.captured(1).isEmpty() ? found.captured(2) : found.captured(1));
        }
    }
    return names;
}

TEST_F(IconsTest, EverySymbolOfTheTableResolvesToAThemeIcon) {
    const QStringList names = SymbolIcons::names();
    // Guards the loop below, which would pass without checking anything if the table were empty.
    EXPECT_GE(names.size(), 30);
    for (const QString& name : names) {
        const QImage image = SymbolIcons::render(name, QSize(24, 24), QColor(0x8F, 0xA5, 0xFF));
        EXPECT_FALSE(image.isNull()) << name.toStdString() << " -> "
                                     << SymbolIcons::themeIconName(name).toStdString();
        // An image that is not null may still be blank or keep the theme's own colour, so its
        // pixels are checked too.
        EXPECT_TRUE(isDrawnIn(image, QColor(0x8F, 0xA5, 0xFF))) << name.toStdString();
    }
    EXPECT_TRUE(SymbolIcons::render("no.such.symbol", QSize(24, 24), Qt::red).isNull());
    EXPECT_EQ(Icons::symbolNames(), names);
}

TEST_F(IconsTest, EverySymbolTheViewsNameIsInTheTable) {
    const QStringList names = SymbolIcons::names();
    const QSet<QString> table(names.cbegin(), names.cend());
    QSet<QString> used = symbolNamesInQml();
    // Should the pattern or the source folder stop matching, the scan would return nothing and the
    // loop at the end would pass; this known name catches that.
    EXPECT_TRUE(used.contains("arrow.up.forward"));  // the scan does find names
    // These symbols, the cloud places' and the brand's fallback are chosen in C++, so the scan of
    // the QML cannot see them and they are added by hand.
    for (const char* tone : {"amber", "red", "green"}) {
        used.insert(Looks::tone(Palette::dusk(), tone).symbol);
    }
    for (const CloudProviderKind kind : allCloudProviderKinds) {
        // Only the pointer is handed over, so the raw value's text must end in a null character.
        used.insert(Icons::placeSymbol(QString::fromLatin1(rawValue(kind).data())));
    }
    used.insert(Icons::brandFallbackSymbol());
    for (const QString& name : used) {
        EXPECT_TRUE(table.contains(name)) << name.toStdString() << " is not in the icon table";
    }
}

// Pixels 0 and 3 are clear, 1 is opaque in a colour of its own and 2 is half-clear black. After
// tinting the alpha of each is kept, and nothing of the old colours shows.
TEST_F(IconsTest, TintKeepsCoverageAndTakesTheColour) {
    QImage shape(4, 1, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    shape.setPixelColor(1, 0, QColor(10, 20, 30, 255));
    shape.setPixelColor(2, 0, QColor(0, 0, 0, 128));
    const QImage tinted = SymbolIcons::tinted(shape, QColor(255, 0, 0, 255))
                              .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(tinted.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(tinted.pixelColor(1, 0), QColor(255, 0, 0, 255));
    // One step of tolerance allows for rounding between the premultiplied and the plain format.
    EXPECT_NEAR(tinted.pixelColor(2, 0).alpha(), 128, 1);
    EXPECT_EQ(tinted.pixelColor(2, 0).red(), 255);
}

// The cache keeps its entry when a folder vanishes, so each look-up has to check the disk first;
// otherwise a drive that was removed would still show its icon.
TEST_F(IconsTest, FolderIconsCheckExistenceBeforeTheCache) {
    TestSupport::TempTree tree;
    const QString drive = QString::fromStdString(tree.folder("Drive"));
    // The cache is shared by the whole process and may already hold entries from other tests, so
    // only the growth is compared.
    const int before = IconCache::cachedFolderCount();
    EXPECT_FALSE(IconCache::folderIcon(drive).isEmpty());
    EXPECT_EQ(IconCache::cachedFolderCount(), before + 1);
    EXPECT_FALSE(Icons::folderIcon(drive).isEmpty());

    // The drive goes away: no icon, although the cache still holds one.
    std::filesystem::remove_all(drive.toStdString());
    EXPECT_TRUE(IconCache::folderIcon(drive).isEmpty());
    EXPECT_TRUE(Icons::folderIcon(drive).isEmpty());

    // A path that never existed is not cached.
    EXPECT_TRUE(IconCache::folderIcon(drive + "/Never").isEmpty());
    // Still one entry more than at the start: the vanished drive has kept its own, and the path
    // that never existed has added none.
    EXPECT_EQ(IconCache::cachedFolderCount(), before + 1);

    // Back again: its icon is shown at the next look-up.
    tree.folder("Drive");
    EXPECT_FALSE(IconCache::folderIcon(drive).isEmpty());
    EXPECT_TRUE(IconCache::folderIcon(QString()).isEmpty());
}

// Neither path exists, so the icon comes from the extension alone. "PDF" and "pdf" share one
// entry, which is why the count grows by one and not two; this needs a cache that holds no pdf
// entry yet.
TEST_F(IconsTest, TypeIconsAreKeyedByTheLowerCasedExtension) {
    const int before = IconCache::cachedTypeCount();
    const QString upper = IconCache::typeIcon("/nowhere/Invoice.PDF");
    const QString lower = IconCache::typeIcon("/elsewhere/receipt.pdf");
    EXPECT_FALSE(upper.isEmpty());
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(IconCache::cachedTypeCount(), before + 1);

    // No extension: the file's own icon when it exists (not cached), else none.
    TestSupport::TempTree tree;
    const QString plain = QString::fromStdString(tree.file("README", "just words\n"));
    EXPECT_FALSE(IconCache::typeIcon(plain).isEmpty());
    EXPECT_TRUE(IconCache::typeIcon(QString::fromStdString(tree.path("GONE"))).isEmpty());
    // Files without an extension have no shared key, so neither look-up has added an entry.
    EXPECT_EQ(IconCache::cachedTypeCount(), before + 1);
    EXPECT_TRUE(Icons::typeIcon(QString()).isEmpty());
}

TEST_F(IconsTest, BrandMarkDrawsInItsColourOrFallsBack) {
    const QString shipped = QString::fromLatin1(BrandMarks::resourcePath);
    ASSERT_TRUE(BrandMarks::available(shipped));
    const QImage mark = BrandMarks::render(shipped, QSize(771, 905), QColor(0x19, 0x17, 0x33));
    ASSERT_EQ(mark.size(), QSize(771, 905));
    EXPECT_TRUE(isDrawnIn(mark, QColor(0x19, 0x17, 0x33)));
    // The aspect is width over height: 771 / 905 is about 0.852, which at a height of 19 gives a
    // width of about 16.187.
    EXPECT_NEAR(Icons::brandAspect() * 19, 16.19, 0.01);

    const Icons withMark(shipped);
    EXPECT_TRUE(withMark.hasBrandMark());
    EXPECT_FALSE(withMark.brandMark(Qt::white).isEmpty());

    // A missing resource is no error: the mark comes back empty, and hasBrandMark() tells the
    // caller to use the fallback symbol.
    const Icons withoutMark(QStringLiteral(":/no/such/WendixMarkTemplate.svg"));
    EXPECT_FALSE(withoutMark.hasBrandMark());
    EXPECT_TRUE(withoutMark.brandMark(Qt::white).isEmpty());
    EXPECT_EQ(Icons::brandFallbackSymbol(), "tray.full.fill");
    EXPECT_TRUE(BrandMarks::render(":/no/such.svg", QSize(10, 10), Qt::white).isNull());
}

TEST_F(IconsTest, FoldersInCloudPlacesTakeThePlaceIcon) {
    // The order matters: the Dropbox root stands before the Google Drive root nested in it, so a
    // path inside both tells a first-match search from a longest-match one.
    const std::vector<CloudRoot> roots{
        CloudRoot::make(CloudProviderKind::local, {}, "/home/a/Documents"),
        CloudRoot::make(CloudProviderKind::dropbox, {}, "/home/a/Dropbox"),
        CloudRoot::make(CloudProviderKind::googleDrive, {}, "/home/a/Dropbox/Nested"),
    };
    const CloudPlace dropbox{true, "dropbox", "/home/a/Dropbox"};
    EXPECT_EQ(CloudPlace::of("/home/a/Dropbox/Taxes", roots), dropbox);
    EXPECT_EQ(CloudPlace::of("/home/a/Dropbox", roots), dropbox);
    EXPECT_EQ(CloudPlace::of("/home/a/Dropbox/Nested/x", roots), dropbox);  // first, not longest
    EXPECT_FALSE(CloudPlace::of("/home/a/Documents/Taxes", roots).found);  // local never matches
    // The root has to match up to the end of a path component; a plain prefix comparison would
    // take "DropboxOld" for a folder in "Dropbox".
    EXPECT_FALSE(CloudPlace::of("/home/a/DropboxOld/x", roots).found);
    EXPECT_FALSE(CloudPlace::of("/home/a/Dropbox/x", {}).found);

    EXPECT_EQ(Icons::placeSymbol("dropbox"), "shippingbox");
    EXPECT_EQ(Icons::placeSymbol("local"), "folder");
    EXPECT_EQ(Icons::placeSymbolColor(Palette::light(), "local"), Palette::light().inkFaint);
    // A cloud place is drawn in the accent colour, a local folder in the faintest ink.
    EXPECT_EQ(Icons::placeSymbolColor(Palette::light(), "oneDrive"), Palette::light().accent);
}

}  // namespace
}  // namespace qv

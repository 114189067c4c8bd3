// The font system the program starts with: only the faces it draws with, from the folders
// of its two fonts, and none of the system's configuration files. When this quietly stops
// holding, nothing looks different; the program just works through every font on the
// system again at its first text.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <cstdlib>
#include <set>
#include <string>


namespace {

// The few fontconfig calls the check needs, from the copy Qt has loaded.
struct FontConfig {
    FontConfig() {
        handle = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (!handle) return;
        current = reinterpret_cast<void* (*)()>(dlsym(handle, "FcConfigGetCurrent"));
        fontDirs = reinterpret_cast<void* (*)(void*)>(dlsym(handle, "FcConfigGetFontDirs"));
        configFiles = reinterpret_cast<void* (*)(void*)>(dlsym(handle, "FcConfigGetConfigFiles"));
        next = reinterpret_cast<const char* (*)(void*)>(dlsym(handle, "FcStrListNext"));
        done = reinterpret_cast<void (*)(void*)>(dlsym(handle, "FcStrListDone"));
    }
    ~FontConfig() {
        if (handle) dlclose(handle);
    }
    bool Usable() const { return handle && current && fontDirs && configFiles && next && done; }

    std::set<std::string> List(void* (*which)(void*)) const {
        std::set<std::string> out;
        void* list = which(current());
        if (!list) return out;
        while (const char* s = next(list)) out.insert(s);
        done(list);
        return out;
    }

    void* handle = nullptr;
    void* (*current)() = nullptr;
    void* (*fontDirs)(void*) = nullptr;
    void* (*configFiles)(void*) = nullptr;
    const char* (*next)(void*) = nullptr;
    void (*done)(void*) = nullptr;
};

TEST(FontSetup, TheFontSystemKnowsOnlyTheProgramsOwnFaces) {
    if (std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH"))
        GTEST_SKIP() << "fontconfig is pointed at a configuration of the user's own";
    if (!QFile::exists(QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")))
        GTEST_SKIP() << "the Chinese font is not installed where Debian puts it";
    const FontConfig fc;
    ASSERT_TRUE(fc.Usable()) << "Qt's font system is not fontconfig";

    // The Latin folder is named only where DejaVu Sans is installed.
    const bool withLatin = QFile::exists(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    std::set<std::string> expectedDirs = {"/usr/share/fonts/truetype/wqy"};
    if (withLatin) expectedDirs.insert("/usr/share/fonts/truetype/dejavu");
    EXPECT_EQ(fc.List(fc.fontDirs), expectedDirs);
    EXPECT_EQ(fc.List(fc.configFiles), std::set<std::string>{}) << "the system's configuration was read";

    // Of those folders' faces, only the captions' and the dialogs' (the twenty-odd other
    // DejaVu faces are left out).
    std::set<std::string> families;
    for (const QString& family : QFontDatabase::families()) families.insert(family.toStdString());
    // Qt adds its generic names to whatever it finds.
    std::set<std::string> expectedFamilies = {"Monospace", "Sans Serif", "Serif", "WenQuanYi Micro Hei",
                                              "WenQuanYi Micro Hei Mono"};
    if (withLatin) expectedFamilies.insert("DejaVu Sans");
    EXPECT_EQ(families, expectedFamilies);
    if (withLatin && QFile::exists(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))) {
        EXPECT_TRUE(QFontDatabase::styles(QStringLiteral("DejaVu Sans")).contains(QStringLiteral("Bold")));
    }

    // And the full Chinese font is found there.
    QFont caption;
    caption.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
    caption.setPixelSize(12);
    EXPECT_EQ(QFontInfo(caption).family(), QStringLiteral("WenQuanYi Micro Hei"));
}

}  // namespace

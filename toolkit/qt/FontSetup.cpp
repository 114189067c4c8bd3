#include "FontSetup.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QFile>

#include "QtText.h"

// Left to itself, fontconfig reads the system's whole configuration (some forty files)
// and the cache of every font folder the first time the program measures a text, and it
// keeps all of that in memory: the most of what once separated this program's first
// frame from a bare Qt window's, in time and in peak memory. The texts need two fonts.
//
// fontconfig is reached through the copy Qt's own font database has already loaded (looked
// up, not loaded again): the toolkit needs no link of its own against it, and a Qt built
// without fontconfig leaves nothing to pin.

namespace {

const char kChineseFolder[] = "/usr/share/fonts/truetype/wqy";
const char kChineseFile[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char kLatinFolder[] = "/usr/share/fonts/truetype/dejavu";
const char kLatinFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kLatinBoldFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The folders, the caches the system keeps of them (and a per-user one should those be
// missing), only the Latin faces the program draws with (the folder may hold twenty-odd
// DejaVu faces, and each face the font system knows is work at the first text), the
// generic families Qt asks for, and the rendering settings Debian's own configuration gives
// by default. (The Chinese file's second, fixed-pitch face stays: leaving it out takes a
// pattern, and fontconfig does not free the patterns it is given that way.)
QByteArray Configuration(bool withLatin) {
    QByteArray folders = QByteArray("<dir>") + kChineseFolder + "</dir>";
    QByteArray faces;
    if (withLatin) {
        folders += QByteArray("<dir>") + kLatinFolder + "</dir>";
        faces = QByteArray("<selectfont><rejectfont><glob>") + kLatinFolder +
                "/*</glob></rejectfont><acceptfont><glob>" + kLatinFile + "</glob><glob>" + kLatinBoldFile +
                "</glob></acceptfont></selectfont>";
    }
    // The dialogs' texts take the Latin face for Latin and the Chinese one for the rest.
    auto alias = [](const char* generic) {
        return QByteArray("<alias><family>") + generic + "</family><prefer><family>" + kLatinFamily +
               "</family><family>" + kChineseFamily + "</family></prefer></alias>";
    };
    return QByteArray(R"(<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>)") +
           folders + R"(<cachedir>/var/cache/fontconfig</cachedir><cachedir prefix="xdg">fontconfig</cachedir>)" +
           faces + alias("sans-serif") + alias("Sans Serif") + alias("serif") + alias("monospace") +
           R"(<match target="font"><edit name="antialias" mode="assign"><bool>true</bool></edit>)"
           R"(<edit name="hinting" mode="assign"><bool>true</bool></edit>)"
           R"(<edit name="hintstyle" mode="assign"><const>hintslight</const></edit>)"
           R"(<edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit></match></fontconfig>)";
}

// A function of the fontconfig that Qt has loaded, or nullptr.
template <class Function>
Function* Fontconfig(const char* name) {
    void* fontconfig = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!fontconfig) return nullptr;
    void* found = dlsym(fontconfig, name);
    // The library stays loaded: Qt holds it for the whole run.
    dlclose(fontconfig);
    return reinterpret_cast<Function*>(found);
}

}  // namespace

void PinFontFiles() {
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE") || qEnvironmentVariableIsSet("FONTCONFIG_PATH")) return;
    if (!QFile::exists(QString::fromLatin1(kChineseFile))) return;

    const auto create = Fontconfig<void*()>("FcConfigCreate");
    const auto parse = Fontconfig<int(void*, const unsigned char*, int)>("FcConfigParseAndLoadFromMemory");
    const auto build = Fontconfig<int(void*)>("FcConfigBuildFonts");
    const auto setCurrent = Fontconfig<int(void*)>("FcConfigSetCurrent");
    const auto destroy = Fontconfig<void(void*)>("FcConfigDestroy");
    if (!create || !parse || !build || !setCurrent || !destroy) return;

    void* config = create();
    if (!config) return;
    const QByteArray xml = Configuration(QFile::exists(QString::fromLatin1(kLatinFile)));
    // Once current, the configuration stays for the whole run of the program.
    if (parse(config, reinterpret_cast<const unsigned char*>(xml.constData()), 1) && build(config) &&
        setCurrent(config))
        return;
    destroy(config);
}

bool SomeFontDrawsTheTexts() {
    // The fonts fontconfig knows, each with the characters it has a glyph for. (Qt's own
    // list of families cannot tell: it names the generic families even with no font.)
    struct FontSet {
        int count;
        int size;
        void** fonts;
    };
    const auto fontsOf = Fontconfig<FontSet*(void*, int)>("FcConfigGetFonts");
    const auto charactersOf = Fontconfig<int(void*, const char*, int, void**)>("FcPatternGetCharSet");
    const auto has = Fontconfig<int(void*, unsigned)>("FcCharSetHasChar");
    // A Qt that finds its fonts some other way is taken at its word.
    if (!fontsOf || !charactersOf || !has) return true;
    constexpr int kSystemFonts = 0, kApplicationFonts = 1, kMatched = 0;
    // A letter of the messages and the first character of the Add button's caption.
    constexpr unsigned kLatin = 'A', kChinese = 0x65B0;
    for (int which : {kSystemFonts, kApplicationFonts}) {
        const FontSet* set = fontsOf(nullptr, which);
        for (int i = 0; set && i < set->count; ++i) {
            void* characters = nullptr;
            if (charactersOf(set->fonts[i], "charset", 0, &characters) == kMatched &&
                (has(characters, kLatin) || has(characters, kChinese)))
                return true;
        }
    }
    return false;
}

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

}  // namespace

void PinFontFiles() {
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE") || qEnvironmentVariableIsSet("FONTCONFIG_PATH")) return;
    if (!QFile::exists(QString::fromLatin1(kChineseFile))) return;

    void* fontconfig = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!fontconfig) return;
    using Create = void* (*)();
    using ParseFromMemory = int (*)(void*, const unsigned char*, int);
    using WithConfig = int (*)(void*);
    using Destroy = void (*)(void*);
    const auto create = reinterpret_cast<Create>(dlsym(fontconfig, "FcConfigCreate"));
    const auto parse = reinterpret_cast<ParseFromMemory>(dlsym(fontconfig, "FcConfigParseAndLoadFromMemory"));
    const auto build = reinterpret_cast<WithConfig>(dlsym(fontconfig, "FcConfigBuildFonts"));
    const auto setCurrent = reinterpret_cast<WithConfig>(dlsym(fontconfig, "FcConfigSetCurrent"));
    const auto destroy = reinterpret_cast<Destroy>(dlsym(fontconfig, "FcConfigDestroy"));
    // The library stays loaded: Qt holds it for the whole run.
    dlclose(fontconfig);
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

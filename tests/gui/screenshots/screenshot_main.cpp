// Photographs every registered window in both languages over the fixture
// settings beside this file. Run it through scripts/screenshots.sh.

#include "shot_registry.h"

#include "app/app_context.h"
#include "app/settings_loader.h"
#include "gui/util/window_helpers.h"
#include "lang/language_choice.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>

// A function-local static is made on first use, so registrars in other files, run during static
// start-up in any order, always find the list ready.
std::vector<TShot>& RegisteredShots() {
    static std::vector<TShot> shots;
    return shots;
}

TShotRegistrar::TShotRegistrar(const char* name, TShotMaker make) {
    // Shots keep the order in which registrars run; main photographs them in that order.
    RegisteredShots().push_back({QString::fromUtf8(name), std::move(make)});
}

namespace {

// How a picture is taken: the window's own area, or the screen around it
// with the window manager's frame, or the whole screen.
enum class TGrab { Window, Frame, Screen };

// One pass per run: every shot and language is taken the same way.
struct TPass {
    TGrab Grab = TGrab::Window;
    QString Suffix; // "_dark" for the dark palette
};

// A dark desktop theme as many desktops ship one.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230), disabled(120, 120, 120);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.lighter(110));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::LinkVisited, QColor(130, 100, 220));
    // The disabled text roles are set last, for the disabled group only, so greyed text stays
    // readable against the dark window colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QPixmap GrabScreenAround(const QRect& area) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Kept within the primary screen, so a window partly off it yields only the part on screen; an
    // area wholly off it gives an empty rectangle.
    const QRect shot = area.intersected(screen->geometry());
    return screen->grabWindow(0, shot.x(), shot.y(), shot.width(), shot.height());
}

bool PrepareDataFolder(const QString& folder) {
    const QString fixture = QStringLiteral(NORVANE_SHOT_FIXTURE "/Backup.ini");
    const QString target = folder + QStringLiteral("/Backup.ini");
    // A missing fixture is not an error: the context then starts with no settings file. The copy
    // goes into a fresh folder, so no old file is in its way.
    return !QFile::exists(fixture) || QFile::copy(fixture, target);
}

// Every shot and language gets a fresh temporary folder and context, so profiles and entries a
// maker adds never reach the next picture; returns 1 on a failure and 0 on success, which main
// adds up.
int Photograph(const TShot& shot, const QString& language, const QString& outDir, const TPass& pass) {
    QTemporaryDir data;
    if (!data.isValid() || !PrepareDataFolder(data.path())) {
        std::fprintf(stderr, "screenshots: cannot prepare the data folder for %s\n", qPrintable(shot.Name));
        return 1;
    }
    TAppContext context(TAppPaths{data.path() + QLatin1Char('/'), QStringLiteral(NORVANE_SHOT_LANG_FOLDER "/")});
    LoadAllSettings(context);
    QString languageName;
    bool local = false;
    // The passes are named for people; the built-in tables by their short names.
    const QString builtin = language == QLatin1String("Russian") ? QStringLiteral("Rus") : QStringLiteral("Eng");
    // The name and local flag are filled in but not used afterwards; only the context's tables
    // matter here.
    ApplyBuiltinLanguage(context.Language, builtin, languageName, local);
    // The profiles' row texts were made while loading, in the stored language.
    context.RefreshAllProfileTexts();

    TShotEnv env{context, language};
    // The window and the temporary folder both go when this function returns, after the picture is
    // saved.
    std::unique_ptr<QWidget> window = shot.Make(env);
    if (!window) {
        std::fprintf(stderr, "screenshots: %s made no window\n", qPrintable(shot.Name));
        return 1;
    }
    window->show();
    // A window never exposed is only reported; the picture is still taken.
    if (!QTest::qWaitForWindowExposed(window.get()))
        std::fprintf(stderr, "screenshots: %s was never exposed\n", qPrintable(shot.Name));
    // Under a window manager the frame comes a moment later.
    QTest::qWait(pass.Grab == TGrab::Window ? 150 : 700);
    // E.g. "sync_result_idle_English_dark.png" for that shot in the English pass under --dark.
    const QString file = QDir(outDir).filePath(shot.Name + QLatin1Char('_') + language + pass.Suffix +
                                              QStringLiteral(".png"));
    QPixmap picture;
    switch (pass.Grab) {
    case TGrab::Window: picture = window->grab(); break;
    case TGrab::Frame:
        // The frame as the window manager reports it (Qt's own frame
        // geometry may not have caught up yet).
        picture = GrabScreenAround(window->geometry().marginsAdded(FrameMarginsOf(window.get())).adjusted(-12, -12, 12, 12));
        break;
    case TGrab::Screen: picture = GrabScreenAround(QGuiApplication::primaryScreen()->geometry()); break;
    }
    if (!picture.save(file)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("%s\n", qPrintable(file));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("Only pictures whose name contains this (a comma "
                                                             "separates several; name$ is that one alone)."),
                      QStringLiteral("text")});
    parser.addOption({QStringLiteral("frames"), QStringLiteral("Photograph the screen around each window, its "
                                                               "window manager's frame included.")});
    parser.addOption({QStringLiteral("screen"), QStringLiteral("Photograph the whole screen with each window.")});
    parser.addOption({QStringLiteral("dark"), QStringLiteral("Under a dark palette (file names end in _dark).")});
    parser.process(app);
    TPass pass;
    if (parser.isSet(QStringLiteral("frames")))
        pass.Grab = TGrab::Frame;
    // Checked after --frames, so with both options the whole screen is taken.
    if (parser.isSet(QStringLiteral("screen")))
        pass.Grab = TGrab::Screen;
    if (parser.isSet(QStringLiteral("dark"))) {
        // Fusion draws from the palette, so the dark colours show up in full.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(DarkPalette());
        pass.Suffix = QStringLiteral("_dark");
    }
    // As in the program: every window inside the free area of its screen.
    app.installEventFilter(new TWorkAreaGuard(&app));
    // Empty parts are dropped, so "a,,b" is two filters and an empty --only is no filter at all.
    const QStringList only = parser.value(QStringLiteral("only")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString outDir = parser.isSet(QStringLiteral("out")) ? parser.value(QStringLiteral("out"))
                                                               : QStringLiteral("screenshots");
    QDir().mkpath(outDir);

    int failures = 0;
    for (const TShot& shot : RegisteredShots()) {
        if (!only.isEmpty() &&
            std::none_of(only.begin(), only.end(), [&shot](const QString& part) {
                // "name$" is that picture alone.
                return part.endsWith(QLatin1Char('$')) ? shot.Name == part.chopped(1) : shot.Name.contains(part);
            }))
            continue;
        // Each shot is taken twice, once per language, and each failed picture counts once.
        for (const QString& language : {QStringLiteral("English"), QStringLiteral("Russian")})
            failures += Photograph(shot, language, outDir, pass);
    }
    // Exit code 1 as soon as any picture failed, 0 only when all were written.
    return failures == 0 ? 0 : 1;
}

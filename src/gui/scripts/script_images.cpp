/*
 * Maps action kinds to picture names and loads those pictures from the script image resource,
 * registering the resource before the first load. ScriptActionImage goes through the name, so a
 * kind without a picture yields a null icon without any load.
 */
#include "gui/scripts/script_images.h"

#include "gui/images/program_images.h"

#include <mutex>

// A static library drops a resource nobody references, so the first use
// registers it explicitly.
static void EnsureScriptImagesResource() {
    // std::call_once runs the registration at most once per process, also when the first calls
    // come at the same time.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(script_images); });
}

QIcon ScriptImage(const QString& name) {
    EnsureScriptImagesResource();
    return ProgramSvgIcon(QStringLiteral("script/") + name);
}

QString ScriptActionImageName(TActionType type) {
    switch (type) {
    case TActionType::taPause: return QStringLiteral("pause");
    case TActionType::taExecute: return QStringLiteral("execute");
    case TActionType::taEmptyRecycleBin: return QStringLiteral("empty_trash");
    case TActionType::taDeleteFile: return QStringLiteral("remove_file");
    case TActionType::taDeleteFolder: return QStringLiteral("remove_folder");
    // Both break kinds share the stop picture.
    case TActionType::taBreakScript:
    case TActionType::taBreakTask: return QStringLiteral("stop");
    case TActionType::taIfFileExists:
    case TActionType::taIfDriveExists:
    case TActionType::taIfFolderExists:
    case TActionType::taIfAppRunning:
    case TActionType::taIfProcessRunning: return QStringLiteral("condition");
    // taBlank falls through to the empty name, which ScriptActionImage turns into a null icon.
    case TActionType::taBlank: break;
    }
    return {};
}

QIcon ScriptActionImage(TActionType type) {
    const QString name = ScriptActionImageName(type);
    return name.isEmpty() ? QIcon() : ScriptImage(name);
}

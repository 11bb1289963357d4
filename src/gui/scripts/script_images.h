#pragma once

#include "scripts/script_list.h"

#include <QIcon>
#include <QString>

// The pictures of the script editor's rows, drawn for it (SVG).

// By file name under :/images/script ("pause", "add"); null for an unknown
// name. Each call renders the picture: keep what is drawn often.
QIcon ScriptImage(const QString& name);
// The name of the picture of an action's kind; empty for taBlank.
QString ScriptActionImageName(TActionType type);
// The picture of an action's kind.
QIcon ScriptActionImage(TActionType type);

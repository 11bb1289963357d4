// Pictures of the Restore window: the versions of an archive backup with the
// newest version's tree, and a search across the versions. The archives are
// made for the pictures with Python's zipfile in a folder of their own.

#include "shot_registry.h"

#include "app/app_context.h"
#include "gui/restore/restore_window.h"
#include "profiles/backup_profile.h"
#include "util/date_time.h"
#include "zip/zip_task.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString kMail = QStringLiteral("ZIP202612011200000004");

// Three versions of a mail archive, made once per run of the tool; the
// profile of each picture's context gets them as its kept versions.
void GiveVersions(TAppContext& context) {
    static QTemporaryDir folder;
    TLumo_Zip* zip = context.FindProfileByUID(kMail) ? context.FindProfileByUID(kMail)->Zip() : nullptr;
    if (!zip || !zip->FileVersionList().empty())
        return;
    TZip_Settings s = zip->GetSettings();
    s.nSetFileVerList = true;
    for (int day = 1; day <= 3; ++day) {
        const QString path = folder.filePath(QStringLiteral("Mail backup[%1].zip").arg(day));
        s.nFileVersionList.push_back({FromQDateTime(QDateTime(QDate(2026, 12, day), QTime(18, 30))), path});
        if (QFile::exists(path))
            continue;
        QProcess python;
        python.start("python3", {"-c",
                                 "import sys, zipfile\n"
                                 "day = int(sys.argv[2])\n"
                                 "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                 "names = ['Inbox/2026-11 invoices.mbox', 'Inbox/Family.mbox', 'Sent/Sent items.mbox',\n"
                                 "         'Archive/2025.mbox', 'Archive/2024.mbox', 'Templates/Signature.html',\n"
                                 "         'address book.vcf', 'filters.xml']\n"
                                 "for i, name in enumerate(names):\n"
                                 "    z.writestr(zipfile.ZipInfo(name, (2026, 12, day, 18, 30, 0)), 'x' * (1000 * (i + 1) + day * (i % 3)))\n",
                                 path, QString::number(day)});
        python.waitForFinished(30000);
    }
    zip->ApplyNewSettings(s, false);
}

std::unique_ptr<QWidget> RestoreWindow(TShotEnv& env, const QString& search) {
    GiveVersions(env.Context);
    auto window = std::make_unique<TfrmRestore>(env.Context, kMail);
    window->resize(980, 560);
    if (!search.isEmpty()) {
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("edSearch"));
        QTest::keyClicks(field, search);
        QTest::qWait(400);
    }
    return window;
}

const TShotRegistrar kRestore("restore_window", [](TShotEnv& env) { return RestoreWindow(env, {}); });
const TShotRegistrar kRestoreSearch("restore_window_search",
                                    [](TShotEnv& env) { return RestoreWindow(env, QStringLiteral("*.mbox")); });

} // namespace

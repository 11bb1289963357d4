// Every page of the profile editor, in both languages, at the window's first
// size: each wrapped note is as tall as its text needs and every field ends
// inside the window, so a longer text or another language scrolls the page
// instead of cutting lines or fields off.

#include "editor_test_support.h"

#include "gui/profiles/profile_editor.h"
#include "lang/builtin_tables.h"
#include "zip/zip_task.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What does not fit on the page shown now, one line per fault.
QStringList CutOff(QWidget& window) {
    QStringList faults;
    const int right = window.width();
    for (QWidget* field : window.findChildren<QWidget*>()) {
        if (!field->isVisible() || qobject_cast<QScrollArea*>(field))
            continue;
        const int fieldRight = field->mapTo(&window, QPoint(field->width(), 0)).x();
        if (fieldRight > right + 1)
            faults << QStringLiteral("%1 ends at %2 of %3").arg(field->objectName()).arg(fieldRight).arg(right);
        auto* label = qobject_cast<QLabel*>(field);
        // Two pixels of slack: a grid shares its rows' heights for a width only
        // approximately, and a line lacks a pixel of leading at most.
        if (label && label->wordWrap() && label->height() + 2 < label->heightForWidth(label->width()))
            faults << QStringLiteral("'%1' is %2 high of %3")
                          .arg(label->text().left(40))
                          .arg(label->height())
                          .arg(label->heightForWidth(label->width()));
    }
    return faults;
}

struct TLayoutCase {
    const char* name;
    TBackupClass kind;
    const char* folder; // for the archive kinds: an s3:// folder shows the most fields
};

class ProfileEditorLayout : public ::testing::TestWithParam<TLayoutCase> {};

} // namespace

TEST_P(ProfileEditorLayout, EveryPageShowsItsTextsWholeInBothLanguages) {
    const TLayoutCase c = GetParam();
    EditorFixture f;
    TfrmProfile window(*f.context);
    QString uid;
    if (c.kind == TBackupClass::bcZip) {
        TLumo_Zip& zip = TLumo_Zip::Create(*f.context, QString());
        TZip_Settings s;
        s.nTitle = QStringLiteral("Mail archive, off-site");
        s.nFilename = QStringLiteral("mail.zip");
        s.nFolder = QString::fromLatin1(c.folder);
        s.nValueList = {QStringLiteral("1"), f.box.file(QStringLiteral("src/"))};
        zip.ApplyNewSettings(s, false);
        uid = zip.UID();
    }
    ASSERT_TRUE(window.SetProfile(uid, c.kind));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* items = window.findChild<QListWidget*>(QStringLiteral("lstItems"));
    for (const bool russian : {false, true}) {
        if (russian) {
            SetBuiltinRussian(f.context->Language, f.context->Options.Language, f.context->Options.LanguageLocal);
            window.SetLanguageToForm();
        }
        for (int row = 0; row < items->count(); ++row) {
            items->setCurrentRow(row);
            QTest::qWait(20);
            const QStringList faults = CutOff(window);
            EXPECT_TRUE(faults.isEmpty()) << (russian ? "Russian, page " : "English, page ") << row << ":\n"
                                          << faults.join(QLatin1Char('\n')).toStdString();
        }
    }
    window.reject();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProfileEditorLayout,
                         ::testing::Values(TLayoutCase{"Sync", TBackupClass::bcSync, ""},
                                           TLayoutCase{"ZipOnS3", TBackupClass::bcZip, "s3://anna-backups/mail/"},
                                           TLayoutCase{"FolderZip", TBackupClass::bcFolderZip, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

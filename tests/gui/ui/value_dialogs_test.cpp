// The value dialogs, filled in and confirmed as a person would, with the
// system pickers, the volumes and the clipboard replaced by the test.

#include "dialog_driver.h"

#include "gui/notify/notifications.h"
#include "gui/ui/dialog_frame.h"
#include "gui/ui/dialog_settings.h"
#include "gui/ui/standard_dialogs.h"
#include "gui/util/pickers.h"
#include "gui/util/window_helpers.h"
#include "lang/builtin_tables.h"
#include "lang/language.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ValueDialogs : public ::testing::Test {
protected:
    // Installs the built-in English texts and points the dialogs' clipboard and drive hooks at
    // fClipboard and fDrives, so each test fills those fields before opening a dialog and the
    // dialog reads them when it asks.
    ValueDialogs() {
        SetBuiltinEnglishLibrary(fLanguage);
        fSettings.pClipboardText = [this] { return fClipboard; };
        fSettings.pPresentDrives = [this] { return fDrives; };
    }
    // Hides any warning popups and runs pending deferred deletions, so widgets and notifications
    // left by one test are gone before the next test searches with findChild or counts Warnings.
    ~ValueDialogs() override {
        HideAllNotifies();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Creates an empty file in the temporary folder: opening it write-only creates it, and the
    // QFile closes it at the end of scope, so the returned path names a file that exists.
    QString MakeFile(const QString& name) {
        const QString path = fTemp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // The warnings shown so far, as "title: text".
    QStringList Warnings() const {
        // Reads fPopups' list on each call, so the result grows over a test; comparing it whole
        // checks both the text and that no other warning appeared.
        QStringList shown;
        for (const TNotification* note : fPopups.NotificationList)
            shown << note->Title + QStringLiteral(": ") + note->Text;
        return shown;
    }

    // Returns the first line edit under the dialog, which these tests use as the dialog's value
    // field.
    static QLineEdit* Field(QDialog& dialog) { return dialog.findChild<QLineEdit*>(); }

    // fLanguage comes before fUseLanguage and fSettings before fUseSettings, so each scoped object
    // is built after, and destroyed before, the object it makes current.
    TLanguage fLanguage;
    TScopedCurrentLanguage fUseLanguage{fLanguage};
    tfm_Settings fSettings;
    TScopedDialogSettings fUseSettings{fSettings};
    // A fixed 1920 by 1040 work area for each test, which the size and position checks below are
    // written against.
    TScopedWorkArea fArea{QRect(0, 0, 1920, 1040)};
    TLumoNotificationSettings fPopups;
    QTemporaryDir fTemp;
    QString fPickerStart;
    QStringList fPickerFilters;
    QString fPickerAnswer;
    // Every picker the dialogs open is answered here instead of by a person.
    TScopedPickerAnswers fPickers{[this](const TPickerRequest& request) {
        // Keeps what the last picker was asked, so a test can check the start path and filters
        // after triggering a field's button.
        fPickerStart = request.StartPath;
        fPickerFilters = request.FilterLines;
        // An empty fPickerAnswer gives an empty list, the same as a picker the person cancelled.
        return fPickerAnswer.isEmpty() ? QStringList{} : QStringList{fPickerAnswer};
    }};
    QString fClipboard;
    QList<TDriveItem> fDrives;
};

} // namespace

TEST_F(ValueDialogs, FileDialogRefusesAMissingFileAndAcceptsAnExistingOne) {
    const QString existing = MakeFile(QStringLiteral("report.txt"));
    const QString missing = fTemp.filePath(QStringLiteral("gone.txt"));
    bool stayedOpen = false;
    // The callback runs while the next modal dialog is open; the ChooseFileDialog call further
    // down opens that dialog, and its result is read only after the callback's second Apply has
    // closed it.
    WhenModalOpens([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose file"));
        EXPECT_EQ(dialog.size(), QSize(460, 160));
        EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("File:"));
        QLineEdit* field = Field(dialog);
        EXPECT_EQ(field->text(), missing);
        // Being read-only, the path can change only through the field's button, which the test
        // triggers further down.
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(field->geometry().topLeft(), QPoint(16, 32));
        // Expected layout: Apply at 460 - 241 = 219 and Cancel at 460 - 126 = 334, so Cancel sits
        // 115 pixels right of Apply, the same step the text dialog uses.
        EXPECT_EQ(ButtonWithText(dialog, QStringLiteral("Apply"))->x(), 460 - 241);
        EXPECT_EQ(ButtonWithText(dialog, QStringLiteral("Cancel"))->x(), 460 - 126);
        // The first Apply, with the missing path, must leave the dialog open and raise exactly one
        // warning; stayedOpen is taken now because the second Apply closes the dialog.
        Click(ButtonWithText(dialog, QStringLiteral("Apply")));
        stayedOpen = dialog.isVisible();
        EXPECT_EQ(Warnings(), QStringList{QStringLiteral("Warning: Invalid file path specified.")});
        // The field's button asks the picker, which starts at the field's text.
        fPickerAnswer = existing;
        EditFieldButton(field)->trigger();
        EXPECT_EQ(fPickerStart, missing);
        EXPECT_EQ(field->text(), existing);
        Click(ButtonWithText(dialog, QStringLiteral("Apply")));
    });
    // The dialog starts with the missing path, so the first Apply is refused and only the picked
    // file comes back.
    const auto result = ChooseFileDialog(missing);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(result->FValueIsSet);
    EXPECT_EQ(result->FValueString, existing);
}

// Each case opens a file dialog, triggers its browse button with no picker answer, then cancels,
// so only the filter lines handed to the picker are compared.
TEST_F(ValueDialogs, FileDialogOffersTheFiltersOfItsSet) {
    struct Case {
        std::function<std::unique_ptr<tfm_Result>()> open;
        QStringList filters;
    };
    // An empty type set falls back to the all-files line, the bool overload with true gives the
    // application line, and with both types the application line comes first even though
    // fd_AllFiles is listed first.
    const Case cases[] = {
        {[] { return ChooseFileDialog(QString()); }, {"All files|*.*"}},
        {[] { return ChooseFileDialogEx("Program", "Program:", QString(), {tFileDialog_Type::fd_Application}); },
         {"Application|*.exe; *.com"}},
        {[] {
             return ChooseFileDialogEx("Any", "Any:", QString(),
                                       {tFileDialog_Type::fd_AllFiles, tFileDialog_Type::fd_Application});
         },
         {"Application|*.exe; *.com", "All files|*.*"}},
        {[] { return ChooseFileDialogEx("Empty", "Empty:", QString(), TFileDialogTypes{}); }, {"All files|*.*"}},
        {[] { return ChooseFileDialogEx("Old", "Old:", QString(), true); }, {"Application|*.exe; *.com"}},
    };
    for (const Case& c : cases) {
        // Cleared per case, so a picker that was never asked shows up as an empty list rather than
        // the previous case's filters.
        fPickerFilters.clear();
        WhenModalOpens([](QDialog& dialog) {
            EditFieldButton(Field(dialog))->trigger();
            Click(ButtonWithText(dialog, QStringLiteral("Cancel")));
        });
        const auto result = c.open();
        // Cancel after browsing gives no value, since the picker returned nothing and Apply was
        // never pressed.
        EXPECT_FALSE(result->FValueIsSet);
        EXPECT_EQ(fPickerFilters, c.filters);
    }
}

TEST_F(ValueDialogs, FileDialogExShowsItsOwnCaptionAndLabelAndAnEmptyPathIsRefused) {
    WhenModalOpens([this](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Program to start"));
        EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("Program:"));
        // An empty starting path is refused on Apply like a missing file, with a single warning.
        Click(ButtonWithText(dialog, QStringLiteral("Apply")));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Warnings().size(), 1);
        // Closing the window, with neither Apply nor Cancel, also gives a result with no value and
        // an empty string.
        dialog.close();
    });
    const auto result = ChooseFileDialogEx(QStringLiteral("Program to start"), QStringLiteral("Program:"), QString(),
                                           {tFileDialog_Type::fd_Application});
    EXPECT_FALSE(result->FValueIsSet);
    EXPECT_TRUE(result->FValueString.isEmpty());
}

TEST_F(ValueDialogs, FolderDialogEndsTheFolderWithTheSeparatorAndRefusesAMissingOne) {
    const QString folder = fTemp.path(); // no trailing separator
    WhenModalOpens([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose folder"));
        EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("Folder:"));
        Click(ButtonWithText(dialog, QStringLiteral("Apply")));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Warnings(), QStringList{QStringLiteral("Warning: Invalid folder path specified.")});
        // The picker answers the folder without a trailing separator; the field must show it with
        // '/' appended.
        fPickerAnswer = folder;
        EditFieldButton(Field(dialog))->trigger();
        EXPECT_EQ(Field(dialog)->text(), folder + QLatin1Char('/'));
        Click(ButtonWithText(dialog, QStringLiteral("Apply")));
    });
    // Starts at a subfolder that does not exist, so the first Apply is refused.
    const auto result = ChooseFolderDialog(folder + QStringLiteral("/missing/"));
    ASSERT_TRUE(result->FValueIsSet);
    EXPECT_EQ(result->FValueString, folder + QLatin1Char('/'));

    // A folder typed in by the caller without separator comes back with one.
    WhenModalOpens([](QDialog& dialog) { Click(ButtonWithText(dialog, QStringLiteral("Apply"))); });
    EXPECT_EQ(ChooseFolderDialog(folder)->FValueString, folder + QLatin1Char('/'));
}

TEST_F(ValueDialogs, DriveDialogListsPresentDrivesAndPreselects) {
    // Two drives, the second with an empty label, which the list must show as "[No data]".
    fDrives = {{QStringLiteral("C:\\"), QStringLiteral("System")}, {QStringLiteral("E:\\"), QString()}};
    struct Case {
        std::function<std::unique_ptr<tfm_Result>()> open;
        int selected;
        QChar letter;
    };
    // A null char or a letter that is not present ('X') selects the first entry, lower-case 'e'
    // still matches "E:\\", and the root-path variant selects the same drive as its letter.
    const Case cases[] = {
        {[] { return ChooseDriveDialog(QChar(0)); }, 0, 'C'},
        {[] { return ChooseDriveDialog(QChar('E')); }, 1, 'E'},
        {[] { return ChooseDriveDialog(QChar('e')); }, 1, 'E'},
        {[] { return ChooseDriveDialog(QChar('X')); }, 0, 'C'},
        {[] { return ChooseDriveRootDialog(QStringLiteral("E:\\")); }, 1, 'E'},
    };
    for (const Case& c : cases) {
        WhenModalOpens([&c](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose disk"));
            auto* list = dialog.findChild<QComboBox*>();
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->itemText(0), QStringLiteral("C:\\ [System]"));
            EXPECT_EQ(list->itemText(1), QStringLiteral("E:\\ [No data]"));
            EXPECT_EQ(list->currentIndex(), c.selected);
            auto* label = dialog.findChild<QLabel*>();
            EXPECT_EQ(label->text(), QStringLiteral("Disk:"));
            // geometry().right() is the label's last pixel column, so +1 is the first column after
            // it and the list starts 16 further; a label ending at 60 puts the list at 77.
            EXPECT_EQ(list->x(), label->geometry().right() + 1 + 16);
            Click(ButtonWithText(dialog, QStringLiteral("Apply")));
        });
        const auto result = c.open();
        ASSERT_TRUE(result->FValueIsSet);
        // The result carries both the letter and the root made of letter, colon and backslash,
        // e.g. 'E' and "E:\\".
        EXPECT_EQ(result->FValueChar, c.letter);
        EXPECT_EQ(result->FValueString, QString(c.letter) + QStringLiteral(":\\"));
    }
}

TEST_F(ValueDialogs, DriveDialogWithoutDrivesClosesWithoutValue) {
    WhenModalOpens([](QDialog& dialog) {
        // fDrives stays empty in this test, so the list has no entries and Apply has nothing to
        // return.
        EXPECT_EQ(dialog.findChild<QComboBox*>()->count(), 0);
        Click(ButtonWithText(dialog, QStringLiteral("Apply")));
    });
    const auto result = ChooseDriveDialog(QChar('C'));
    EXPECT_FALSE(result->FValueIsSet);
    EXPECT_TRUE(result->FValueChar.isNull());
}

TEST_F(ValueDialogs, NumberDialogBringsTypedValuesIntoTheLimits) {
    struct Case {
        QString typed;
        int result;
    };
    // Limits 5 to 100, start 20: "500" is cut to 100, an empty field and "-7" both end at the
    // minimum 5, and in "2x0" the x is refused so 20 is entered.
    const Case cases[] = {{"500", 100}, {"42", 42}, {"", 5}, {"-7", 5}, {"2x0", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        WhenModalOpens([&c](QDialog& dialog) {
            auto* field = dialog.findChild<QSpinBox*>();
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(dialog.focusWidget(), field);
            EXPECT_EQ(field->width(), 120);
            auto* label = dialog.findChild<QLabel*>();
            EXPECT_EQ(label->text(), QStringLiteral("Minutes:"));
            EXPECT_EQ(field->x(), label->geometry().right() + 1 + 16);
            // Selecting all and pressing Delete empties the spin box, so the typed text replaces
            // the start value instead of joining it.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, c.typed); // letters are refused as they are typed
            // Enter moves on to Apply, Apply confirms.
            QTest::keyClick(field, Qt::Key_Return);
            QPushButton* apply = ButtonWithText(dialog, QStringLiteral("Apply"));
            EXPECT_EQ(dialog.focusWidget(), apply);
            EXPECT_TRUE(dialog.isVisible());
            Click(apply);
        });
        const auto result = AskIntegerDialog(QStringLiteral("Pause"), QStringLiteral("Minutes:"), 20, 5, 100);
        ASSERT_TRUE(result->FValueIsSet);
        EXPECT_EQ(result->FValueInteger, c.result);
    }
}

TEST_F(ValueDialogs, NumberDialogEscapeGivesNoValue) {
    WhenModalOpens([](QDialog& dialog) { QTest::keyClick(dialog.findChild<QSpinBox*>(), Qt::Key_Escape); });
    const auto result = AskIntegerDialog(QStringLiteral("Pause"), QStringLiteral("Minutes:"), 20, 5, 100);
    EXPECT_FALSE(result->FValueIsSet);
    // Escape leaves FValueIsSet false and FValueInteger at -1, not at the start value 20.
    EXPECT_EQ(result->FValueInteger, -1);
}

TEST_F(ValueDialogs, TextDialogRefusesBlankTextAndKeepsTheBlanksAroundARealOne) {
    WhenModalOpens([](QDialog& dialog) {
        EXPECT_EQ(dialog.size(), QSize(420, 175));
        QLineEdit* field = Field(dialog);
        EXPECT_EQ(dialog.focusWidget(), field);
        EXPECT_EQ(field->geometry().topLeft(), QPoint(16, 38));
        EXPECT_EQ(field->width(), 376);
        QPushButton* apply = ButtonWithText(dialog, QStringLiteral("Apply"));
        // Here Apply is left-aligned at 16 and Cancel 115 pixels to its right, at 131.
        EXPECT_EQ(apply->x(), 16);
        EXPECT_EQ(ButtonWithText(dialog, QStringLiteral("Cancel"))->x(), 16 + 115);
        // Removes the start text "Old" so the field holds only what is typed.
        field->clear();
        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(dialog.focusWidget(), field); // Enter does not move on from blanks
        // Apply on blank text is refused as well, and focus stays in the field.
        Click(apply);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), field);
        // Typed after the three blanks, giving "   Home "; the returned value keeps both the
        // leading and the trailing blanks.
        QTest::keyClicks(field, QStringLiteral("Home "));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(dialog.focusWidget(), apply);
        Click(apply);
    });
    const auto result = AskTextDialog(QStringLiteral("Title"), QStringLiteral("Profile title:"),
                                      QStringLiteral("Old"), 50);
    ASSERT_TRUE(result->FValueIsSet);
    EXPECT_EQ(result->FValueString, QStringLiteral("   Home "));
}

TEST_F(ValueDialogs, TextDialogPastesTheClipboardCutToTheMaximumLength) {
    // Sixteen characters, six more than the maximum length of 10 passed below.
    fClipboard = QStringLiteral("0123456789abcdef");
    WhenModalOpens([](QDialog& dialog) {
        QLineEdit* field = Field(dialog);
        EXPECT_EQ(field->maxLength(), 10);
        QTest::keyClicks(field, QStringLiteral("typed past the limit"));
        EXPECT_EQ(field->text().size(), 10);
        // The field's button pastes from the clipboard hook; the field then holds exactly the
        // first 10 clipboard characters, in place of the 10 typed ones.
        EditFieldButton(field)->trigger();
        EXPECT_EQ(field->text(), QStringLiteral("0123456789"));
        Click(ButtonWithText(dialog, QStringLiteral("Apply")));
    });
    const auto result = AskTextDialog(QStringLiteral("Password"), QStringLiteral("Password:"), QString(), 10);
    EXPECT_EQ(result->FValueString, QStringLiteral("0123456789"));

    // Escape gives no value even though a start text "x" was given.
    WhenModalOpens([](QDialog& dialog) { QTest::keyClick(Field(dialog), Qt::Key_Escape); });
    EXPECT_FALSE(AskTextDialog(QStringLiteral("Password"), QStringLiteral("Password:"), QStringLiteral("x"), 10)
                     ->FValueIsSet);
}

TEST_F(ValueDialogs, RussianTextsComeFromTheLanguageTable) {
    TLanguage russian;
    SetBuiltinRussianLibrary(russian);
    // A nested scoped language makes the Russian table current for the rest of this test, over the
    // fixture's English one.
    TScopedCurrentLanguage useRussian(russian);
    WhenModalOpens([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Выбор папки"));
        EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("Папка:"));
        EXPECT_NE(ButtonWithText(dialog, QStringLiteral("Применить")), nullptr);
        Click(ButtonWithText(dialog, QStringLiteral("Отмена")));
    });
    EXPECT_FALSE(ChooseFolderDialog(QString())->FValueIsSet);
}

// Without hooks of its own, a dialog browses with the program's pickers, so the
// answers a test gives them reach the dialog's field.
TEST_F(ValueDialogs, DefaultHooksBrowseWithTheProgramsPickers) {
    // Made current in place of the fixture's settings, this default tfm_Settings has none of the
    // hooks the fixture set.
    tfm_Settings defaults;
    TScopedDialogSettings useDefaults{defaults};
    const QString file = MakeFile(QStringLiteral("notes.txt"));
    std::vector<TPickerRequest> asked;
    // Replaces the fixture's fPickers for the rest of this test: each request is recorded, folders
    // are answered with the temporary folder and files with the made file.
    TScopedPickerAnswers answers([&](const TPickerRequest& request) {
        asked.push_back(request);
        return QStringList{request.Kind == TPickerKind::Folder ? fTemp.path() : file};
    });
    const auto browseAndApply = [](QDialog& dialog) {
        EditFieldButton(Field(dialog))->trigger();
        Click(ButtonWithText(dialog, QStringLiteral("Apply")));
    };

    WhenModalOpens(browseAndApply);
    const auto chosenFile = ChooseFileDialog(QString());
    // One browse makes one request: the file dialog asks an OpenFile picker with the all-files
    // line.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, TPickerKind::OpenFile);
    EXPECT_EQ(asked[0].FilterLines, QStringList{QStringLiteral("All files|*.*")});
    ASSERT_TRUE(chosenFile->FValueIsSet);
    EXPECT_EQ(chosenFile->FValueString, file);

    WhenModalOpens(browseAndApply);
    const auto chosenFolder = ChooseFolderDialog(QString());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].Kind, TPickerKind::Folder);
    ASSERT_TRUE(chosenFolder->FValueIsSet);
    // The folder answer comes back with '/' appended, as it does with the fixture's hooks.
    EXPECT_EQ(chosenFolder->FValueString, fTemp.path() + QLatin1Char('/'));
}

// Enter as a person presses it: the first Enter goes on to Apply where a field
// moves on, the next confirms; in the dialogs without such a field the first
// Enter confirms. A focused Cancel takes Enter for itself.
TEST_F(ValueDialogs, EnterReachesApplyAndThenConfirmsInEveryValueDialog) {
    const QString file = MakeFile(QStringLiteral("a.txt"));
    // A single drive, which the dialog selects when no letter is given, so it can confirm on the
    // first Enter.
    fDrives = {{QStringLiteral("/media/usb/"), QStringLiteral("USB")}};
    struct Case {
        const char* name;
        int entersToConfirm;
        std::function<bool()> ask;
    };
    // entersToConfirm is 2 for the number and text dialogs, whose field moves on to Apply, and 1
    // for the drive, file and folder dialogs, whose start values are all accepted.
    const Case cases[] = {
        {"number", 2, [] { return AskIntegerDialog("Pause", "Minutes:", 20, 5, 100)->FValueIsSet; }},
        {"text", 2, [] { return AskTextDialog("Title", "Profile title:", "Old", 50)->FValueIsSet; }},
        {"drive", 1, [] { return ChooseDriveDialog(QChar())->FValueIsSet; }},
        {"file", 1, [file] { return ChooseFileDialog(file)->FValueIsSet; }},
        {"folder", 1, [this] { return ChooseFolderDialog(fTemp.path())->FValueIsSet; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int presses = 0;
        WhenModalOpens([&c, &presses](QDialog& dialog) {
            // Stops as soon as the dialog closes, so presses holds the Enter that confirmed; a
            // dialog that closes on the first of two expected Enters fails the presses check
            // below.
            for (int i = 1; i <= c.entersToConfirm && dialog.isVisible(); ++i) {
                // Falls back to the dialog itself when nothing inside has focus, so the key still
                // reaches it.
                QWidget* focus = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
                QTest::keyClick(focus, Qt::Key_Return);
                presses = i;
                if (i < c.entersToConfirm) {
                    EXPECT_TRUE(dialog.isVisible());
                    EXPECT_EQ(dialog.focusWidget(), ButtonWithText(dialog, QStringLiteral("Apply")));
                }
            }
            if (dialog.isVisible()) {
                ADD_FAILURE() << "Enter did not confirm";
                // Rejecting a dialog that Enter did not close lets the dialog call return, so the
                // test ends with a failure.
                dialog.reject();
            }
        });
        EXPECT_TRUE(c.ask());
        EXPECT_EQ(presses, c.entersToConfirm);
    }
    // None of the cases may raise a warning; on failure the warnings are printed one per line.
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join(QLatin1Char('\n')).toStdString();

    // Tabbed onto Cancel, Enter cancels.
    WhenModalOpens([](QDialog& dialog) {
        QPushButton* cancel = ButtonWithText(dialog, QStringLiteral("Cancel"));
        cancel->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cancel, Qt::Key_Return);
        // Rejecting a dialog that is still open lets the call below return even when Enter did not
        // close it.
        if (dialog.isVisible())
            dialog.reject();
    });
    EXPECT_FALSE(AskTextDialog("Title", "Profile title:", "Old", 50)->FValueIsSet);
}
